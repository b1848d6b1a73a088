#pragma once

// Frames and helpers shared by the editor tests.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include "ASAudioFrame.h"
#include "ASVideoFrame.h"
#include "QuenraTestRef.h"

namespace editortest {

using quenratest::Ref;

// A grey YUV 4:2:0 picture (luma `luma`) with a white 8x8 marker whose top
// left corner is at (markerX, markerY); time base 1/25.
inline ASVideoFrame* makeFrame(int width, int height, int64_t pts, int luma = 100, int markerX = -1, int markerY = -1)
{
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->sample_aspect_ratio = AVRational{1, 1};
    EXPECT_GE(av_frame_get_buffer(frame, 32), 0);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < width; ++x) {
            const bool marker = markerX >= 0 && x >= markerX && x < markerX + 8 && y >= markerY && y < markerY + 8;
            row[x] = uint8_t(marker ? 235 : luma);
        }
    }
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < height / 2; ++y)
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], width / 2, uint8_t(128));
    }
    frame->pts = pts;
    const AVRational timeBase{1, 25};
    return new ASVideoFrame(frame, &timeBase);
}

inline int lumaAt(const ASVideoFrame* frame, int x, int y)
{
    const AVFrame* av = frame->frame();
    return av->data[0][y * av->linesize[0] + x];
}

inline double meanLuma(const ASVideoFrame* frame)
{
    const AVFrame* av = frame->frame();
    double sum = 0;
    for (int y = 0; y < av->height; ++y) {
        for (int x = 0; x < av->width; ++x)
            sum += av->data[0][y * av->linesize[0] + x];
    }
    return sum / (double(av->width) * av->height);
}

// The centre of the brightest 8x8 block of luma: where the marker went.
inline void findMarker(const ASVideoFrame* frame, int* cx, int* cy)
{
    const AVFrame* av = frame->frame();
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < av->height; ++y) {
        for (int x = 0; x < av->width; ++x) {
            if (av->data[0][y * av->linesize[0] + x] > 200) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    *cx = n ? int(sx / n) : -1;
    *cy = n ? int(sy / n) : -1;
}

// Every luma, Cb and Cr byte of the visible picture.
inline std::vector<uint8_t> planes(const ASVideoFrame* frame)
{
    const AVFrame* av = frame->frame();
    std::vector<uint8_t> bytes;
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane ? av->width / 2 : av->width;
        const int h = plane ? av->height / 2 : av->height;
        for (int y = 0; y < h; ++y)
            bytes.insert(bytes.end(), av->data[plane] + y * av->linesize[plane],
                         av->data[plane] + y * av->linesize[plane] + w);
    }
    return bytes;
}

// 1024 samples of float stereo at 48 kHz, every sample `value`, time base
// 1/48000.
inline ASAudioFrame* makeAudio(int64_t pts, float value = 0.5f, int samples = 1024)
{
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = samples;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = 48000;
    av_channel_layout_default(&frame->ch_layout, 2);
    EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
    for (int c = 0; c < 2; ++c)
        std::fill_n(reinterpret_cast<float*>(frame->data[c]), samples, value);
    frame->pts = pts;
    const AVRational timeBase{1, 48000};
    return new ASAudioFrame(frame, &timeBase);
}

inline float firstSample(const ASAudioFrame* frame)
{
    return reinterpret_cast<const float*>(frame->frame()->data[0])[0];
}

// A graphical application object for the tests that draw text (offscreen),
// deleted when the test program ends.
inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    class Application : public ::testing::Environment {
    public:
        Application()
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            m_app = new QGuiApplication(m_argc, m_argv);
        }
        // After the last test, while Qt's own statics still live.
        void TearDown() override
        {
            delete m_app;
            m_app = nullptr;
        }

    private:
        int m_argc = 1;
        char m_name[13] = "editor_tests";
        char* m_argv[2] = {m_name, nullptr};
        QGuiApplication* m_app;
    };
    ::testing::AddGlobalTestEnvironment(new Application());
}

} // namespace editortest
