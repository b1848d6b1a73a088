#include "JTChannelLayoutName.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

QString JTChannelLayoutName::of(int64_t mask, const QString& stored)
{
    if (mask == int64_t(AV_CH_LAYOUT_MONO))
        return QStringLiteral("Mono");
    if (mask == int64_t(AV_CH_LAYOUT_STEREO))
        return QStringLiteral("Stereo");
    if (mask <= 0)
        return stored;
    // FFmpeg names the others as people write them ("5.1", "7.1", "3.0").
    AVChannelLayout layout;
    if (av_channel_layout_from_mask(&layout, uint64_t(mask)) < 0)
        return stored;
    char name[64] = {};
    const int written = av_channel_layout_describe(&layout, name, sizeof name);
    av_channel_layout_uninit(&layout);
    const QString described = QString::fromUtf8(name);
    // A layout without a common name comes back as a list of channels.
    if (written <= 0 || described.contains(QLatin1Char('+')) || described.contains(QLatin1Char('(')))
        return stored;
    return described;
}
