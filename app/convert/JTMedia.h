#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "ASTranscodingSource.h"
#include "ASVideoPlayerDataSource.h"
#include "JTMediaState.h"

class ASEditingSource;
class ASFormatDescription;
class ASOutputFile;
class ASVideoEditorContext;
class ASVideoFrame;

// What the conversion list shows and converts: one input file, one DVD
// title or the merge of several items. It wraps an engine source and is
// itself a frame source, so a conversion task reads through it, and a
// player data source, so the preview and the editor play it. Between the
// source and its readers sits the item's editing context (ASEditingSource):
// trim window, effect graphs, frames past the duration dropped.
//
// Reference counted (ASObject): create with new, free with release(); a
// merge retains its members. The transcoding side runs on the task's thread,
// the player side on the player's thread; the info texts and the thumbnail
// are made once by prepare() (any single thread, typically a loader thread)
// and then read on the GUI thread.
class JTMedia : public QObject, public ASVideoPlayerDataSource, public ASTranscodingSource {
    Q_OBJECT
public:
    // Filled by prepare(); read-only afterwards.
    struct Info {
        QString title;
        QString container;
        QString resolution;
        QString length;
        QString frameRate;
        QString bitRate;
        QString size;
        QString codec;
    };

    ~JTMedia() override;

    // --- what every kind answers ---
    virtual bool isDVDTitle() const = 0;
    virtual QString codecInfo();
    virtual QString containerName() const;
    virtual QString title();
    virtual bool makeThumbnail();
    virtual QString resolutionText();
    virtual QString lengthText();
    virtual QString frameRateText();
    virtual QString bitRateText();
    virtual QString sizeText();

    // Computes the texts and the thumbnail once. Any thread, before the item
    // is shown.
    void prepare();

    // --- the open source ---
    // A listed file holds no open decoder, cache or thread while nothing
    // reads it: the source is closed after prepare() and opened again for
    // whoever needs it (a conversion, the preview, the editor), on a worker
    // thread. GUI thread.
    //
    // Registers one reader and calls `ready` (on the GUI thread, with
    // `context` as its guard) once the source is open, or with false when it
    // could not be opened. At once when it is open already. Each use() is
    // ended by one unuse(), whatever `ready` said; a use whose context is
    // gone before the source opened ends by itself.
    virtual void use(QObject* context, const std::function<void(bool)>& ready);
    // The reader is done; the last one closes the source again.
    virtual void unuse();
    bool isOpen() const { return m_reader != nullptr; }
    // Closes the source now when nobody reads it and the item can open it
    // again. Any thread before the item is shown; the GUI thread after.
    void closeIfUnused();
    const Info& info() const { return m_info; }
    // The thumbnail, made on first use.
    QImage thumbnailImage();

