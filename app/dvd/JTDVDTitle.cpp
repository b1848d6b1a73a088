/*
 * Wraps one title of a loaded DVD as a media item. It holds a reference on the context for its
 * lifetime and reaches the ASDVDTitle by casting the demuxer source's I/O source. From that title
 * it derives the thumbnail, size text, output name and track labels, and it converts track choices
 * to the demuxer's stream numbering.
 */
#include "JTDVDTitle.h"

#include "ASDVDContext.h"
#include "ASDVDTitle.h"
#include "ASDemuxerSource.h"
#include "ASVideoFrame.h"
#include "ASVideoFrameToolQT.h"
#include "JTOutputNaming.h"

JTDVDTitle::JTDVDTitle(ASDVDContext* context, ASDemuxerSource* source)
    : m_context(context)
    , m_demuxer(source)
{
    // Balanced by the release at the end of the destructor.
    m_context->retain();
    if (source)
        source->retain();
    setSource(source, source != nullptr);
}

JTDVDTitle::~JTDVDTitle()
{
    // The source reads through the disc, which closes with the context.
    setSource(nullptr, false);
    m_context->release();
}

ASDVDTitle* JTDVDTitle::dvdTitle() const
{
    return m_demuxer ? dynamic_cast<ASDVDTitle*>(m_demuxer->ioSource()) : nullptr;
}

bool JTDVDTitle::makeThumbnail()
{
    ASDVDTitle* title = dvdTitle();
    if (!title)
        return false;
    QImage image;
    // A missing frame and a null conversion both fall back to the bundled image, so true is
    // returned whenever the title is reachable.
    if (ASVideoFrame* frame = title->GetTitleThumbnail()) {
        ASVideoFrameToolQT tool;
        image = tool.convertFrameToBitmap(frame);
    }
    if (image.isNull())
        image = QImage(QStringLiteral(":/assert/dvdThumb.png"));
    setThumbnail(image, true);
    return true;
}

QString JTDVDTitle::sizeText()
{
    ASDVDTitle* title = dvdTitle();
    // Bytes become MB by dividing by 1048576; from 1000 MB on the text switches to GB, so exactly
    // 1000 MB reads "0.98 GB" while 999 MB reads "999.00 MB".
    const double mb = double(title ? title->GetTitleSize() : 0) / 1048576.0;
    if (mb < 1000)
        return QString::number(mb, 'f', 2) + QStringLiteral(" MB");
    return QString::number(mb / 1024.0, 'f', 2) + QStringLiteral(" GB");
}

QString JTDVDTitle::defaultOutputName()
{
    int number = 1;
    // The number is this source's 1-based position in the context; if the source is not found it
    // stays 1.
    for (int i = 0; i < m_context->GetTitleDemuxingSourceCount(); ++i) {
        if (m_context->GetTitleDemuxingSource(i) == m_demuxer)
            number = i + 1;
    }
    return JTOutputNaming::dvdTitleName(QString::fromStdString(m_context->volumeName()), number);
}

int JTDVDTitle::audioCount() const
{
    ASDVDTitle* title = dvdTitle();
    return title ? int(title->getNumberOfAudioStream()) : 0;
}

int JTDVDTitle::subtitleCount() const
{
    ASDVDTitle* title = dvdTitle();
    return title ? int(title->getNumberOfSubpicStream()) : 0;
}

QString JTDVDTitle::audioLabel(int i) const
{
    ASDVDTitle* title = dvdTitle();
    if (!title)
        return QStringLiteral("Unknown audio");
    // The two-string arg fills %1 and %2 together, then the channel count fills %3.
    return QStringLiteral("%1(%2 %3ch)")
        .arg(QString::fromStdString(title->GetAudioStreamLanguageAtIndex(i)),
             QString::fromStdString(title->GetAudioStreamCodecName(i)))
        .arg(title->GetAudioStreamChannelAtIndex(i));
}

QString JTDVDTitle::subtitleLabel(int i) const
{
    ASDVDTitle* title = dvdTitle();
    if (!title)
        return QStringLiteral("Unknown subtitle");
    return QString::fromStdString(title->GetSubtitleLanguageAtIndex(i));
}

void JTDVDTitle::chooseAudio(int i)
{
    ASDVDTitle* title = dvdTitle();
    // An out-of-range audio index is ignored and the current stream stays.
    if (!title || i < 0 || i >= audioCount())
        return;
    m_demuxer->setCurrentAudioStream(title->convertAudioStreamIndexToAll(unsigned(i)));
}

void JTDVDTitle::chooseSubtitle(int i)
{
    ASDVDTitle* title = dvdTitle();
    if (!title)
        return;
    // Any index outside the title's subtitles, -1 included, passes unsigned(-1) for no subtitle.
    if (i < 0 || i >= subtitleCount())
        m_demuxer->setCurrentSubtitleStream(unsigned(-1));
    else
        m_demuxer->setCurrentSubtitleStream(title->convertSubStreamIndexToAll(unsigned(i)));
}
