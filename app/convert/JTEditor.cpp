/*
 * Hosts the single editor window. openEditor asks the item to open its source through use(), then
 * showEditor builds the form over the item's demuxer source and edits and starts playback. The
 * form calls back through the delegate methods: closing gives the item's use back, and
 * apply-to-all requests are passed on as signals.
 */
#include "JTEditor.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QScreen>
#include <QVBoxLayout>

#include "ASDemuxerSource.h"
#include "ASVideoEditorContext.h"
#include "ASVideoEditorForm.h"
#include "JTMedia.h"
#include "JTUtility.h"

JTEditor* JTEditor::instance()
{
    // A QPointer, so a host deleted at quit leaves null here and a later call makes a new one.
    static QPointer<JTEditor> host;
    if (!host) {
        host = new JTEditor();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, host.data(), &QObject::deleteLater);
    }
    return host;
}

JTEditor::JTEditor(QWidget* parent) : QWidget(parent)
{
    resize(968, 611);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

bool JTEditor::openEditor(JTMedia* media)
{
    if (!media || !media->isValid())
        return false;
    if (m_form) {
        m_form->close();
        delete m_form;
    }
    // A listed file keeps no source open while nobody reads it: the editor
    // opens once it is open again.
    QPointer<JTMedia> guarded(media);
    media->use(this, [this, guarded](bool opened) {
        if (!guarded)
            return;
        // A use whose source failed to open, or that the editor cannot show, is handed back here;
        // otherwise videoSave gives it back when the window closes.
        if (!opened || !showEditor(guarded))
            guarded->unuse();
    });
    return true;
}

bool JTEditor::showEditor(JTMedia* media)
{
    auto* source = dynamic_cast<ASDemuxerSource*>(media->source());
    if (!source)
        return false;
    m_media = media;
    media->seekTo(0);
    auto* form = new ASVideoEditorForm(this);
    m_form = form;
    form->setWindowIcon(QApplication::windowIcon());
    form->setSourceItem(source, media->editorContext());
    form->jtsetupFilterTab(!media->isDVDTitle());
    form->setDelegate(this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // On screens 1000 pixels tall or less the form takes its minimum height.
    if (screen && screen->geometry().height() <= 1000)
        form->resize(form->width(), form->minimumHeight());
    form->showNormal();
    form->playerPlay();
    return true;
}

QString JTEditor::videoCapturePath()
{
    const QString folder = JTUtility::screenshotPath();
    QDir().mkpath(folder);
    // Quoted parts of the pattern are literal, giving "edit-" plus the time to the millisecond and
    // ".png".
    return QDir(folder).filePath(QDateTime::currentDateTime().toString(QStringLiteral("'edit-'yyyyMMdd-hhmmss-zzz'.png'")));
}

void JTEditor::videoCaptureFinished(const QString&) {}

void JTEditor::videoSave()
{
    // The window closed: the editor no longer reads the item.
    if (m_media)
        m_media->unuse();
    m_media = nullptr;
    emit editingEnded();
}

void JTEditor::videoCancelEdit(ASVideoEditorContext* context)
{
    if (m_media)
        m_media->setEditorContext(context);
    // The reference handed in is released whether or not an item is still being edited.
    context->release();
}

void JTEditor::videoEffectApplyToAll(ASVideoEditorContext* context)
{
    emit effectApplyToAll(context);
}

void JTEditor::videoWaterMarkApplyToAll(ASVideoEditorContext* context)
{
    emit waterMarkApplyToAll(context);
}
