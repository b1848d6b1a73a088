#pragma once

#include "ASDownloaderGlobal.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <type_traits>

class ASMergeFormat;
class ASVideoFormat;
class QImage;

// One video of a page: its formats as the tool listed them, the tidy sorted
// list the user chooses from, and what the later queries learn (file name,
// duration, thumbnail file). Owns its raw and merged formats; the tidy list
// only points into those two.
//
// Filled on a Lintrow worker thread during the information pass, then handed
// to the Lintrow owner's thread: read and change it only between passes.
class LINTROW_EXPORT ASPlayListItem : public QObject {
    Q_OBJECT
public:
    explicit ASPlayListItem(QObject* parent = nullptr);
    ~ASPlayListItem() override;

    // Appends to the raw list and takes ownership (the format becomes a child).
    void addFormat(ASVideoFormat* format);
    int numberOfOriFormats() const { return int(m_originalFormats.size()); }
    int numberOfTidyFormats() const { return int(m_tidyFormats.size()); }
    // Borrowed entries, best first.
    const QList<ASVideoFormat*>& tidyFormatList() const { return m_tidyFormats; }

    // Name without extension, as the tool would save the file.
    QString filename() const { return m_filename; }
    void setFilename(const QString& filename) { m_filename = filename; }
    // Seconds; 0 when the tool did not tell.
    int duration() const { return m_duration; }
    void setDuration(int seconds) { m_duration = seconds; }
    // The tool's own duration text, e.g. "1:02:03".
    QString formatDuration() const { return m_formatDuration; }
    void setFormatDuration(const QString& text) { m_formatDuration = text; }
    QString thumbnailCacheFile() const { return m_thumbnailCacheFile; }
    void setThumbnailCacheFile(const QString& path) { m_thumbnailCacheFile = path; }

    // The thumbnail, decoded on first request from the cache file and kept
    // (owned by the item, never reloaded); null when the file does not exist.
    // Decoding pictures is Qt Gui's work: this is a template defined in the
    // header so that only programs that call it (and link Qt Gui) compile it,
    // never this library. Call it as item->thumbnail().
    template <typename Image = QImage>
    Image* thumbnail();

    // The chosen tidy entry; when none is chosen and there are entries, the
    // best (0) becomes the choice. -1 when the tidy list is empty.
    int indexOfFormatSelected();
    // -1 clears the choice; other indices are kept only within the tidy list.
    void setIndexOfFormatSelected(int index);
    // Borrowed; null when nothing is chosen.
    ASVideoFormat* videoFormatSelected() const;

    // Where the finished download was copied; empty before that.
    QString GetDownloadPathFile() const { return m_downloadPath; }
    void SetDownloadPathFile(const QString& path) { m_downloadPath = path; }

    // Builds the tidy list from the raw one: drops duplicates, pairs each
    // video-only format with the best audio-only one it can merge with, and
    // sorts the choices best first. Run once the table is read.
    void mergeAndFilterOriginalFmt();

    // The audio-only entry of `list` that `video` merges with and that no
    // later candidate beats (ties go to the later one); null when none fits.
    static ASVideoFormat* findBestAudioForVideo(const QList<ASVideoFormat*>& list, const ASVideoFormat* video);
    // Whether a format equal to `format` (operator==) is in `list`.
    static bool formatExistInArray(const ASVideoFormat* format, const QList<ASVideoFormat*>& list);

private:
    // Holds a QImage whose deleter was made where it was decoded, so this
    // library never needs QImage's code.
    std::shared_ptr<QImage> m_thumbnail;
    int m_duration = 0;
    QString m_formatDuration;
    QString m_filename;
    QString m_thumbnailCacheFile;
    QList<ASVideoFormat*> m_originalFormats;
    QList<ASVideoFormat*> m_tidyFormats;
    QList<ASMergeFormat*> m_mergedFormats;
    int m_selectedIndex = -1;
    QString m_downloadPath;
};

#include <QFileInfo>
#include <QtGui/QImage>

template <typename Image>
Image* ASPlayListItem::thumbnail()
{
    static_assert(std::is_same_v<Image, QImage>, "thumbnails are QImages");
    if (!m_thumbnail && QFileInfo::exists(m_thumbnailCacheFile))
        m_thumbnail = std::make_shared<Image>(m_thumbnailCacheFile);
    return m_thumbnail.get();
}
