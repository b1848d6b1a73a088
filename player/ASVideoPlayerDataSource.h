#pragma once

#include "ASAudioPlayerDataSource.h"

class ASVideoDescription;
class ASVideoFrame;

// What an ASVideoPlayerControl plays: the sound operations of the base and
// the picture ones below, in this order. Called on the player's thread.
class ASVideoPlayerDataSource : public ASAudioPlayerDataSource {
public:
    ~ASVideoPlayerDataSource() override = default;

    // As playerNextAudioFrame: 0 with a new frame in *out, 1 at the end,
    // anything else when no frame is ready yet.
    virtual int playerNextVideoFrame(ASVideoFrame** out) = 0;
    virtual bool playerHasVideo() = 0;
    // Ticks; 0 when unknown. The longer of this and the audio duration is
    // the length of the media.
    virtual long long playerVideoDuration() = 0;
    // Borrowed; null when there is no picture.
    virtual ASVideoDescription* playerVideoDescription() = 0;
    // Frames per second; 0 when unknown.
    virtual float playerFrameRate() = 0;
};
