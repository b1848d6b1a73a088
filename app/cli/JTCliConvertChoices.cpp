/*
 * Turns the advanced-setting texts of a convert command into selection indices on a copy of a
 * preset, and parses time texts into ticks. applyTo first checks that each non-empty setting has
 * the video or audio description it needs. It then picks the codecs before the other lists,
 * because the resolution, frame-rate, sample-rate and channel lists are read from the description
 * that the codec choice makes current. Every list is matched by pick: first the exact text, then a
 * unique prefix, then a numeric spelling that a callback supplies.
 */
#include "JTCliConvertChoices.h"

#include "JTCliOptionSpellings.h"

#include "ASAudioDescription.h"
#include "ASChannelDescription.h"
#include "ASCodecMeta.h"
#include "ASFormatDescription.h"
#include "ASFrameRateDescription.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"
#include "ASTimebase.h"
#include "ASVideoDescription.h"

#include <QStringList>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The position in this list is the value setVideoQuality and setAudioQuality receive, so the order
// matters: High is 0, Normal 1, Lower 2.
const QStringList kQualities = { QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Lower") };

// Builds the entry texts of a list that the engine exposes only by count and index.
QStringList entriesOf(int count, const std::function<QString(int)>& textAt)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << textAt(i);
    return entries;
}

// The index of `wanted` in `entries`, or -1 with a message naming them.
// `spelled`, when given, matches the value people type ("720p", "44100")
// where the entry texts do not.
int pick(const QStringList& entries, const QString& wanted, const QString& what, QString* problem,
         const std::function<int()>& spelled = {})
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    // found becomes -2 as soon as a second entry starts with the text, so an ambiguous prefix
    // never picks. With "25 FPS" and "29.97 FPS", "2" gives -2.
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).startsWith(wanted, Qt::CaseInsensitive)) {
            if (found >= 0) {
                found = -2;
                break;
            }
            found = i;
        }
    }
    if (found >= 0)
        return found;
    // The spelling callback runs only when neither text match worked, and its non-negative result
    // is returned as it is.
    const int byValue = spelled ? spelled() : JTCliOptionSpellings::kNotUnderstood;
    if (byValue >= 0)
        return byValue;
    QStringList quoted;
    for (const QString& entry : entries)
        quoted << QLatin1Char('"') + entry + QLatin1Char('"');
    // The message says "fits several" when the prefix or the spelling was ambiguous, and "is not
    // offered" otherwise.
    const bool several = found == -2 || byValue == JTCliOptionSpellings::kAmbiguous;
    *problem = QStringLiteral("%1 \"%2\" %3; choose one of: %4")
                   .arg(what, wanted,
                        several ? QStringLiteral("fits several entries of this preset")
                                : QStringLiteral("is not offered by this preset"),
                        quoted.join(QStringLiteral(", ")));
    return -1;
}

// An empty text never needs the description. A non-empty one fails when the preset lacks that
// description, so every setting of one kind reports the same "video settings" or "audio settings"
// message.
bool needs(const void* description, const QString& wanted, const QString& what, QString* problem)
{
    if (description || wanted.isEmpty())
        return true;
    *problem = QStringLiteral("the preset has no %1 to choose from").arg(what);
    return false;
}

} // namespace

