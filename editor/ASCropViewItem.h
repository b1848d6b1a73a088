#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class ASVideoSettingCrop;

// The Crop tab: original size, aspect-ratio choice, the crop rectangle as
// spin boxes and Reset, bound to the crop model (borrowed). GUI thread.
class ASCropViewItem : public QWidget {
    Q_OBJECT
public:
    // Smallest crop width and height offered.
    static constexpr int kMinimumSize = 50;

    explicit ASCropViewItem(QWidget* parent = nullptr);

    void setModel(ASVideoSettingCrop* model);
    void reload();
    void retranslateUi();

    QComboBox* ratioBox() const { return m_ratio; }
    QSpinBox* leftBox() const { return m_left; }
    QSpinBox* topBox() const { return m_top; }
    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }

signals:
    // The ratio rule changed (the overlay takes the new rule).
    void ratioChanged();
    // The rectangle changed through the fields (the overlay follows).
    void cropChanged();

private:
    void ratioPicked(int index);
    void widthEdited(int value);
    void heightEdited(int value);
    void leftEdited(int value);
    void topEdited(int value);
    void resetPressed();
    void changed();

    ASVideoSettingCrop* m_model = nullptr;
    bool m_loading = false;
    QLabel* m_origTitle;
    QLabel* m_orig;
    QLabel* m_ratioTitle;
    QComboBox* m_ratio;
    QLabel* m_sizeTitle;
    QLabel* m_leftTitle;
    QLabel* m_topTitle;
    QLabel* m_widthTitle;
    QLabel* m_heightTitle;
    QSpinBox* m_left;
    QSpinBox* m_top;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QPushButton* m_reset;
};
