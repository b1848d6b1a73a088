#include "ASChannelLayoutName.h"

#include <cinttypes>
#include <cstdio>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// Unlike av_channel_layout_uninit, safe on a zero-initialised layout.
struct LayoutHolder {
    AVChannelLayout layout = {};
    ~LayoutHolder() { av_channel_layout_uninit(&layout); }
};

bool namesSameMask(const char* text, uint64_t mask)
{
    LayoutHolder parsed;
    if (av_channel_layout_from_string(&parsed.layout, text) < 0)
        return false;
    return parsed.layout.order == AV_CHANNEL_ORDER_NATIVE && parsed.layout.u.mask == mask;
}

} // namespace

std::string ASChannelLayoutName(uint64_t mask, int channels)
{
    LayoutHolder holder;
    if (mask != 0) {
        if (av_channel_layout_from_mask(&holder.layout, mask) < 0)
            return std::string();
    } else if (channels > 0) {
        av_channel_layout_default(&holder.layout, channels);
        if (holder.layout.order != AV_CHANNEL_ORDER_NATIVE)
            return std::string();
        mask = holder.layout.u.mask;
    } else {
        return std::string();
    }

    char name[512] = {};
    if (av_channel_layout_describe(&holder.layout, name, sizeof(name)) >= 0 && namesSameMask(name, mask))
        return name;
    char hex[32];
    std::snprintf(hex, sizeof(hex), "0x%" PRIx64, mask);
    return hex;
}
