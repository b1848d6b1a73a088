#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Values written the way people type them, matched against the entries of
// a preset's option lists by what the entries mean rather than by their
// texts: "720p" or "1280*720" for "1280x720(16:9 720p)", "29.97" for
// "29.97 FPS", "44100" or "44.1kHz" for "44.1 khz", "5.1" or "stereo" for
// "5Point1_BACK" or "STEREO".
//
// Each function returns the index of the one entry meant, or one of the
// two codes below. Entries whose value is 0 ("Auto") are never matched.
namespace JTCliOptionSpellings {

constexpr int kNotUnderstood = -1;
constexpr int kAmbiguous = -2;

struct Size {
    int64_t width;
    int64_t height;
};

// "1280x720", "1280X720", "1280*720", "720p" (the one entry that is 720
// high), "4k" meaning 2160p.
int matchResolution(const QString& text, const std::vector<Size>& entries);
// "25", "25fps", "29.97", "23.976"; entries in frames per second.
int matchFrameRate(const QString& text, const std::vector<double>& entries);
// "44100", "44100 Hz", "44.1kHz", "44.1 k"; entries in Hz.
int matchSampleRate(const QString& text, const std::vector<int64_t>& entries);
// "mono", "stereo", "5.1", "7.1", "quad", a channel count ("6"); entries
// are channel masks. An exact layout wins, else the one entry with as many
// channels.
int matchChannels(const QString& text, const std::vector<uint64_t>& entries);

} // namespace JTCliOptionSpellings
