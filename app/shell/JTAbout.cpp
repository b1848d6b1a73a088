#include "JTAbout.h"

#include "ui_JTAbout.h"

#include <QDesktopServices>
#include <QUrl>

#include "JTIconMgr.h"
#include "JTLinks.h"
#include "JTUtility.h"

JTAbout::JTAbout(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::JTAboutUI)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("About"));
    ui->iconLabel->setPixmap(JTIconMgr::instance().appIcon().pixmap(QSize(96, 96)));
    ui->nameLabel->setText(QLatin1String(JTUtility::kProductName));
    ui->versionLabel->setText(tr("Version %1").arg(QLatin1String(JTUtility::kProductVersion)));
}

JTAbout::~JTAbout() { delete ui; }

void JTAbout::on_moreInfoButton_clicked() { QDesktopServices::openUrl(QUrl(JTLinks::kProductPage)); }
