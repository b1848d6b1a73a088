#pragma once

#include <QWidget>

class QPushButton;
class ASVideoSettingRotate;

// The Rotate tab: quarter turns left and right and the two flips, bound to
// the rotate model (borrowed). GUI thread.
class ASRotateViewItem : public QWidget {
    Q_OBJECT
public:
    explicit ASRotateViewItem(QWidget* parent = nullptr);

    void setModel(ASVideoSettingRotate* model);
    void retranslateUi();

    // The degrees after a turn to the left / right from `degrees`.
    static int rotatedLeft(int degrees);
    static int rotatedRight(int degrees);

    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();

signals:
    void rotationChanged();

private:
    ASVideoSettingRotate* m_model = nullptr;
    QPushButton* m_left;
    QPushButton* m_right;
    QPushButton* m_flipH;
    QPushButton* m_flipV;
};
