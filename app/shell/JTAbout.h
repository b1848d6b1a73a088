#pragma once

#include <QDialog>
#include <QList>
#include <QString>

namespace Ui {
class JTAboutUI;
}

// The about window: product name, version and icon, the libraries and
// tools the program is built on with the versions in use and their
// licences, and a link to the product's web page. GUI thread only.
class JTAbout : public QDialog {
    Q_OBJECT
public:
    explicit JTAbout(QWidget* parent = nullptr);
    ~JTAbout() override;

    // The table of components as shown (rich text), for tests.
    QString componentsText() const;

private slots:
    void on_moreInfoButton_clicked();

private:
    struct Component {
        QString name;
        QString version;
        QString licence;
        QString link;
    };
    void showComponents();
    // Asks yt-dlp for its version without waiting for it.
    void readToolVersion();
    void setToolVersion(const QString& version);

    Ui::JTAboutUI* ui;
    QList<Component> m_components;
};
