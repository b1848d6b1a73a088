#pragma once

#include <QPointer>

#include <atomic>

#include "WendloDelegate.h"

class QObject;
class ASEditorPreviewPipeline;
class ASVideoEditorContext;

// Forwards the player's callbacks to the editor form. The first surface
// (the original preview) shows the decoded frame; the second (the output
// preview) shows it passed through the editing context once the filters
// are active. Progress and the end of playback reach the form through
// queued calls of its setSliderValue(float) and playerPause() slots.
// Frame hooks run on the player's thread.
class ASEditorPlayerDelegate : public WendloDelegate {
public:
    explicit ASEditorPlayerDelegate(QObject* form);

    // Borrowed; set on the GUI thread while no frames flow, or atomically
    // swapped while they do.
    void setContext(ASVideoEditorContext* context) { m_context = context; }
    void setFiltersActive(bool active) { m_filtersActive = active; }
    // Borrowed: edits made ahead are taken from it when it has them.
    void setPipeline(ASEditorPreviewPipeline* pipeline) { m_pipeline = pipeline; }
    bool filtersActive() const { return m_filtersActive; }

    void playerDidStopped(ASObject* player) override;
    void playerProcess(ASObject* player, long long ticks) override;
    int playerWillDisplayVideoFrame(ASObject* player, const ASVideoFrame* frame, ASVideoFrame** out, int count) override;
    int playerWillPlayAudioFrame(ASObject* player, const ASAudioFrame* frame, ASAudioFrame** out) override;

private:
    QPointer<QObject> m_form;
    std::atomic<ASVideoEditorContext*> m_context{nullptr};
    std::atomic<bool> m_filtersActive{false};
    ASEditorPreviewPipeline* m_pipeline = nullptr;
};
