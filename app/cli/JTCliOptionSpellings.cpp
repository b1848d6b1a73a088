/*
 * Matches values typed on the command line against a preset's list entries by what they mean. Each
 * function first squeezes the text (trimmed, lower case, no spaces). It then turns the text into a
 * size, height, rate, hertz value or channel mask and hands a predicate to single, which picks the
 * index of the one fitting entry. The exact-mask and count predicates of the other functions skip
 * zero entries explicitly.
 */
#include "JTCliOptionSpellings.h"

#include <QRegularExpression>

#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/common.h>
}

namespace JTCliOptionSpellings {

namespace {

// The single index for which `fits` holds, or kAmbiguous / kNotUnderstood.
template <typename Entry, typename Fits>
int single(const std::vector<Entry>& entries, Fits fits)
{
    // Stays kNotUnderstood when nothing fits; a second fit returns kAmbiguous at once, so the scan
    // stops there.
    int found = kNotUnderstood;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!fits(entries[i]))
            continue;
        if (found >= 0)
            return kAmbiguous;
        found = static_cast<int>(i);
    }
    return found;
}

// " 1280 x 720 " becomes "1280x720", so spaces inside the text are ignored as well as around it.
QString squeezed(const QString& text) { return text.trimmed().toLower().remove(QLatin1Char(' ')); }

} // namespace

int matchResolution(const QString& text, const std::vector<Size>& entries)
{
    const QString value = squeezed(text);
    // The patterns are static, so each is compiled once; × is accepted besides x and *, and the
    // captures hold digits only.
    static const QRegularExpression sized(QStringLiteral("^(\\d+)[x*×](\\d+)$"));
    static const QRegularExpression lines(QStringLiteral("^(\\d+)[pi]$"));
    const QRegularExpressionMatch bySize = sized.match(value);
    if (bySize.hasMatch()) {
        const int64_t width = bySize.captured(1).toLongLong();
        const int64_t height = bySize.captured(2).toLongLong();
        // A typed size compares both dimensions exactly: "1280*720" fits only an entry of {1280,
        // 720}.
        return single(entries, [&](const Size& s) { return s.width == width && s.height == height; });
    }
    // height stays 0 for anything unrecognised, and "0p" also leaves it 0; the check below turns
    // both into kNotUnderstood.
    int64_t height = 0;
    const QRegularExpressionMatch byLines = lines.match(value);
    if (byLines.hasMatch())
        height = byLines.captured(1).toLongLong();
    else if (value == QLatin1String("4k") || value == QLatin1String("uhd"))
        height = 2160;
    else if (value == QLatin1String("8k"))
        height = 4320;
    if (height <= 0)
        return kNotUnderstood;
    // Matches by height alone, so "720p" is kAmbiguous when two listed entries are 720 high, for
    // example 1280x720 and 960x720.
    return single(entries, [&](const Size& s) { return s.height == height && s.width > 0; });
}

int matchFrameRate(const QString& text, const std::vector<double>& entries)
{
    QString value = squeezed(text);
    // Chopping the suffix lets "25fps" parse as 25.
    if (value.endsWith(QLatin1String("fps")))
        value.chop(3);
    bool ok = false;
    const double rate = value.toDouble(&ok);
    // Unparsable, zero and negative rates are refused before any entry is compared.
    if (!ok || rate <= 0)
        return kNotUnderstood;
    // 29.97 and 23.976 stand for the NTSC rates the lists store exactly.
    return single(entries, [&](double entry) { return entry > 0 && std::fabs(entry - rate) < 0.01; });
}

int matchSampleRate(const QString& text, const std::vector<int64_t>& entries)
{
    // A number with an optional decimal part and an optional unit hz, khz or k; squeezing first
    // makes "44.1 kHz" read as "44.1khz".
    static const QRegularExpression spelled(QStringLiteral("^(\\d+(?:\\.\\d+)?)(hz|khz|k)?$"));
    const QRegularExpressionMatch match = spelled.match(squeezed(text));
    if (!match.hasMatch())
        return kNotUnderstood;
    const double number = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    // A bare number below 1000 can only be meant in kHz.
    const bool kilo = unit.startsWith(QLatin1Char('k')) || (unit.isEmpty() && number < 1000);
    // llround snaps to the nearest hertz, so floating-point error in 44.1 * 1000 cannot miss
    // 44100; "44.1k", "44.1" and "44100" all give 44100.
    const int64_t hertz = std::llround(kilo ? number * 1000 : number);
    return single(entries, [&](int64_t entry) { return entry > 0 && entry == hertz; });
}

int matchChannels(const QString& text, const std::vector<uint64_t>& entries)
{
    const QString value = squeezed(text);
    bool isCount = false;
    // A plain integer is a channel count; any other text goes to FFmpeg's layout parser.
    const int count = value.toInt(&isCount);
    uint64_t mask = 0;
    int channels = 0;
    if (isCount) {
        channels = count;
    } else {
        AVChannelLayout layout{};
        if (av_channel_layout_from_string(&layout, value.toUtf8().constData()) < 0)
            return kNotUnderstood;
        channels = layout.nb_channels;
        // Only a native-order layout has a bit mask; other orders keep mask 0 and are matched by
        // channel count alone.
        if (layout.order == AV_CHANNEL_ORDER_NATIVE)
            mask = layout.u.mask;
        // Released once its count and mask have been copied out.
        av_channel_layout_uninit(&layout);
    }
    // A count of zero or less, typed or parsed, is refused.
    if (channels <= 0)
        return kNotUnderstood;
    // An exact mask wins first: "5.1" picks the 5.1 mask even if another six-channel mask is
    // listed. If no entry, or more than one, equals the mask, the count decides instead.
    if (mask != 0) {
        const int exact = single(entries, [&](uint64_t entry) { return entry == mask; });
        if (exact >= 0)
            return exact;
    }
    // Falls back to the number of set bits: "6" fits the single six-bit mask, and zero (Auto)
    // entries are excluded.
    return single(entries, [&](uint64_t entry) {
        return entry != 0 && av_popcount64(entry) == channels;
    });
}

} // namespace JTCliOptionSpellings
