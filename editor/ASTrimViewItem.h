#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class ASVideoSettingsCut;

// The Trim tab: start and end time as hours, minutes and seconds, and the
// trimmed length, bound to the trim model (borrowed). GUI thread.
class ASTrimViewItem : public QWidget {
    Q_OBJECT
public:
    explicit ASTrimViewItem(QWidget* parent = nullptr);

    void setModel(ASVideoSettingsCut* model);
    // Shows the model's values.
    void reload();
    void retranslateUi();

    // Reads the fields into the model (the end is kept within the total time
    // and the start never after the end), then reloads.
    void applyFields();

signals:
    // The user changed the trim range: the strip's handles follow.
    void trimChanged();

private:
    QLineEdit* field(int index) const { return m_fields[index]; }

    ASVideoSettingsCut* m_model = nullptr;
    QLabel* m_startLabel;
    QLabel* m_endLabel;
    QLabel* m_lengthTitle;
    QLabel* m_length;
    QLineEdit* m_fields[6];
};
