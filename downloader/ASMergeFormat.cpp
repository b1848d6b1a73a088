/*
 * Combines a video-only and an audio-only format into one choice. Picture fields and the container
 * come from the video part, sound fields from the audio part. The format code, extra info and byte
 * count join both parts, and the size text and re-encoding options are worked out here. Neither
 * part is owned, so both must outlive the merge.
 */
#include "ASMergeFormat.h"

ASMergeFormat::ASMergeFormat(ASVideoFormat* audio, ASVideoFormat* video, QObject* parent)
    : ASVideoFormat(parent)
    , m_audioFormat(audio)
    , m_videoFormat(video)
{
}

// Copies the two pointers only: original and copy then read the same parts.
ASMergeFormat::ASMergeFormat(const ASMergeFormat& other)
    : ASVideoFormat(other)
    , m_audioFormat(other.m_audioFormat)
    , m_videoFormat(other.m_videoFormat)
{
}

ASMergeFormat::~ASMergeFormat() = default;

QString ASMergeFormat::formatCode() const
{
    // Video first, as the tool expects; video code 137 with audio code 140 gives "137+140".
    return m_videoFormat->formatCode() + QLatin1Char('+') + m_audioFormat->formatCode();
}

// The merged file takes the video's container, so the extension is the video part's.
QString ASMergeFormat::extension() const { return m_videoFormat->extension(); }
QString ASMergeFormat::resolution() const { return m_videoFormat->resolution(); }
int ASMergeFormat::width() const { return m_videoFormat->width(); }
int ASMergeFormat::height() const { return m_videoFormat->height(); }
float ASMergeFormat::fps() const { return m_videoFormat->fps(); }
QString ASMergeFormat::tbr() const { return m_videoFormat->tbr(); }
QString ASMergeFormat::proto() const { return m_videoFormat->proto(); }
QString ASMergeFormat::vcodec() const { return m_videoFormat->vcodec(); }
QString ASMergeFormat::vbr() const { return m_videoFormat->vbr(); }
int ASMergeFormat::channel() const { return m_audioFormat->channel(); }
QString ASMergeFormat::acodec() const { return m_audioFormat->acodec(); }
QString ASMergeFormat::abr() const { return m_audioFormat->abr(); }
QString ASMergeFormat::asr() const { return m_audioFormat->asr(); }

QString ASMergeFormat::moreInfo() const
{
    // Joined with no separator in between.
    return m_videoFormat->moreInfo() + m_audioFormat->moreInfo();
}

quint64 ASMergeFormat::bytesFromFormatSize() const
{
    // Both downloads are fetched, so the expected size is their sum.
    return m_videoFormat->bytesFromFormatSize() + m_audioFormat->bytesFromFormatSize();
}

QString ASMergeFormat::formatSize() const
{
    return sizeText(bytesFromFormatSize());
}

QString ASMergeFormat::sizeText(quint64 bytes)
{
    // Each unit starts where the previous one reaches 1024 of it: 1023 stays in bytes, while 1500
    // gives 1500/1024 = "1.46KiB".
    if (bytes <= 1023)
        return QStringLiteral("%1Bytes").arg(bytes);
    const float value = float(bytes);
    if (bytes <= 1048575)
        return QString::asprintf("%.2fKiB", double(value / 1024.0f));
    // Checked before MiB so that every count above 1073741823 is shown in GiB; 5000000 falls
    // through to "4.77MiB".
    if (bytes > 1073741823)
        return QString::asprintf("%.2fGiB", double(value / 1073741824.0f));
    return QString::asprintf("%.2fMiB", double(value / 1048576.0f));
}

QString ASMergeFormat::postProcessingOpts() const
{
    // isMP4() and isWebM() are asked of the merge format itself, the audio checks of its audio
    // part.
    if (isMP4() && m_audioFormat->isMP3())
        return QStringLiteral("ffmpeg:-c:a aac -strict -2");
    if (isWebM() && (m_audioFormat->isM4A() || m_audioFormat->isMP3()))
        return QStringLiteral("ffmpeg:-c:a libopus");
    // For example, m4a audio in an mp4 container gives a null string.
    return QString();
}
