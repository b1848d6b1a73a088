#pragma once

#include <string>

#include "ASFilterParameter.h"

// Renders stream `streamIndex` of a subtitle file with libass.
class ASSubtitleParameter : public ASFilterParameter {
public:
    // `subtitlePath` is copied whole (a cut path would name another file);
    // null leaves it empty.
    ASSubtitleParameter(const char* subtitlePath, int streamIndex);
    void updateParameter(const char* subtitlePath, int streamIndex);
    const char* args() const override;

private:
    std::string m_subtitlePath;
    int m_streamIndex;
};
