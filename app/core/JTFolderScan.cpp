/*
 * Walks a folder tree for media files and DVDs. visitFolder handles one folder's files in name
 * order and then, when recursive, its sub-folders depth first, carrying each entry's folder
 * relative to the root. scan() also opens each candidate through FFmpeg with a small read budget
 * and counts media and skipped files, while walk() passes every candidate on unopened. DVDs,
 * whether folders or ISO files, are reported and never entered. The counters add up across calls,
 * and the cancel flag is checked between entries.
 */
#include "JTFolderScan.h"

#include "JTDVDPath.h"
#include "JTOutputNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
}

#include <memory>

namespace {

struct InputCloser {
    // avformat_close_input needs the address of a pointer and nulls it; the by-value parameter
    // gives it one.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;

// Demuxers FFmpeg also opens that hold no audio or moving pictures: still
// pictures (image2 and the "<codec>_pipe" family) and text shown as video
// (any .txt or .nfo opens as "tty").
bool isPictureOrText(const AVInputFormat* format)
{
    const QLatin1String name(format->name);
    static const char* const kText[] = { "tty", "bin", "xbin", "adf", "idf" };
    for (const char* text : kText) {
        if (name == QLatin1String(text))
            return true;
    }
    // image2 reads still-picture files, and the demuxers ending in "_pipe" read picture formats
    // from a stream.
    return name == QLatin1String("image2") || name.endsWith(QLatin1String("_pipe"));
}

bool isPlayableStream(const AVStream* stream)
{
    const AVCodecParameters* codec = stream->codecpar;
    // A stream without a decoder cannot be converted, whatever its type.
    if (codec->codec_id == AV_CODEC_ID_NONE || !avcodec_find_decoder(codec->codec_id))
        return false;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO)
        return codec->sample_rate > 0 && codec->ch_layout.nb_channels > 0;
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO)
        return !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
    return false;
}

// Opens `path` strictly as a local file (a name such as "pipe:0" or
// "http:x" is a file of that name), reading little.
InputPtr openQuickly(const QString& path)
{
    AVDictionary* options = nullptr;
    // Together with the "file:" prefix below, only the file protocol can open, so no name can
    // reach a pipe or the network.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Limits probing to 1 MiB of data and one second of stream time (the value is in
    // microseconds).
    av_dict_set(&options, "probesize", "1048576", 0);
    av_dict_set(&options, "analyzeduration", "1000000", 0);
    const QByteArray url = "file:" + QFile::encodeName(path);
    AVFormatContext* context = nullptr;
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    // Options that FFmpeg did not use stay in the dictionary and must be freed whether or not the
    // open succeeded.
    av_dict_free(&options);
    // A failed avformat_open_input frees the context itself, so there is nothing to close.
    return InputPtr(opened < 0 ? nullptr : context);
}

} // namespace

QString JTFolderScan::Entry::outputFolder(const QString& outputRoot) const
{
    // Files directly in the root have an empty relative folder and write straight into the output
    // root.
    return relativeFolder.isEmpty() ? outputRoot : QDir(outputRoot).filePath(relativeFolder);
}

QString JTFolderScan::Entry::outputPath(const QString& outputRoot, const QString& extension,
                                        QSet<QString>* taken) const
{
    return JTOutputNaming::outputPath(outputFolder(outputRoot), QFileInfo(path).fileName(), extension, taken);
}

JTFolderScan::JTFolderScan(const QString& root, bool recursive)
    : m_root(QFileInfo(root).absoluteFilePath())
    , m_recursive(recursive)
{
}

void JTFolderScan::exclude(const QString& folder)
{
    // Stored cleaned and absolute so that isExcluded compares paths in one form.
    m_excluded << QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool JTFolderScan::walk()
{
    m_probe = false;
    return visitFolder(m_root, QString());
}

bool JTFolderScan::scan()
{
    m_probe = true;
    return visitFolder(m_root, QString());
}

bool JTFolderScan::isExcluded(const QString& folder) const
{
    return m_excluded.contains(QDir::cleanPath(folder));
}

bool JTFolderScan::visitFolder(const QString& folder, const QString& relative)
{
    // The root itself may be a DVD, in which case nothing in it is listed.
    if (JTDVDPath::isDVDPath(folder)) {
        ++m_dvds;
        if (onDvd)
            onDvd(folder);
        return !m_cancelled;
    }
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (m_cancelled)
            return false;
        // Hidden and temporary names and entries that are not regular files are skipped without
        // counting.
        if (!isCandidateName(file.fileName()) || file.isHidden() || !file.isFile())
            continue;
        // An ISO image is reported as a DVD without being probed.
        if (file.suffix().compare(QLatin1String("iso"), Qt::CaseInsensitive) == 0) {
            ++m_dvds;
            if (onDvd)
                onDvd(file.absoluteFilePath());
            continue;
        }
        const Entry entry{ file.absoluteFilePath(), relative };
        if (m_probe) {
            ++m_looked;
            const bool media = isMedia(entry.path);
            // Every probed file counts as exactly one of media or skipped.
            m_media += media ? 1 : 0;
            m_skipped += media ? 0 : 1;
            if (media && onFile)
                onFile(entry);
            if (onProgress)
                onProgress(m_looked, m_media);
        } else if (onFile) {
            onFile(entry);
        }
    }
    if (!m_recursive)
        return !m_cancelled;
    // Sub-folders come after the folder's own files, so a folder's files reach the callbacks
    // before anything below it.
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& sub : folders) {
        if (m_cancelled)
            return false;
        // Linked folders are skipped so the walk cannot loop, and excluded folders such as an
        // output folder inside the root are skipped too.
        if (!isCandidateName(sub.fileName()) || sub.isHidden() || sub.isSymLink()
            || isExcluded(sub.absoluteFilePath()))
            continue;
        // For example, relative "a" and sub-folder "b" give "a/b".
        const QString below = relative.isEmpty() ? sub.fileName() : relative + QLatin1Char('/') + sub.fileName();
        // A false return means cancelled and is passed up without visiting the remaining folders.
        if (!visitFolder(sub.absoluteFilePath(), below))
            return false;
    }
    return !m_cancelled;
}

bool JTFolderScan::isCandidateName(const QString& fileName)
{
    // Leading-dot names are hidden, and ".partial-" marks outputs still being written.
    return !fileName.startsWith(QLatin1Char('.')) && !fileName.contains(QLatin1String(".partial-"));
}

bool JTFolderScan::isMedia(const QString& path)
{
    InputPtr input = openQuickly(path);
    if (!input || isPictureOrText(input->iformat))
        return false;
    // Containers without a header show their streams, and many headers
    // (MP3's) their sample rate and channels, only once packets are read.
    avformat_find_stream_info(input.get(), nullptr);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (isPlayableStream(input->streams[i]))
            return true;
    }
    return false;
}
