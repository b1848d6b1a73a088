#pragma once

class ASAudioDescription;
class ASAudioFrame;

// The sound side of what an ASVideoPlayerControl plays. Every operation is
// called on the player's thread, never two at a time. Times are in ticks
// (ASTimebase), absolute, source start time included.
//
// The names carry a "player" prefix so that a class can be a transcoding
// source and a player data source at once without its operations clashing.
class ASAudioPlayerDataSource {
public:
    virtual ~ASAudioPlayerDataSource() = default;

    // Borrowed; null when there is no sound.
    virtual ASAudioDescription* playerAudioDescription() = 0;
    // Free for the source to answer (a duration, a buffer hint); the player
    // does not act on it.
    virtual long long playerSourceHint() = 0;
    // 0 with a new frame in *out (the caller releases it), 1 when the sound
    // has ended, any other value when no frame is ready yet (asked again).
    virtual int playerNextAudioFrame(ASAudioFrame** out) = 0;
    // Moves both streams to `ticks`; 0 on success. Frames before `ticks` may
    // still come out afterwards: the player skips them.
    virtual int playerSeek(long long ticks) = 0;
    virtual bool playerHasAudio() = 0;
    // Ticks; 0 when unknown.
    virtual long long playerAudioDuration() = 0;
};
