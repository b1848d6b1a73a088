#pragma once

#include <string>

#include "ASFilterType.h"
#include "ASObject.h"

class ASAudioDescription;
class ASVideoDescription;
struct AVBufferRef;

// What enters a filter graph: the buffer source's format, taken from a
// video or an audio description, and optionally a hardware device context.
// Create with new, free with release(); ASFilterGraph takes over the
// reference it is given.
class ASBufferSrcParameter : public ASObject {
public:
    ASBufferSrcParameter();
    // Copies whichever description is non-null.
    ASBufferSrcParameter(const ASVideoDescription* videoDes, const ASAudioDescription* audioDes);
    ~ASBufferSrcParameter() override;
    ASBufferSrcParameter(const ASBufferSrcParameter&) = delete;
    ASBufferSrcParameter& operator=(const ASBufferSrcParameter&) = delete;

    // Store copies; null removes the description.
    void setVideoDes(const ASVideoDescription* videoDes);
    void setAudioDes(const ASAudioDescription* audioDes);
    // Borrowed; null when not set.
    ASVideoDescription* videoDes() const { return m_videoDes; }
    ASAudioDescription* audioDes() const { return m_audioDes; }

    // Keeps a reference of its own when `context` and its data are
    // non-null, else none.
    void setHwAccelCtx(AVBufferRef* context);
    // Borrowed.
    AVBufferRef* hwAccelCtx() const { return m_hwAccelCtx; }

    // Video when a video description is present, else audio.
    ASFilterType type() const;

    // The buffer source arguments:
    // "video_size=WxH:pix_fmt=F:time_base=N/D:pixel_aspect=N/D" for video,
    // "sample_rate=R:sample_fmt=NAME:channel_layout=LAYOUT" for audio, else
    // "". The buffer source refuses a zero denominator, so a video time base
    // that is not positive becomes 1/ASTimebase and an aspect with a zero
    // denominator 0/1 (unknown).
    // Borrowed: valid until the next call.
    const char* parameter() const;

private:
    ASVideoDescription* m_videoDes = nullptr;
    ASAudioDescription* m_audioDes = nullptr;
    AVBufferRef* m_hwAccelCtx = nullptr;
    mutable std::string m_parameterBuffer;
};
