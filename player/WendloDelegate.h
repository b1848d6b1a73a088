#pragma once

#include "ASInterface.h"

class ASObject;
class ASAudioFrame;
class ASVideoFrame;

// Observer of an ASVideoPlayerControl. Every operation runs on the player's
// thread; implementations that touch widgets must hop to the GUI thread
// through queued signals, never blocking ones: setDataSource and
// setDelegate wait for the player's thread. `player` is the controller.
// The default implementations do nothing and show or play every frame.
class WendloDelegate : public ASInterface {
public:
    ~WendloDelegate() override = default;

    virtual void playerDidPaused(ASObject* player);
    virtual void playerDidStopped(ASObject* player);
    virtual void playerDidPlaying(ASObject* player);
    // Current position in ticks (absolute, source start time included).
    virtual void playerProcess(ASObject* player, long long ticks);

    // Called once per attached surface for every frame about to be shown;
    // `count` is the surface's index (0 for the first one attached).
    // Return 0 to show the frame, −1 to drop it on that surface. A frame
    // stored in *out replaces `frame` there; its reference passes to the
    // player. `frame` is borrowed: retain it to keep it.
    virtual int playerWillDisplayVideoFrame(ASObject* player, const ASVideoFrame* frame, ASVideoFrame** out, int count);
    // Called once for every audio frame about to be played; the same rules
    // as for video apply (0 play, −1 drop, *out a new replacement).
    virtual int playerWillPlayAudioFrame(ASObject* player, const ASAudioFrame* frame, ASAudioFrame** out);
};
