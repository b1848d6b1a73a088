#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ASFilterParameter.h"

// Remixes channels into a layout with channel maps such as "c0=c1".
// Without a layout (0) the step's string is empty.
class ASAPanParameter : public ASFilterParameter {
public:
    ASAPanParameter();
    void SetLayout(int64_t channelLayout);
    // Appended in insertion order.
    void AddChannelMaps(const std::string& channelMap);
    void ClearChannelMaps();
    const char* args() const override;

private:
    std::vector<std::string> m_channelMaps;
    int64_t m_layout = 0;
};
