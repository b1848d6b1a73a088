#include "ASAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "ASAudioFrame.h"
#include "ASAudioFrameToolQT.h"

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kBytesPerSecond = kSampleRate * kChannels * 2;
// Enough queued sound to ride out a slow decode, little enough to keep
// seeks and volume changes prompt.
constexpr long long kQueueTargetTicks = 250000;

std::atomic<bool> g_reportedNoDevice{false};

void reportNoDevice(const char* why)
{
    if (!g_reportedNoDevice.exchange(true))
        std::fprintf(stderr, "Wendlo: %s; playing on the system clock without sound.\n", why);
}

}  // namespace

ASAudioOutput::ASAudioOutput() = default;

ASAudioOutput::~ASAudioOutput()
{
    close();
}

bool ASAudioOutput::open()
{
    if (m_sink)
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        reportNoDevice("no audio output device");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        reportNoDevice("the audio output device does not take 16-bit stereo at 44100 Hz");
        return false;
    }
    m_thread.reset(new QThread);
    m_thread->setObjectName("Wendlo audio");
    m_thread->start(QThread::TimeCriticalPriority);
    m_context.reset(new QObject);
    m_context->moveToThread(m_thread.get());
    onAudioThread([&] {
        m_sink.reset(new QAudioSink(device, format));
        m_sink->setBufferSize(kBytesPerSecond / 2);
        m_device = m_sink->start();
        if (!m_device)
            m_sink.reset();
    });
    if (!m_sink) {
        close();
        reportNoDevice("the audio output device does not open");
        return false;
    }
    m_tool.reset(new ASAudioFrameToolQT(nullptr));
    m_paused = false;
    return true;
}

void ASAudioOutput::onAudioThread(const std::function<void()>& work) const
{
    QMetaObject::invokeMethod(m_context.get(), work, Qt::BlockingQueuedConnection);
}

void ASAudioOutput::close()
{
    if (m_sink) {
        onAudioThread([&] {
            m_sink->stop();
            m_sink.reset();
        });
    }
    m_device = nullptr;
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        m_context.reset();
        m_thread.reset();
    }
    m_tool.reset();
    m_pending.clear();
    m_offsetTicks = kNoOffset;
    m_handedTicks = 0;
}

bool ASAudioOutput::wantsMore() const
{
    return m_sink && queuedTicks() < kQueueTargetTicks;
}

void ASAudioOutput::write(const ASAudioFrame* frame, long long frameTicks, float volume)
{
    if (!m_sink || !frame)
        return;
    long size = 0;
    void* bytes = m_tool->convertFrameToPacketBytes(frame, &size, 0, nullptr);
    if (!bytes)
        return;
    const int start = m_pending.size();
    m_pending.append(static_cast<const char*>(bytes), size);
    m_tool->freePacketBytes(bytes);
    applyGain(reinterpret_cast<int16_t*>(m_pending.data() + start), size / 2, volume);
    // The device's time runs only while it has sound: on the first frame and
    // after it ran dry, map the device's time to this frame's time anew.
    const long long processed = processedTicks();
    if (m_offsetTicks == kNoOffset || processed >= m_handedTicks) {
        m_handedTicks = std::max(m_handedTicks, processed);
        m_offsetTicks = frameTicks - m_handedTicks;
    }
    m_handedTicks += static_cast<long long>(size) * 1000000 / kBytesPerSecond;
    flush();
}

void ASAudioOutput::flush()
{
    if (!m_device || m_pending.isEmpty())
        return;
    qint64 written = 0;
    onAudioThread([&] { written = m_device->write(m_pending.constData(), m_pending.size()); });
    if (written > 0)
        m_pending.remove(0, static_cast<int>(written));
}

// What the device reports as processed since it started; how closely that
// follows what is heard depends on the back end, so the player checks it
// against its own clock before trusting it.
long long ASAudioOutput::processedTicks() const
{
    long long processed = 0;
    onAudioThread([&] { processed = m_sink->processedUSecs(); });
    return processed;
}

long long ASAudioOutput::queuedTicks() const
{
    if (!m_sink)
        return 0;
    return std::max(0LL, m_handedTicks - processedTicks());
}

long long ASAudioOutput::playedPosition() const
{
    if (!m_sink || m_offsetTicks == kNoOffset)
        return -1;
    const long long processed = processedTicks();
    // A device that ran dry says nothing about where playback is.
    if (processed >= m_handedTicks)
        return -1;
    return processed + m_offsetTicks;
}

void ASAudioOutput::setPaused(bool paused)
{
    if (!m_sink || paused == m_paused)
        return;
    m_paused = paused;
    onAudioThread([&] {
        // Suspending an idle sink or resuming an active one would only log.
        const QAudio::State state = m_sink->state();
        if (paused && state != QAudio::SuspendedState && state != QAudio::StoppedState)
            m_sink->suspend();
        else if (!paused && state == QAudio::SuspendedState)
            m_sink->resume();
    });
}

void ASAudioOutput::reset()
{
    if (!m_sink)
        return;
    m_pending.clear();
    m_offsetTicks = kNoOffset;
    m_handedTicks = 0;
    // Restarting drops what the device still holds.
    onAudioThread([&] {
        m_sink->stop();
        m_device = m_sink->start();
    });
    m_paused = false;
    if (!m_device) {
        onAudioThread([&] { m_sink.reset(); });
        reportNoDevice("the audio output device stopped");
    }
}

void ASAudioOutput::applyGain(int16_t* samples, size_t count, float gain)
{
    if (gain == 1.0f)
        return;
    for (size_t i = 0; i < count; ++i) {
        const float value = std::round(samples[i] * gain);
        samples[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
}
