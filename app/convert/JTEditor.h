#pragma once

#include <QPointer>
#include <QWidget>

#include "ASVideoEditorFormDelegate.h"
#include "ASVideoEditorForm.h"
#include "JTMedia.h"

// The program's single editor host: a hidden window that opens the editor
// for one media item at a time and answers it. Apply-to-all requests leave
// as signals for the conversion list that holds the item. GUI thread.
class JTEditor : public QWidget, public ASVideoEditorFormDelegate {
    Q_OBJECT
public:
    // The single host, created on first use and deleted when the
    // application quits. Borrowed.
    static JTEditor* instance();

    // Opens the editor on `media` (borrowed; it must live while the editor
    // is open, which the window's modality ensures) and starts playback,
    // once the item's source is open (at once when it is). False when the
    // item has nothing the editor can play.
    bool openEditor(JTMedia* media);
    // The open editor window, or null.
    ASVideoEditorForm* form() const { return m_form; }
    JTMedia* media() const { return m_media; }

    QString videoCapturePath() override;
    void videoCaptureFinished(const QString& path) override;
    void videoSave() override;
    void videoCancelEdit(ASVideoEditorContext* context) override;
    void videoEffectApplyToAll(ASVideoEditorContext* context) override;
    void videoWaterMarkApplyToAll(ASVideoEditorContext* context) override;

signals:
    // The effects / watermark of `context` (borrowed) go to every item of
    // the list holding the edited item.
    void effectApplyToAll(ASVideoEditorContext* context);
    void waterMarkApplyToAll(ASVideoEditorContext* context);
    // The editor window closed; the item's edits may have changed.
    void editingEnded();

private:
    explicit JTEditor(QWidget* parent = nullptr);
    bool showEditor(JTMedia* media);

    QPointer<ASVideoEditorForm> m_form;
    QPointer<JTMedia> m_media;
};
