#pragma once

// The kind of frames a filter graph carries.
enum ASFilterType : int {
    ASFilterTypeVideo = 0,
    ASFilterTypeAudio = 1,
};
