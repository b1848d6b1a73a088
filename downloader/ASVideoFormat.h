#pragma once

#include "ASDownloaderGlobal.h"

#include <QObject>
#include <QString>

// One format a page offers, read from one row of the tool's "--list-formats"
// table. Created empty (texts "unknown" or empty, numbers 0) and filled by
// loadInfo. Owned by the playlist item it is added to.
//
// The table is fixed-width and split into three segments by "|":
//   ID  EXT RESOLUTION FPS HDR CH |  FILESIZE  TBR PROTO | VCODEC  VBR ACODEC  ABR ASR MORE INFO
// A value sits under its key either left-aligned (starting where the key
// starts) or right-aligned (ending where the key ends).
class LINTROW_EXPORT ASVideoFormat : public QObject {
    Q_OBJECT
public:
    explicit ASVideoFormat(QObject* parent = nullptr);
    // Copies every value; the copy has no parent.
    ASVideoFormat(const ASVideoFormat& other);
    ASVideoFormat& operator=(const ASVideoFormat&) = delete;
    ~ASVideoFormat() override;

    // Fills this format from a table row and the table's header line.
    // False (values partly filled, the caller deletes the format) when either
    // line is shorter than 8 characters, either does not split into exactly
    // three "|" segments, the ID cell is not one word of the tool's format
    // ids, the EXT cell is not a media extension (ASUtility::isMediaExtension)
    // or the row is a storyboard (video codec "images").
    bool loadInfo(const QString& row, const QString& header);

    // A merge format answers these from its video and audio parts.
    virtual QString formatCode() const { return m_formatCode; }
    virtual QString extension() const { return m_extension; }
    virtual QString resolution() const { return m_resolution; }
    virtual int width() const { return m_width; }
    virtual int height() const { return m_height; }
    virtual float fps() const { return m_fps; }
    virtual int channel() const { return m_channels; }
    virtual QString tbr() const { return m_tbr; }
    virtual QString proto() const { return m_proto; }
    virtual QString vcodec() const { return m_vcodec; }
    virtual QString acodec() const { return m_acodec; }
    virtual QString vbr() const { return m_vbr; }
    virtual QString abr() const { return m_abr; }
    virtual QString asr() const { return m_asr; }
    virtual QString moreInfo() const { return m_moreInfo; }
    // The size text as printed ("31.22KiB", "~800.00KiB", "unknown").
    virtual QString formatSize() const { return m_fileSizeText; }
    // No video: the video codec says "audio only" or is empty.
    virtual bool audioOnly() const;
    // No audio: the audio codec says "video only" or is empty.
    virtual bool videoOnly() const;
    virtual quint64 bytesFromFormatSize() const { return m_fileSizeBytes; }
    // Arguments for "--postprocessor-args", or a null string for none.
    virtual QString postProcessingOpts() const { return QString(); }

    QString hdr() const { return m_hdr; }

    // Text for the format chooser, e.g. "mp4(avc1) - 400k 640x360" or
    // "m4a(mp4a) - 64k".
    QString description() const;
    // Codec text up to its first "." ("avc1.64001e" -> "avc1").
    QString acodec_short() const;
    QString vcodec_short() const;

    // Case-insensitive extension tests.
    bool isMP4() const;
    bool isMP3() const;
    bool isM4A() const;
    bool isWebM() const;
    bool isWebA() const;
    bool isMKV() const;
    bool isMKA() const;

    // Called on a video-only candidate: whether the tool can put this video
    // and the given audio-only format into this format's container.
    bool canMerge(const ASVideoFormat* audio) const;
    // Ordering of the chooser: anything with video before audio-only, then
    // wider, then taller, then more bytes.
    bool betterThan(const ASVideoFormat* other) const;
    // Same offer: every value but the format code and the protocol agrees
    // (frame rates within 0.01).
    bool operator==(const ASVideoFormat& other) const;

    // Parses a size text: "~ 1.50MiB" -> 1572864, "12.3KiB" -> 12595,
    // "523" -> 523. Unreadable text gives 0.
    static quint64 bytesFromSizeText(const QString& text);

private:
    bool loadFirstSegment(const QString& row, const QString& header);
    void loadSecondSegment(const QString& row, const QString& header);
    void loadThirdSegment(const QString& row, const QString& header);

    QString m_formatCode;
    QString m_extension;
    QString m_resolution;
    int m_width = 0;
    int m_height = 0;
    float m_fps = 0.0f;
    int m_channels = 0;
    QString m_tbr;
    QString m_proto;
    QString m_vcodec;
    QString m_acodec;
    QString m_vbr;
    QString m_abr;
    QString m_asr;
    QString m_hdr;
    QString m_moreInfo;
    QString m_fileSizeText;
    quint64 m_fileSizeBytes = 0;
};
