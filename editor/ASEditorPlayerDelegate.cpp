/*
 * Bridges player callbacks to the editor form and the editing context. Progress and stop notices
 * arrive on the player's thread, so they are queued to the form's slots, and the QPointer drops
 * them once the form is gone. With filters active, the frame hooks read the context once per call
 * and hand back an edited frame.
 */
#include "ASEditorPlayerDelegate.h"

#include <QMetaObject>

#include "ASAudioFrame.h"
#include "ASEditorPreviewPipeline.h"
#include "ASVideoEditorContext.h"
#include "ASVideoFrame.h"

ASEditorPlayerDelegate::ASEditorPlayerDelegate(QObject* form) : m_form(form) {}

void ASEditorPlayerDelegate::playerDidStopped(ASObject*)
{
    if (m_form)
        QMetaObject::invokeMethod(m_form, "playerPause", Qt::QueuedConnection);
}

void ASEditorPlayerDelegate::playerProcess(ASObject*, long long ticks)
{
    if (m_form)
        QMetaObject::invokeMethod(m_form, "setSliderValue", Qt::QueuedConnection, Q_ARG(float, float(ticks)));
}

int ASEditorPlayerDelegate::playerWillDisplayVideoFrame(ASObject*, const ASVideoFrame* frame, ASVideoFrame** out,
                                                        int count)
{
    // Surface 0 is the original preview: it shows the decoded frame as is.
    ASVideoEditorContext* context = m_context;
    if (count <= 0 || !frame || !m_filtersActive || !context)
        return 0;
    ASVideoFrame* edited = nullptr;
    // The context takes over the frame it is given; the player keeps its own.
    if (!m_pipeline || !m_pipeline->take(frame, &edited))
        edited = context->graphVideoFrameWith(new ASVideoFrame(*frame));
    if (!edited)
        return -1;
    *out = edited;
    return 0;
}

int ASEditorPlayerDelegate::playerWillPlayAudioFrame(ASObject*, const ASAudioFrame* frame, ASAudioFrame** out)
{
    ASVideoEditorContext* context = m_context;
    if (!frame || !m_filtersActive || !context)
        return 0;
    // Retained before the hand-off, since the context takes over the frame while the player still
    // holds it.
    frame->retain();
    *out = context->graphAudioFrameWith(const_cast<ASAudioFrame*>(frame));
    return 0;
}
