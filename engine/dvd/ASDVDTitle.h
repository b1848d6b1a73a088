#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>

#include "ASCriticalSection.h"
#include "ASDVDCellTimeline.h"
#include "ASIOSource.h"

class ASDVDCache;
class ASDVDTitleSet;
class ASMetadata;
class ASVideoFrame;
struct AVCodecParserContext;

// One title of a DVD as an input source: it follows the title's program
// chains cell by cell and VOBU by VOBU (first angle only, repeated cells
// skipped), splits the program-stream packs by stream ID, and hands out the
// packets of the current video, audio and sub-picture stream with their
// timestamps on one continuous time line (90 kHz, starting at 0) across the
// cells' clock discontinuities. An ASDemuxerSource over it decodes the title
// like a file.
//
// The title's own navigation bounds what it delivers: a packet stamp that
// lies outside the times its VOBU's navigation pack (or else its cell)
// gives is damaged and dropped, so the decoders number such frames on from
// the last good one, and no stamp can stretch a rip beyond the title.
//
// Streams: index 0 is the video, then the audio streams in attribute order,
// then the sub-picture streams.
//
// Made by the loader over a title set of an opened disc (borrowed; the disc
// must outlive the title). Check with IsValidate(), compare with IsEqualTo(),
// then FindStreamInfo() before handing it to a demuxer source.
//
// Threads: the reading position is guarded by the title's lock, so a seek
// from one thread and packet reads from the decoders' threads may overlap.
class ASDVDTitle : public ASIOSource {
public:
    // Title `index` (0-based TTU index) of `titleSet`.
    ASDVDTitle(ASDVDTitleSet* titleSet, int index);
    ~ASDVDTitle() override;
    ASDVDTitle(const ASDVDTitle&) = delete;
    ASDVDTitle& operator=(const ASDVDTitle&) = delete;

    // False, with a line on standard error, for a title without program
    // chains, with a chain that cannot be navigated, or of 10 s or less.
    bool IsValidate();
    // Whether `other` plays the same cells (a duplicate title of the set).
    bool IsEqualTo(const ASDVDTitle* other) const;
    // Finds the streams the first program chain enables and that really
    // occur in the packs. False, with a line on standard error, without video
    // or audio, or when the packs are CSS-encrypted.
    bool FindStreamInfo();
    // Moves the reading position to the place a thumbnail is taken from.
    bool SeekToGetBestThumbnail();
    // Packs with CSS scrambling were met; nothing of them is delivered.
    bool IsEncrypted() const { return m_encrypted.load(); }

    int GetTTUIndex() const { return m_index; }
    ASDVDTitleSet* GetDVDTitleSet() const { return m_titleSet; }
    // Borrowed thumbnail, or null.
    ASVideoFrame* GetTitleThumbnail() const { return m_thumbnail; }
    // Keeps a reference to `frame` (may be null) as the thumbnail.
    void SetTitleThumbnail(ASVideoFrame* frame);
    int64_t GetTitleSize() const;
    int GetChapterCount() const;
    std::string GetAudioStreamCodecName(int i);
    std::string GetAudioStreamLanguageAtIndex(int i);
    std::string GetSubtitleLanguageAtIndex(int i);
    int GetAudioStreamChannelAtIndex(int i);
    // The first sector of the VOBU the reader goes on from.
    uint32_t GetReadingSector() const;
    // Why the title could not be read beyond its first seconds since the
    // last seek (damaged, zeroed or missing sectors, a cut image); empty when
    // it could, or when nothing was damaged. Any thread.
    std::string readFailure() override;

    // The two shares of program chain p's and q's playing time that they
    // have in common (cells with the same first and last sector), each 0
    // when that chain's playing time is not positive; both 0 when p and q
    // are the same chain number.
    static void SharedPlaybackRatios(int p, const pgc_t* chainP, int q, const pgc_t* chainQ, double* ratioP,
                                     double* ratioQ);
    // Where the thumbnail of a cell from `first` to `last` lasting
    // `duration` ticks is taken: about 20 s in, or less into short cells.
    static uint32_t ThumbnailSector(uint32_t first, uint32_t last, int64_t duration);
    // A playback time of the IFO in ticks.
    static int64_t PlaybackTimeToTicks(const dvd_time_t& time);

