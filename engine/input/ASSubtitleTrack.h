#pragma once

#include "ASCriticalSection.h"

struct AVCodecContext;
struct AVPacket;
class ASIOSource;
class ASSubtitleFrame;
class ASVideoFrame;

// The current subtitle stream of a demuxer source: its decoder, the rest of
// a partly decoded packet, and the subtitle being burnt into the pictures.
// The I/O source is borrowed from the owner for every call.
//
// Thread-safe: the decode cache's thread blends while the worker seeks or
// selects another stream.
class ASSubtitleTrack {
public:
    // `owner` names the object in diagnostic lines.
    explicit ASSubtitleTrack(const void* owner) : m_owner(owner) {}
    ~ASSubtitleTrack();
    ASSubtitleTrack(const ASSubtitleTrack&) = delete;
    ASSubtitleTrack& operator=(const ASSubtitleTrack&) = delete;

    // (Re)opens the decoder of the I/O source's current subtitle stream; -1
    // when there is none or it does not open.
    int open(ASIOSource* io);
    // Selects container stream `stream` and reopens the decoder.
    void select(ASIOSource* io, unsigned stream);
    // Reopens the decoder when the I/O source's current subtitle stream is
    // no longer the one it was opened for (it was selected on the I/O
    // source itself, as a conversion that burns a track in does).
    void follow(ASIOSource* io);
    // Forgets the pending packet and the subtitle being shown (after a seek).
    void drop();

    // The next decoded subtitle (new, caller releases), or null.
    ASSubtitleFrame* next(ASIOSource* io);
    // A copy of `frame` with the subtitle due at its time burnt in (new,
    // caller releases), or null when nothing is to be shown.
    ASVideoFrame* blend(ASIOSource* io, const ASVideoFrame* frame);

    // Borrowed; null when no decoder is open.
    AVCodecContext* context() const { return m_context; }
    int codecID() const;

private:
    int openLocked(ASIOSource* io);
    void dropLocked();
    void closeLocked();

    const void* m_owner;
    mutable ASCriticalSection m_lock;
    AVCodecContext* m_context = nullptr;
    // The stream the decoder was opened for; -1 for none.
    int m_stream = -1;
    AVPacket* m_pendingPacket = nullptr;
    ASSubtitleFrame* m_current = nullptr;
};
