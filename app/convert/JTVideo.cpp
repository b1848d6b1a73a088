/*
 * Wraps one input file as a media item: the constructor opens a demuxer once to read the file, and
 * openSource opens a fresh demuxer on the same path each time, or gives null when the file no
 * longer opens.
 */
#include "JTVideo.h"

#include <QDir>
#include <QFile>

#include "ASDemuxerSource.h"

JTVideo::JTVideo(const QString& path, const ASFormatDescription* preset)
{
    m_path = path;
    auto* demuxer = new ASDemuxerSource(QFile::encodeName(QDir::toNativeSeparators(path)).constData());
    const bool opened = demuxer->openIOSource(true) == 0;
    setSource(demuxer, opened);
    if (opened)
        setFormat(preset);
}

ASTranscodingSource* JTVideo::openSource() const
{
    auto* demuxer = new ASDemuxerSource(QFile::encodeName(QDir::toNativeSeparators(m_path)).constData());
    if (demuxer->openIOSource(true) == 0)
        return demuxer;
    // The unopened demuxer is released here because the caller only receives a source when opening
    // succeeded.
    demuxer->release();
    return nullptr;
}