    // ASIOSource
    const AVPacket* getPacketAtIndex(unsigned stream) override;
    AVCodecParameters* getVideoCodecParameters() override;
    AVCodecParameters* getAudioCodecParameters() override;
    AVCodecParameters* getSubtitleCodecParameters() override;
    AVCodecContext* getVideoCodecContext() override;
    AVCodecContext* getAudioCodecContext() override;
    AVCodecContext* getSubtitleCodecContext() override;
    const AVCodec* getVideoCodecDecoder() override;
    const AVCodec* getAudioCodecDecoder() override;
    const AVCodec* getSubtitleCodecDecoder() override;
    unsigned char getSubtitlePalleteSet() override { return m_hasPalette ? 1 : 0; }
    unsigned int* getPalette() override { return m_hasPalette ? m_palette : nullptr; }
    AVCodecParameters* codecParametersAtIndex(unsigned stream) override;
    bool streamHasDecodeEnd(unsigned stream) override;
    void setCurrentVideoStream(unsigned stream) override;
    void setCurrentAudioStream(unsigned stream) override;
    void setCurrentSubtitleStream(unsigned stream) override;
    bool seekTo(int64_t time) override;
    ASMetadata* metaData() override;
    int64_t getFileDuration() override;
    const AVRational* getTimeBase(unsigned stream) override;
    int64_t getStreamStartTime(unsigned stream) override;
    int openIOSource(bool flag) override;
    int getVideoFrameRateNum() override;
    int getVideoFrameRateDen() override;
    const char* sourceName() const override { return m_sourceName; }
    const char* sourceUrl() const override;
    const char* getStreamLanguage(unsigned stream) override;
    unsigned getNumberOfStream() override;
    unsigned getNumberOfAudioStream() override;
    unsigned getNumberOfVideoStream() override;
    unsigned getNumberOfSubpicStream() override;
    // 15 for AC-3 with 3 or more channels, 1 for other audio, 0 otherwise.
    int GetAudioGainValue(unsigned stream) override;
    unsigned convertVideoStreamIndexToAll(unsigned ordinal) override;
    unsigned convertAudioStreamIndexToAll(unsigned ordinal) override;
    unsigned convertSubStreamIndexToAll(unsigned ordinal) override;
    unsigned convertAllIndexToVideoStream(unsigned stream) override;
    unsigned convertAllIndexToAudioStream(unsigned stream) override;
    unsigned convertAllIndexToSubStream(unsigned stream) override;
    const char* inputFormatName() override { return "vob"; }

private:
    struct ProgramChain {
        int number = 0;
        const pgc_t* pgc = nullptr;
        // 1-based numbers of the cells played.
        std::vector<int> cells;
    };
    struct Stream {
        int kind = 0;
        int key = 0;
        uint16_t language = 0;
        bool languagePresent = false;
        char languageText[3] = {};
        int channels = 1;
        AVCodecParameters* parameters = nullptr;
    };
    // The packet parser of one current stream.
    struct Parser {
        int stream = -1;
        int key = 0;
        AVCodecParserContext* parser = nullptr;
        AVCodecContext* context = nullptr;
        // After a reset the first frame may have begun before the reading
        // position; frames are dropped until one carries a timestamp.
        bool waitTimestamp = true;
        // The parser has been given data from the start of a frame on.
        bool aligned = false;
        // The stamp of the last packet handed out (90 kHz), or none.
        int64_t lastPts = INT64_MIN;
    };
    struct Navigation {
        uint32_t vobuEnd = 0;
        uint32_t nextVOBU = 0;
        int64_t startPts = -1;
        int64_t endPts = -1;
        // The VOB and cell the VOBU belongs to.
        int vobId = 0;
        int cellId = 0;
    };
    // Presentation times on a cell's own clock, 90 kHz.
    struct ClockSpan {
        int64_t start = 0;
        int64_t end = 0;
    };
    // A video packet waiting to be handed out, with the time line position
    // (90 kHz) of the VOBU it was read from.
    struct QueuedPicture {
        AVPacket* packet = nullptr;
        int64_t position = 0;
    };