    // --- the item's settings ---
    const QString& path() const { return m_path; }
    bool isValid() const { return m_valid; }
    // Borrowed; null for an item without a preset.
    ASFormatDescription* formatDescription() const { return m_format; }
    // Stores a copy of `preset` (borrowed); null keeps the current one.
    void setFormat(const ASFormatDescription* preset);
    JTMediaState state() const { return m_state.load(); }
    void setState(JTMediaState state) { m_state = state; }
    // Ready for another run: what the last one said is forgotten, and its
    // output name too, so that a new preset's extension applies.
    void resetForAnotherRun();
    // The file a conversion would write now, without fixing the name.
    QString predictedOutputPath();
    // Moves from `expected` to `desired` only; false when the state was
    // another (the task's thread may have finished the conversion meanwhile).
    bool exchangeState(JTMediaState expected, JTMediaState desired)
    {
        return m_state.compare_exchange_strong(expected, desired);
    }
    bool isEnabled() const { return m_enabled.load(); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Borrowed wrapped source; null for a merge before setup.
    ASTranscodingSource* source() const { return m_source; }

    // The cut window in ticks, kept in the editing context's trim model;
    // end 0 means "to the end".
    void setCut(int64_t start, int64_t end);
    int64_t cutStart() const;
    int64_t cutEnd() const;
    int64_t cutLength();
    // Borrowed; never null.
    ASVideoEditorContext* editorContext() const { return m_context; }
    // Retains `context` in place of the current one (not while converting).
    void setEditorContext(ASVideoEditorContext* context);

    // The default output name: the file name, the DVD title's name, or
    // "Merged" + time.
    virtual QString defaultOutputName();
    // Fixed on first call: converted-files folder / base name . extension,
    // with the next free name when that file exists; once a conversion has
    // ended well, the name its file actually got. GUI thread.
    QString outputPath();
    bool hasOutputPath() const { return !m_outputPath.isEmpty(); }
    // The folder the output goes to: the converted-files folder, or the
    // mirrored subfolder of it.
    QString outputFolder() const;

    // The file a conversion writes: an empty file made under a temporary
    // name beside outputPath(), renamed when the conversion has ended well,
    // removed otherwise, so that no unfinished file ever carries a real name
    // and no existing file is replaced. GUI thread.
    //
    // Makes the temporary file; its path, or empty with the reason.
    QString beginOutput(QString* problem);
    // The temporary file of the conversion under way; empty otherwise.
    QString temporaryOutputPath() const;
    // A folder below the converted-files folder that the output goes to
    // ("a/b" for a file found in a/b of a folder added whole); empty: the
    // folder itself.
    void setOutputSubfolder(const QString& relative) { m_outputSubfolder = relative; }
    const QString& outputSubfolder() const { return m_outputSubfolder; }
    // Restores what an earlier run of the program knew of a finished item.
    void restoreFinished(JTMediaState state, const QString& output, const QString& failure);
    // Names the finished file outputPath() or, when another entry has taken
    // that meanwhile, the next free name, which outputPath() then returns.
    // False with the reason when it cannot be named; nothing is left then.
    bool commitOutput(QString* problem);
    // Removes the unfinished file.
    void discardOutput();
    // After a conversion has ended: names its file and marks the media
    // Completed when it succeeded, else removes the file and marks it Failed,
    // with the failure reason set when the file could not be named. True
    // when Completed.
    bool finishOutput(bool succeeded);
    // Why the last conversion failed, in the user's words; empty otherwise.
    QString failureReason() const { return m_failure; }
    void setFailureReason(const QString& reason) { m_failure = reason; }
    // What the user should know of the last conversion although it
    // succeeded ("the source ended early: ..."); empty otherwise.
    QString warning() const { return m_warning; }
    void setWarning(const QString& warning) { m_warning = warning; }
    // Which streams the last conversion copied as they are, and where a
    // copied cut really starts; empty when everything was encoded.
    QString copyNote() const { return m_copyNote; }
    void setCopyNote(const QString& note) { m_copyNote = note; }
    // Seconds of work the last conversion took, pauses left out.
    double workSeconds() const { return m_workSeconds; }
    void setWorkSeconds(double seconds) { m_workSeconds = seconds; }

    // The window a conversion of the item covers on its source's timeline,
    // in ticks: from convertStart() up to convertEnd().
    virtual int64_t convertStart() const { return cutStart(); }
    virtual int64_t convertEnd() { return cutStart() + cutLength(); }

    // --- ASTranscodingSource, forwarded to the wrapped source ---
    bool seekTo(int64_t time) override;
    ASAudioFrame* nextAudio() override;
    ASVideoFrame* nextVideo() override;
    ASSubtitleFrame* nextSubtitle() override;
    uint64_t getFileDuration() override;
    ASMetadata* metaData() const override { return nullptr; }
    int subtitleCodecID() const override;
    ASCodecID audioCodecID() override;
    ASCodecID videoCodecID() override;
    bool hasSubtitleStream() const override;
    const char* sourceFilePath() override { return nullptr; }
    ASIOSource* ioSource() override;
    AVBufferRef* contextBufferRef() override;
    void setDecodeCacheEnabled(bool) override {}
    ASBufferSrcParameter* bufferSrcParameterFromStream(int stream) const override;
    ASAudioDescription* audioDescription() const override;
    ASVideoDescription* videoDescription() const override;
    bool hasVideoStream() override;
    bool hasAudioStream() override;
    bool decodeEnd(ASMediaType type) override;
    float getVideoFrameRate() override;
    int64_t getVideoFrameRateNum() const override;
    int64_t getVideoFrameRateDen() const override;
    const char* inputFormatName() const override;
    int64_t getStartTime(ASMediaType type) override;
    int64_t mergeStartTime() override { return cutStart(); }
    int64_t mergeLength() override;
    // The editing's: an edit that cannot be applied fails the conversion.
    std::string sourceFailureReason() const override;
    const AVCodecParameters* streamParameters(ASMediaType type, AVRational* timeBase) const override;
    bool canCopyStream(ASMediaType type) const override;
    AVPacket* nextPacket(ASMediaType type) override;

    // --- ASVideoPlayerDataSource, on the player's thread ---
    ASAudioDescription* playerAudioDescription() override;
    long long playerSourceHint() override { return static_cast<long long>(getFileDuration()); }
    int playerNextAudioFrame(ASAudioFrame** out) override;
    int playerSeek(long long ticks) override;
    bool playerHasAudio() override;
    long long playerAudioDuration() override { return static_cast<long long>(getFileDuration()); }
    int playerNextVideoFrame(ASVideoFrame** out) override;
    bool playerHasVideo() override;
    long long playerVideoDuration() override { return static_cast<long long>(getFileDuration()); }
    ASVideoDescription* playerVideoDescription() override;
    float playerFrameRate() override { return getVideoFrameRate(); }

protected:
    JTMedia();
    // A fresh source over the item's input, or null when the kind cannot
    // open one again (DVD titles, merges keep theirs). Any thread; touches no
    // member.
    virtual ASTranscodingSource* openSource() const { return nullptr; }
    // Whether openSource() gives one; only such an item is ever closed.
    virtual bool canReopen() const { return false; }
    // Takes over the caller's reference to `source` (may be null).
    void setSource(ASTranscodingSource* source, bool valid);
    // Replaces the thumbnail; `fromFrame` when it shows the media's picture.
    void setThumbnail(const QImage& image, bool fromFrame);
    int64_t fileSize() const;

    QString m_path;

private:
    int playerResult(bool gotFrame, ASMediaType type, int64_t pts);
    void sourceOpened(ASTranscodingSource* source);

    ASTranscodingSource* m_source = nullptr;
    // The source as the task and the player read it: through the editing context.
    ASEditingSource* m_reader = nullptr;
    ASVideoEditorContext* m_context;
    bool m_valid = false;
    ASFormatDescription* m_format = nullptr;
    std::atomic<JTMediaState> m_state{JTMediaStateReady};
    QImage* m_thumbnail = nullptr;
    bool m_thumbnailFromFrame = false;
    // What the player side hands out as borrowed descriptions.
    ASAudioDescription* m_playerAudio = nullptr;
    ASVideoDescription* m_playerVideo = nullptr;
    QString m_outputName;
    QString m_outputPath;
    QString m_outputSubfolder;
    std::unique_ptr<ASOutputFile> m_output;
    std::atomic<bool> m_enabled{true};
    Info m_info;
    QString m_failure;
    QString m_warning;
    QString m_copyNote;
    double m_workSeconds = 0;
    // What the list asks of a closed source, kept from prepare().
    uint64_t m_duration = 0;
    bool m_hasVideo = false;
    bool m_hasAudio = false;
    int m_users = 0;
    bool m_opening = false;
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(bool)> ready;
    };
    QList<Waiter> m_waiters;
};
