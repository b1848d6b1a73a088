#pragma once

#include <QString>

#include <cstdint>

// The name a person knows a channel layout by: "Mono", "Stereo", "5.1".
// The presets store their own words for the layouts ("MONO", "SURROUND");
// those stay as they are in the files, only what is shown changes.
class JTChannelLayoutName {
public:
    // The name of FFmpeg's channel mask `mask` (3 is "Stereo", 0x60f is
    // "5.1"); `stored` (the preset's word, "Auto" for 0) when the mask is 0
    // or not one FFmpeg knows a name for.
    static QString of(int64_t mask, const QString& stored);
};
