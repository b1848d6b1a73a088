/*
 * Drives one engine DVD loader at a time behind a modal, fixed-size dialog. The loader's delegate
 * calls arrive on its own thread and only post queued invocations by slot name. The slots then
 * update the label and bar, show or hide the dialog and re-emit the matching signal. On completion
 * they also delete the loader and wrap the returned context.
 */
#include "JTLoadDVDPrgDlg.h"

#include "ui_JTLoadDVDPrgDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>

#include "ASDVDContext.h"
#include "ASDVDLoader.h"
#include "JTDVDContext.h"

JTLoadDVDPrgDlg* JTLoadDVDPrgDlg::instance()
{
    static JTLoadDVDPrgDlg* dialog = new JTLoadDVDPrgDlg();
    return dialog;
}

JTLoadDVDPrgDlg::JTLoadDVDPrgDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(new Ui::JTLoadDVDPrgDlgClass)
{
    ui->setupUi(this);
    setFixedSize(size());
    setModal(true);
}

JTLoadDVDPrgDlg::~JTLoadDVDPrgDlg()
{
    finishLoader();
    delete ui;
}

QString JTLoadDVDPrgDlg::labelText() const { return ui->lblTitle->text(); }

int JTLoadDVDPrgDlg::percent() const { return ui->prgPercent->value(); }

void JTLoadDVDPrgDlg::finishLoader()
{
    // The destructor waits for the loader's thread, which has reported its
    // completion by now or is about to.
    delete m_loader;
    m_loader = nullptr;
}

void JTLoadDVDPrgDlg::load(const QString& path)
{
    // Any previous loader is ended first, so at most one loader exists at a time.
    finishLoader();
    m_loader = new ASDVDLoader(this);
    // The path gets native separators and the local 8-bit file encoding before it reaches the
    // engine.
    m_loader->StartLoad(QFile::encodeName(QDir::toNativeSeparators(path)).toStdString());
}

void JTLoadDVDPrgDlg::centreOnMainWindow()
{
    QWidget* main = nullptr;
    // The last visible top-level widget named JTMainWindow wins; without one the dialog centres on
    // the primary screen, or on a fixed rectangle when there is no screen.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != this && widget->isVisible() && widget->objectName() == QLatin1String("JTMainWindow"))
            main = widget;
    }
    const QRect frame = main ? main->frameGeometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                 : QRect(0, 0, 1136, 729));
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

// --- loader thread ---

void JTLoadDVDPrgDlg::loadStarted(ASDVDLoader*)
{
    // The call is invoked by name with a queued connection so that the slot runs on the dialog's
    // thread, not on the loader's.
    QMetaObject::invokeMethod(this, "startedOnMainThread", Qt::QueuedConnection);
}

void JTLoadDVDPrgDlg::loadProgress(float fraction, const std::string& message, ASDVDLoader*)
{
    QMetaObject::invokeMethod(this, "progressOnMainThread", Qt::QueuedConnection, Q_ARG(float, fraction),
                              Q_ARG(QString, QString::fromStdString(message)));
}

void JTLoadDVDPrgDlg::loadCompleted(ASDVDContext* context, const std::string& message, ASDVDLoader*)
{
    // The context crosses as void*, a type the queued call can carry without registering
    // ASDVDContext*.
    QMetaObject::invokeMethod(this, "completeOnMainThread", Qt::QueuedConnection, Q_ARG(void*, context),
                              Q_ARG(QString, QString::fromStdString(message)));
}

// --- GUI thread ---

void JTLoadDVDPrgDlg::startedOnMainThread()
{
    ui->lblTitle->setText(tr("Loading DVD. Please wait..."));
    ui->prgPercent->setValue(0);
    centreOnMainWindow();
    show();
    raise();
    emit loadStarted();
}

void JTLoadDVDPrgDlg::progressOnMainThread(float percent, QString info)
{
    ui->lblTitle->setText(info);
    // The fraction becomes a truncated percentage: 0.456 shows 45.
    ui->prgPercent->setValue(int(percent * 100));
    emit loadProgress(percent, info);
}

void JTLoadDVDPrgDlg::completeOnMainThread(void* context, QString errInfo)
{
    // The loader is gone before loadComplete fires, so isLoading() already reads false for
    // receivers.
    finishLoader();
    JTDVDContext* loaded = context ? new JTDVDContext(static_cast<ASDVDContext*>(context)) : nullptr;
    hide();
    emit loadComplete(loaded, errInfo);
}
