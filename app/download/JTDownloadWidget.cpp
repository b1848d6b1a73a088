#include "JTDownloadWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "JTGridWidget.h"

JTDownloadWidget::JTDownloadWidget(QWidget* parent)
    : QWidget(parent)
    , m_grid(new JTGridWidget(this))
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("urlBar"));
    bar->setMinimumHeight(48);
    bar->setStyleSheet(QStringLiteral("QFrame#urlBar{background-color: rgb(246, 247, 248);"
                                      " border-bottom: 1px solid rgb(227, 229, 229);}"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 14, 8);
    auto* address = new QLineEdit(bar);
    address->setObjectName(QStringLiteral("urlEdit"));
    address->setPlaceholderText(tr("Paste a web address"));
    address->setEnabled(false);
    address->setToolTip(tr("Downloading is not available in this version yet"));
    auto* download = new QPushButton(tr("Download"), bar);
    download->setObjectName(QStringLiteral("downloadButton"));
    download->setEnabled(false);
    download->setToolTip(tr("Downloading is not available in this version yet"));
    row->addWidget(address, 1);
    row->addWidget(download);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    m_grid->setHint(tr("Downloading from web pages comes in a later version"));
}

void JTDownloadWidget::setBackgroundImage(const QString& path) { m_grid->setBackground(path); }

void JTDownloadWidget::removeSelected() { m_grid->removeSelected(); }
