#pragma once

#include <string>

// Small media files for tests, made with the ffmpeg command line into the
// build tree (QUENRA_TEST_MEDIA_DIR) the first time a test asks for them and
// reused afterwards. Safe when several test programs generate at once: each
// file is written under a temporary name and renamed into place.
//
// Adding a fixture: add an enumerator here and one line to the table in
// QuenraTestMedia.cpp (file name, ffmpeg arguments, inputs).
class QuenraTestMedia {
public:
    enum Fixture {
        // 3 s, 320x240 test pattern at 25 fps (H.264, key frame every second)
        // and a 440 Hz tone (AAC, 48 kHz stereo); title "Quenra"; index at
        // the front.
        H264AacMp4,
        // 3 s 440 Hz tone (MP3, 44.1 kHz) with a 64x64 red JPEG cover and the
        // title "Cover", artist "Quenra".
        Mp3WithCover,
        // 4 s: video, audio (AAC 48 kHz stereo, "eng"), audio (MP3 22.05 kHz
        // mono, "fre"), SRT subtitles; chapters at 0 s and 2.5 s; title
        // "Two Audio".
        MkvTwoAudioSubtitle,
        // 3 s dark grey 320x240 video with a DVD bitmap subtitle stream:
        // a block at x 40..279, y 180..219 shown 0-1 s, and one at
        // x 40..279, y 20..59 shown 1.5-2.5 s.
        MkvDvdSubtitle,
        // 10 s raw H.264 elementary stream, 25 fps, no timestamps, no audio.
        RawH264,
        // Variable frame rate H.264 in Matroska, 50 frames: 25 fps for 1 s,
        // then one frame every 120 ms (the last at 3.88 s).
        VariableFrameRate,
        // 3 s 5.1 AC-3 at 48 kHz.
        Ac3Surround,
        // The first half of H264AacMp4: index complete, media data cut off.
        TruncatedMp4,
        // 8 s like H264AacMp4 (about 300 kB), the index written last, as a
        // plain ffmpeg run leaves it.
        Mp4IndexAtEnd,
        // The first 100 kB of Mp4IndexAtEnd: media data without an index.
        Mp4WithoutIndex,
        // The first 40 % of GreyMarkerMkv.
        TruncatedMkv,
        // Zero bytes, named .mp4.
        ZeroBytes,
        // A few lines of text, named .mp4.
        TextAsMp4,
        // 64 KiB of pseudo-random bytes, named .mp4.
        RandomBytes,
        // An MP4 whose only stream is a TTML subtitle track, which FFmpeg can
        // demultiplex but not decode.
        NoDecoderStream,
        // 4 s mid-grey 640x480 video at 25 fps with a white 32x32 square at
        // (40, 40) (H.264, key frame every second), a 440 Hz tone (AAC, 48
        // kHz stereo) and the SRT cues of SubtitleSrt as a subtitle stream.
        GreyMarkerMkv,
        // A valid PNG of 30000x30000 black pixels (1 bit each, about 700 KiB),
        // more than FFmpeg decodes.
        OversizedPng,
        // Lines like those of /etc/passwd, named .srt.
        AccountsAsSrt,

        // Inputs of the fixtures above.
        SubtitleSrt,
        ChaptersMetadata,
        DvdSubtitleStream,

        FixtureCount
    };

    // Absolute path of the fixture, generating it on first use. An empty
    // string (and a test failure naming the reason) when it could not be made.
    static std::string path(Fixture fixture);
    // The folder that holds the fixtures.
    static std::string directory();
    // A path for an output file of one test, unique within the build tree:
    // <build>/test-scratch/<process id>-<counter>-<name>. The folder exists;
    // the file does not.
    static std::string scratchPath(const std::string& name);
};
