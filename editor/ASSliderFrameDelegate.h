#pragma once

// Receives the user's actions on an ASSliderFrame. GUI thread.
class ASSliderFrameDelegate {
public:
    virtual ~ASSliderFrameDelegate() = default;
    // The user released the playback knob.
    virtual void knobValueChanged() = 0;
    // The trim start handle moved.
    virtual void startKnobValueChanged() = 0;
    // The trim end handle moved.
    virtual void endKnobValueChanged() = 0;
};
