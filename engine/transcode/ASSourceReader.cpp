#include "ASSourceReader.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "ASAudioFrame.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/mathematics.h>
}

namespace {

// Each lane holds this many units: four pictures, 32 sound frames or 64
// packets. A decoded 1080p picture is 3 MB; the pictures are what bounds
// the memory.
constexpr size_t kLaneCapacity = 64;
constexpr size_t kPictureCost = 16;
constexpr size_t kSoundCost = 2;
constexpr size_t kPacketCost = 1;

// How long the consumer waits for the thread before it returns empty-handed
// (and checks for a pause or a stop).
constexpr std::chrono::milliseconds kConsumerWait(20);
// How long the thread sleeps when every queue is full; taking an item wakes
// it at once.
constexpr long kRoomWaitMs = 100;
// Polls of a source that gives nothing without ending before each further
// one waits a little, as the task's own polling does.
constexpr int kBusyPolls = 64;

size_t costOf(ASMediaType type, ASSourceReader::Mode mode)
{
    if (mode == ASSourceReader::kPackets)
        return kPacketCost;
    return type == ASMediaTypeVideo ? kPictureCost : kSoundCost;
}

} // namespace

ASSourceReader::ASSourceReader(ASTranscodingSource* source)
    : m_source(source)
    , m_video(ASMediaTypeVideo, kLaneCapacity)
    , m_audio(ASMediaTypeAudio, kLaneCapacity)
{
}

ASSourceReader::~ASSourceReader()
{
    stop();
}

void ASSourceReader::start(Mode video, Mode audio, int64_t frameDuration, bool threaded)
{
    m_frameDuration = frameDuration;
    m_video.mode = video;
    m_audio.mode = audio;
    for (Lane* lane : { &m_video, &m_audio }) {
        if (lane->mode == kPackets && !m_source->streamParameters(lane->type, &lane->packetTimeBase))
            lane->packetTimeBase = AVRational{ 0, 1 };
        if (lane->mode == kSkip)
            lane->queue.close();
    }
    m_threaded = threaded && ASThread::start(nullptr);
}

void ASSourceReader::stop()
{
    m_quit = true;
    m_video.queue.abort();
    m_audio.queue.abort();
    m_room.setEvent();
    waitUntilExit();
}

// ---------------------------------------------------------------------------
// The reader's thread

void ASSourceReader::execute(void*)
{
    int idlePolls = 0;
    while (!m_quit.load()) {
        Lane* lane = laneToRead();
        if (!lane) {
            if ((m_video.ended || m_video.mode == kSkip) && (m_audio.ended || m_audio.mode == kSkip))
                return;
            m_room.waitEvent(kRoomWaitMs);
            continue;
        }
        if (readOne(*lane)) {
            idlePolls = 0;
            continue;
        }
        if (sourceEnded(*lane)) {
            lane->ended = true;
            lane->queue.close();
            continue;
        }
        lane->idle = true;
        if (++idlePolls > kBusyPolls)
            m_room.waitEvent(1);
    }
}

// The stream whose last frame ends first (video on ties), or the one the
// source gave nothing for last time the other; when its queue is full, the
// other one only while the consumer waits for it.
ASSourceReader::Lane* ASSourceReader::laneToRead()
{
    Lane* behind = nullptr;
    Lane* other = nullptr;
    for (Lane* lane : { &m_video, &m_audio }) {
        if (lane->mode == kSkip || lane->ended)
            continue;
        if (!behind || lane->lastTime < behind->lastTime) {
            other = behind;
            behind = lane;
        } else {
            other = lane;
        }
    }
    if (behind && other && behind->idle && !other->idle) {
        behind->idle = false;
        std::swap(behind, other);
    }
    const auto hasRoom = [](Lane* lane) { return lane && lane->queue.hasRoomFor(costOf(lane->type, lane->mode)); };
    if (hasRoom(behind))
        return behind;
    if (other && other->starved.load() && hasRoom(other))
        return other;
    return nullptr;
}

bool ASSourceReader::readOne(Lane& lane)
{
    Item item;
    int64_t time = lane.lastTime;
    if (lane.mode == kPackets) {
        item.packet.reset(m_source->nextPacket(lane.type));
        if (!item.packet)
            return false;
        const int64_t stamp = item.packet->dts != AV_NOPTS_VALUE ? item.packet->dts : item.packet->pts;
        if (stamp != AV_NOPTS_VALUE && lane.packetTimeBase.num > 0)
            time = av_rescale_q(stamp + std::max<int64_t>(item.packet->duration, 0), lane.packetTimeBase,
                                AVRational{ 1, 1000000 });
    } else {
        ASFrame* frame = lane.type == ASMediaTypeVideo ? static_cast<ASFrame*>(m_source->nextVideo())
                                                       : static_cast<ASFrame*>(m_source->nextAudio());
        if (!frame)
            return false;
        item.frame.reset(frame);
        time = frame->getFramePts() + (lane.type == ASMediaTypeVideo ? m_frameDuration : frame->frameDuration());
    }
    lane.lastTime = time;
    lane.idle = false;
    lane.starved = false;
    lane.queue.send(std::move(item), costOf(lane.type, lane.mode));
    return true;
}

bool ASSourceReader::sourceEnded(Lane& lane)
{
    return lane.mode == kPackets || m_source->decodeEnd(lane.type);
}

// ---------------------------------------------------------------------------
// The consumer's side

bool ASSourceReader::take(Lane& lane, Item* item)
{
    typename ASBoundedQueue<Item>::Received received = lane.queue.receive(item, std::chrono::milliseconds(0));
    if (received == ASBoundedQueue<Item>::kEmpty) {
        // The thread may be reading the other stream, which is not behind.
        lane.starved = true;
        m_room.setEvent();
        received = lane.queue.receive(item, kConsumerWait);
    }
    switch (received) {
    case ASBoundedQueue<Item>::kItem:
        m_room.setEvent();
        return true;
    case ASBoundedQueue<Item>::kEnded:
        lane.handedOut = true;
        return false;
    case ASBoundedQueue<Item>::kEmpty:
        break;
    }
    return false;
}

ASVideoFrame* ASSourceReader::nextVideo()
{
    if (!m_threaded)
        return m_source->nextVideo();
    Item item;
    return take(m_video, &item) ? static_cast<ASVideoFrame*>(item.frame.release()) : nullptr;
}

ASAudioFrame* ASSourceReader::nextAudio()
{
    if (!m_threaded)
        return m_source->nextAudio();
    Item item;
    return take(m_audio, &item) ? static_cast<ASAudioFrame*>(item.frame.release()) : nullptr;
}

AVPacket* ASSourceReader::nextPacket(ASMediaType type)
{
    Lane& lane = laneOf(type);
    if (!m_threaded) {
        AVPacket* packet = m_source->nextPacket(type);
        if (!packet)
            lane.handedOut = true;
        return packet;
    }
    Item item;
    return take(lane, &item) ? item.packet.release() : nullptr;
}

bool ASSourceReader::decodeEnd(ASMediaType type)
{
    Lane& lane = laneOf(type);
    if (lane.mode == kSkip)
        return true;
    if (!m_threaded && lane.mode == kFrames)
        return m_source->decodeEnd(type);
    return lane.handedOut.load();
}
