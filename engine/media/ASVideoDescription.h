#pragma once

#include "ASFrameDescription.h"
#include "ASFrameRateDescription.h"
#include "ASResolutionDescription.h"
#include "ASStorageObject.h"

struct AVCodecContext;
struct AVFrame;
struct AVRational;

// A video stream: size, pixel format (AVPixelFormat), sample aspect ratio,
// time base, plus the resolution and frame-rate options of a preset.
// A width of 320 or a height of 160 is the "not set" marker: getWidth() and
// getHeight() then take the selected resolution option.
//
// Persisted as the section "ASVideoDescription_<index>": "m_codecID",
// "m_sampleAspectRatioNum", "m_sampleAspectRatioDen", then the resolution,
// bit-rate and frame-rate options. Size, format, time base and bit rate are
// not persisted.
class ASVideoDescription : public ASFrameDescription, public ASStorageObject {
public:
    static constexpr int kUnsetWidth = 320;
    static constexpr int kUnsetHeight = 160;

    // 320 x 160 (unset), H.264, YUV 4:2:0, everything else 0, no options.
    ASVideoDescription();
    // Size, pixel format and aspect from `frame`; time base from `timeBase`
    // (0/0 when null); codec identifier 0. A null frame gives the default.
    ASVideoDescription(const AVFrame* frame, const AVRational* timeBase);
    // Codec (unknown ones become H.264), size, pixel format, time base, bit
    // rate and aspect of a codec context. A null context gives the default.
    explicit ASVideoDescription(const AVCodecContext* context);
    ASVideoDescription(const ASVideoDescription& other);
    ASVideoDescription& operator=(const ASVideoDescription& other);
    ~ASVideoDescription() override;

    // Stored width, height and format, and the aspect ratios as floats (a
    // zero numerator or denominator counts as square pixels).
    bool operator==(const ASVideoDescription& other) const;
    bool operator!=(const ASVideoDescription& other) const { return !(*this == other); }

    int getWidth() const;
    int getHeight() const;
    void setWidth(int width) { m_width = width; }
    void setHeight(int height) { m_height = height; }
    // The stored width stretched by the sample aspect ratio.
    int displayWidth() const;
    int displayHeight() const;

    // The stored time base, or when 0 the selected frame-rate option
    // (0 for "Auto" or without options).
    int timeBaseNum() const;
    int timeBaseDen() const;

    int sampleAspectRatioNum() const { return m_sampleAspectRatioNum; }
    void setSampleAspectRatioNum(int num) { m_sampleAspectRatioNum = num; }
    int sampleAspectRatioDen() const { return m_sampleAspectRatioDen; }
    void setSampleAspectRatioDen(int den) { m_sampleAspectRatioDen = den; }
    // The index setters do not check the range.
    int framerateSelectIdx() const { return m_framerateSelectIdx; }
    void setFramerateSelectIdx(int index) { m_framerateSelectIdx = index; }
    int resolutionSelectIdx() const { return m_resolutionSelectIdx; }
    void setResolutionSelectIdx(int index) { m_resolutionSelectIdx = index; }

    // Copies `entry` unless an option whose text starts with the same 10
    // characters is already listed.
    void addResolution(const ASResolutionDescription& entry);
    void removeResolutionWith(int index);
    // Takes the option at `from` out and puts it just before the option that
    // was at `to`; moving forward therefore lands at to - 1.
    void moveResolution(int from, int to);
    // Borrowed; null off the list.
    ASResolutionDescription* getResolutionWith(int index) const;
    int getResolutionMaxNum() const;

    // Copies `entry` unless an option with the same num() and den() is listed.
    void addFramerateList(const ASFrameRateDescription* entry);
    void removeFramerateListWith(int index);
    // Exchanges two options.
    void moveFramerate(int a, int b);
    // Borrowed; null off the list.
    ASFrameRateDescription* getFramerateListWith(int index) const;
    int getFramerateListMaxNum() const;

    // Absent section: false, nothing changed. Else appends the stored
    // options to the lists and resets the three select indices to 0.
    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    OptionList<ASResolutionDescription> m_resolutions;
    OptionList<ASFrameRateDescription> m_frameRates;
    int m_width = kUnsetWidth;
    int m_height = kUnsetHeight;
    int m_sampleAspectRatioNum = 0;
    int m_sampleAspectRatioDen = 0;
    int m_framerateSelectIdx = 0;
    int m_resolutionSelectIdx = 0;
};
