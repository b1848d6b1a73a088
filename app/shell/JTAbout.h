#pragma once

#include <QDialog>

namespace Ui {
class JTAboutUI;
}

// The about window: product name, version and icon, and a link to the
// product's web page. GUI thread only.
class JTAbout : public QDialog {
    Q_OBJECT
public:
    explicit JTAbout(QWidget* parent = nullptr);
    ~JTAbout() override;

private slots:
    void on_moreInfoButton_clicked();

private:
    Ui::JTAboutUI* ui;
};
