#pragma once

// Playback state of an ASVideoPlayerControl. A new controller, and one whose
// playback has ended or was stopped, is stopped.
enum WendloStatus {
    WendloStatusPaused = 1,
    WendloStatusStopped = 2,
    WendloStatusPlaying = 3,
};
