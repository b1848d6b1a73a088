#pragma once

// Receives the user's actions on an ASSliderFrame. GUI thread.
class ASSliderFrameDelegate {
public:
    virtual ~ASSliderFrameDelegate() = default;
    // The user released the playback knob.
    virtual void knodValueChanged() = 0;
    // The trim start handle moved.
    virtual void StartKnodValueChanged() = 0;
    // The trim end handle moved.
    virtual void endKnodValueChanged() = 0;
};
