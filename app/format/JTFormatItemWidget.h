#pragma once

#include <QList>
#include <QWidget>

class ASFormatDescription;
class JTFormat;

namespace Ui {
class JTFormatItemUI;
}

// One preset row of the picker: icon, description, name and the button
// that opens its advanced settings. GUI thread only.
class JTFormatItemWidget : public QWidget {
    Q_OBJECT
public:
    // `preset` is borrowed from the catalogue.
    JTFormatItemWidget(ASFormatDescription* preset, const QList<int>& categoryPath, int index, JTFormat* picker);
    ~JTFormatItemWidget() override;

    ASFormatDescription* preset() const { return m_preset; }
    const QList<int>& categoryPath() const { return m_path; }
    int formatIndex() const { return m_index; }

private slots:
    void on_detailButton_clicked();

private:
    Ui::JTFormatItemUI* ui;
    ASFormatDescription* m_preset;
    QList<int> m_path;
    int m_index;
    JTFormat* m_picker;
};