bool JTCliConvertChoices::applyTo(ASFormatDescription* preset, QString* problem) const
{
    const QString videoWhat = QStringLiteral("video settings");
    const QString audioWhat = QStringLiteral("audio settings");
    // All presence checks run before any selection is changed, so a missing description stops with
    // the preset untouched.
    for (const QString* wanted : { &videoCodec, &resolution, &frameRate }) {
        if (!needs(preset->getVideoDes(), *wanted, videoWhat, problem))
            return false;
    }
    for (const QString* wanted : { &audioCodec, &sampleRate, &channels }) {
        if (!needs(preset->getAudioDes(), *wanted, audioWhat, problem))
            return false;
    }
    // Codecs are chosen first because getVideoDes and getAudioDes below return the current
    // description, so a new codec index changes which option lists the other settings are matched
    // against.
    if (!videoCodec.isEmpty()) {
        const QStringList codecs = entriesOf(preset->getMaxSupportVideoNum(), [&](int i) {
            // One entry per candidate description, spelled as ASCodecMeta names its codec id.
            return QString::fromUtf8(ASCodecMeta::codecIdToString(preset->getVideoDesWith(i)->codecID()));
        });
        const int index = pick(codecs, videoCodec, QStringLiteral("video codec"), problem);
        if (index < 0)
            return false;
        preset->setCurrentVideoIdx(index);
    }
    if (!audioCodec.isEmpty()) {
        const QStringList codecs = entriesOf(preset->getMaxSupportAudioNum(), [&](int i) {
            return QString::fromUtf8(ASCodecMeta::codecIdToString(preset->getAudioDesWith(i)->codecID()));
        });
        const int index = pick(codecs, audioCodec, QStringLiteral("audio codec"), problem);
        if (index < 0)
            return false;
        preset->setCurrentAudioIdx(index);
    }
    if (ASVideoDescription* video = preset->getVideoDes()) {
        if (!resolution.isEmpty()) {
            const QStringList sizes = entriesOf(video->getResolutionMaxNum(), [&](int i) {
                return QString::fromUtf8(video->getResolutionWith(i)->description());
            });
            // The fallback gathers each entry's width and height, so a spelling such as 720p or
            // 1280x720 can find an entry whose description text differs.
            const int index = pick(sizes, resolution, QStringLiteral("resolution"), problem, [&] {
                std::vector<JTCliOptionSpellings::Size> values;
                for (int i = 0; i < video->getResolutionMaxNum(); ++i)
                    values.push_back({ video->getResolutionWith(i)->width(), video->getResolutionWith(i)->height() });
                return JTCliOptionSpellings::matchResolution(resolution, values);
            });
            if (index < 0)
                return false;
            video->setResolutionSelectIdx(index);
        }
        if (!frameRate.isEmpty()) {
            const QStringList rates = entriesOf(video->getFramerateListMaxNum(), [&](int i) {
                return QString::fromUtf8(video->getFramerateListWith(i)->description());
            });
            const int index = pick(rates, frameRate, QStringLiteral("frame rate"), problem, [&] {
                std::vector<double> values;
                for (int i = 0; i < video->getFramerateListMaxNum(); ++i) {
                    // Rate is den/num: an entry of 1001/30000 gives about 29.97. A non-positive
                    // num becomes 0.0 instead of being divided by.
                    const ASFrameRateDescription* entry = video->getFramerateListWith(i);
                    // Entries are frame durations: 1/25 is 25 frames a second.
                    values.push_back(entry->num() > 0 ? double(entry->den()) / double(entry->num()) : 0.0);
                }
                return JTCliOptionSpellings::matchFrameRate(frameRate, values);
            });
            if (index < 0)
                return false;
            video->setFramerateSelectIdx(index);
        }
    }
    if (ASAudioDescription* audio = preset->getAudioDes()) {
        if (!sampleRate.isEmpty()) {
            const QStringList rates = entriesOf(audio->getSamplerateListMaxNum(), [&](int i) {
                return QString::fromUtf8(audio->getSamplerateListWith(i)->description());
            });
            const int index = pick(rates, sampleRate, QStringLiteral("sample rate"), problem, [&] {
                std::vector<int64_t> values;
                for (int i = 0; i < audio->getSamplerateListMaxNum(); ++i)
                    values.push_back(audio->getSamplerateListWith(i)->size());
                return JTCliOptionSpellings::matchSampleRate(sampleRate, values);
            });
            if (index < 0)
                return false;
            audio->setSamplerateListSelectIndex(index);
        }
        if (!channels.isEmpty()) {
            const QStringList layouts = entriesOf(audio->getChannelLayoutListMaxNum(), [&](int i) {
                return QString::fromUtf8(audio->getChannelLayoutListWith(i)->description());
            });
            const int index = pick(layouts, channels, QStringLiteral("channel layout"), problem, [&] {
                std::vector<uint64_t> values;
                for (int i = 0; i < audio->getChannelLayoutListMaxNum(); ++i)
                    values.push_back(static_cast<uint64_t>(audio->getChannelLayoutListWith(i)->layout()));
                return JTCliOptionSpellings::matchChannels(channels, values);
            });
            if (index < 0)
                return false;
            audio->setChannelLayoutListSelectIndex(index);
        }
    }
    // One quality index applies to video and audio alike, and only to the kinds the preset has.
    if (!quality.isEmpty()) {
        const int index = pick(kQualities, quality, QStringLiteral("quality"), problem);
        if (index < 0)
            return false;
        if (preset->getVideoDes())
            preset->setVideoQuality(index);
        if (preset->getAudioDes())
            preset->setAudioQuality(index);
    }
    return true;
}

bool JTCliParseTime(const QString& text, int64_t* ticks, bool* outOfRange)
{
    // Far beyond any media, and far below where ticks would overflow.
    constexpr double kMaxSeconds = 100000.0 * 3600.0;
    // outOfRange is cleared first, so a caller sees true only for the range failure.
    if (outOfRange)
        *outOfRange = false;
    // Up to three colon-separated parts. A blank text splits into one empty part, which then fails
    // to parse. "1:30" gives 90 s and "01:02:03.250" gives 3723.25 s.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    double seconds = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const bool last = i + 1 == parts.size();
        // Only the last part may carry a fraction; earlier parts must be whole numbers, so
        // "1.5:30" fails.
        const double value = last ? parts.at(i).toDouble(&ok) : parts.at(i).toInt(&ok);
        // Parts after the first must be below 60, so "1:60" is refused, while the first part has
        // no limit: "90:00" is 5400 s.
        if (!ok || value < 0 || !std::isfinite(value) || (i > 0 && value >= 60))
            return false;
        // Each part shifts the total one unit up: for 1:02:03, 1 then 62 then 3723.
        seconds = seconds * 60 + value;
    }
    // Anything over 360 000 000 seconds is refused, with outOfRange set.
    if (seconds > kMaxSeconds) {
        if (outOfRange)
            *outOfRange = true;
        return false;
    }
    *ticks = static_cast<int64_t>(std::llround(seconds * ASTimebase));
    return true;
}
