#pragma once

#include "ASVideoPlayerDataSource.h"

class ASEditorPreviewPipeline;
class ASTranscodingSource;

// The editor's player data source: forwards the player's requests to a
// demuxer source (retained while the item lives). Called on the player's
// thread; create with new, delete when the player no longer uses it.
class ASEditorSourceItem : public ASVideoPlayerDataSource {
public:
    explicit ASEditorSourceItem(ASTranscodingSource* source);
    ~ASEditorSourceItem() override;
    ASEditorSourceItem(const ASEditorSourceItem&) = delete;
    ASEditorSourceItem& operator=(const ASEditorSourceItem&) = delete;

    ASTranscodingSource* source() const { return m_source; }
    // Borrowed: frames handed out are submitted to it for editing ahead.
    void setPipeline(ASEditorPreviewPipeline* pipeline) { m_pipeline = pipeline; }

    ASAudioDescription* playerAudioDescription() override;
    // The editor's buffering hint.
    long long playerSourceHint() override { return 10; }
    int playerNextAudioFrame(ASAudioFrame** out) override;
    int playerSeek(long long ticks) override;
    bool playerHasAudio() override;
    long long playerAudioDuration() override;
    int playerNextVideoFrame(ASVideoFrame** out) override;
    bool playerHasVideo() override;
    long long playerVideoDuration() override;
    ASVideoDescription* playerVideoDescription() override;
    float playerFrameRate() override;

private:
    ASTranscodingSource* m_source;
    ASEditorPreviewPipeline* m_pipeline = nullptr;
    // The source hands out new descriptions; the player borrows these.
    ASAudioDescription* m_audioDescription = nullptr;
    ASVideoDescription* m_videoDescription = nullptr;
};