    void buildProgramChains();
    bool buildTimeline();
    bool readNavigation(uint32_t sector, Navigation* navigation);
    void addTimelineEntry(const ProgramChain& chain, int cell);
    std::vector<uint32_t> interleavedVOBUs(const cell_playback_t& cell, bool* complete);
    std::vector<uint32_t> cellVOBUsById(const ProgramChain& chain, int cellNumber);
    int64_t durationTicks();

    void addVideoStream();
    void addAudioStreams(const pgc_t* chain);
    void addSubpictureStreams(const pgc_t* chain);
    void probeStreams(std::vector<int>* keys, bool* scrambled);
    void readPalette(const pgc_t* chain);

    bool readNextVOBU();
    void advanceEntry();
    ClockSpan vobuSpan(int entry, const Navigation* navigation) const;
    int64_t stampOnTimeline(int64_t pts, int entry, const ClockSpan& span) const;
    void routePack(const uint8_t* pack, int entry, const ClockSpan& span);
    void feedParser(Parser& parser, const uint8_t* data, int size, int64_t pts, int64_t dts);
    void flushParsers();
    void deliver(const Parser& parser, AVPacket* packet);
    const AVPacket* takeVideoPacket();
    void dropVideoPackets(int64_t position);
    void resetParser(Parser& parser, int stream);
    void closeParser(Parser& parser);
    Parser* parserForStream(unsigned stream);
    void moveTo(int entry, uint32_t sector);
    // Drops what was read and restarts the parsers and the damage record
    // for reading from `position` (90 kHz on the time line) on.
    void restartReading(int64_t position);
    void noteDamage() { m_damaged = true; }
    uint32_t vobuAtOrBefore(int entry, uint32_t sector) const;
    uint32_t vobuForTime(int entry, int64_t clock);
    std::vector<uint32_t> entryVOBUs(int entry) const;
    void noteEncrypted();

    const Stream* streamAt(unsigned stream) const;
    AVCodecContext* newContext(int stream) const;
    int audioIndex(unsigned stream) const;

    ASDVDTitleSet* m_titleSet;
    int m_index;
    ASVideoFrame* m_thumbnail = nullptr;
    char m_sourceName[128] = {};
    std::vector<ProgramChain> m_programChains;

    mutable ASCriticalSection m_lock;
    int m_entry = 0;
    uint32_t m_sector = 0;
    size_t m_vobuIndex = 0;
    std::atomic<bool> m_readEnded{false};
    bool m_flushed = false;
    // Video packets wait here rather than in the shared queue, so that the
    // title knows how far the pictures handed out have come (m_videoTakenPts)
    // against how far it has read (m_readPts), both 90 kHz positions of
    // their VOBUs, which no damaged stamp can move.
    std::deque<QueuedPicture> m_videoPackets;
    int64_t m_readPts = 0;
    int64_t m_videoTakenPts = 0;
    // The time line position (90 kHz) of the VOBU being read.
    int64_t m_vobuPosition = 0;
    // Since the last seek: where reading began, the end of the last VOBU
    // read whole, and whether unreadable or missing sectors were met.
    int64_t m_startPosition = 0;
    int64_t m_readablePosition = 0;
    bool m_damaged = false;

    video_attr_t m_videoAttr = {};
    std::vector<Stream> m_streams;
    int m_audioCount = 0;
    int m_subpictureCount = 0;
    bool m_streamsFound = false;
    Parser m_parsers[3];

    ASDVDCellTimeline m_timeline;
    bool m_timelineBuilt = false;
    bool m_timelineUsable = false;

    dvd_file_t* m_file = nullptr;
    std::unique_ptr<ASDVDCache> m_cache;
    std::vector<uint8_t> m_buffer;
    unsigned int m_palette[16] = {};
    bool m_hasPalette = false;
    ASMetadata* m_metadata = nullptr;
    std::atomic<bool> m_encrypted{false};
};
