#pragma once

#include <QString>

#include <cstdint>

class ASFormatDescription;

// The advanced settings of a preset chosen by their texts, as the program's
// "Advanced Settings" dialog offers them: the codec among the preset's
// candidates, then the resolution, frame rate, sample rate and channel
// entries of that codec's option lists, and the quality ("High", "Normal",
// "Lower"). An empty text leaves the setting as the preset has it.
struct JTCliConvertChoices {
    QString videoCodec;
    QString resolution;
    QString frameRate;
    QString quality;
    QString audioCodec;
    QString sampleRate;
    QString channels;

    // Applies the choices to `preset` (the caller's own copy). A text is
    // matched without regard to case, exactly or as the start of exactly one
    // entry ("1280x720" picks "1280x720(16:9 720p)"). False, with a message
    // listing the valid entries, when a text matches none.
    bool applyTo(ASFormatDescription* preset, QString* problem) const;
};

// "90", "90.5", "1:30", "01:02:03.250" to ticks; false when it is none of
// these, negative, or (with *outOfRange set) beyond 100 000 hours.
bool JTCliParseTime(const QString& text, int64_t* ticks, bool* outOfRange = nullptr);
