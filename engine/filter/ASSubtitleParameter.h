#pragma once

#include <string>

#include "ASFilterParameter.h"

// Renders stream `streamIndex` of a subtitle file with libass.
class ASSubtitleParameter : public ASFilterParameter {
public:
    static constexpr int kPathSize = 512;

    // `subtitlePath` is copied (at most 511 bytes); null leaves it empty.
    ASSubtitleParameter(const char* subtitlePath, int streamIndex);
    void updateParameter(const char* subtitlePath, int streamIndex);
    const char* args() const override;

private:
    std::string m_subtitlePath;
    int m_streamIndex;
};
