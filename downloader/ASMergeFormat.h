#pragma once

#include "ASVideoFormat.h"

// A video-only and an audio-only format that the tool downloads together and
// merges into the video's container. Both parts are borrowed from the same
// playlist item, which owns them and this merge format alike.
class LINTROW_EXPORT ASMergeFormat : public ASVideoFormat {
    Q_OBJECT
public:
    ASMergeFormat(ASVideoFormat* audio, ASVideoFormat* video, QObject* parent = nullptr);
    // Shares the other's parts; the copy has no parent.
    ASMergeFormat(const ASMergeFormat& other);
    ~ASMergeFormat() override;

    // Borrowed, never null.
    ASVideoFormat* audioFormat() const { return m_audioFormat; }
    ASVideoFormat* videoFormat() const { return m_videoFormat; }

    // "<video code>+<audio code>", what the tool's "-f" expects.
    QString formatCode() const override;
    QString extension() const override;
    QString resolution() const override;
    int width() const override;
    int height() const override;
    float fps() const override;
    int channel() const override;
    QString tbr() const override;
    QString proto() const override;
    QString vcodec() const override;
    QString acodec() const override;
    QString vbr() const override;
    QString abr() const override;
    QString asr() const override;
    QString moreInfo() const override;
    // The summed size, e.g. "1.46KiB" for 1500 bytes.
    QString formatSize() const override;
    bool audioOnly() const override { return false; }
    bool videoOnly() const override { return false; }
    quint64 bytesFromFormatSize() const override;
    // Re-encodes audio the container cannot hold: mp3 into mp4 becomes AAC,
    // m4a or mp3 into webm becomes Opus. Null when the audio fits as it is.
    QString postProcessingOpts() const override;

    // "%1Bytes", "%.2fKiB", "%.2fMiB" or "%.2fGiB" of a byte count.
    static QString sizeText(quint64 bytes);

private:
    ASVideoFormat* m_audioFormat;
    ASVideoFormat* m_videoFormat;
};
