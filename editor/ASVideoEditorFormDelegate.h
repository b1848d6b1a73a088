#pragma once

#include <QString>

class ASVideoEditorContext;

// What the host of an ASVideoEditorForm answers. GUI thread.
class ASVideoEditorFormDelegate {
public:
    virtual ~ASVideoEditorFormDelegate() = default;
    // The file the capture button writes.
    virtual QString videoCapturePath() = 0;
    // The capture button's file was written (or the attempt ended).
    virtual void videoCaptureFinished(const QString& path) = 0;
    // Cancel: `context` is the state saved when the tabs were set up; new,
    // the delegate releases it.
    virtual void videoCancelEdit(ASVideoEditorContext* context) = 0;
    // Apply the effects / watermark of `context` (borrowed) to every item.
    virtual void videoEffectApplyToAll(ASVideoEditorContext* context) = 0;
    virtual void videoWaterMarkApplyToAll(ASVideoEditorContext* context) = 0;
    // The window closed.
    virtual void videoSave() {}
};
