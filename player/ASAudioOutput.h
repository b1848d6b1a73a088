#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class ASAudioFrame;
class ASAudioFrameToolQT;
class QAudioSink;
class QIODevice;
class QObject;
class QThread;

// Sound output of the player: 16-bit stereo at 44100 Hz on the default
// device, fed by pushing converted frames. Used on the player's thread only;
// the device itself lives on a Qt thread of its own, whose event loop the
// audio back ends need for their timers and notifications.
class ASAudioOutput {
public:
    ASAudioOutput();
    ~ASAudioOutput();
    ASAudioOutput(const ASAudioOutput&) = delete;
    ASAudioOutput& operator=(const ASAudioOutput&) = delete;

    // Opens the default output device. False when there is none or it does
    // not open; the first such failure in the process is logged once.
    bool open();
    bool isOpen() const { return m_sink != nullptr; }
    void close();

    // True when more sound is wanted (less than the target is queued).
    bool wantsMore() const;
    // Converts `frame` (borrowed), applies `volume` and queues it.
    void write(const ASAudioFrame* frame, long long frameTicks, float volume);
    // Moves queued sound to the device as far as it takes it.
    void flush();
    // The time of the sound the device is playing now; −1 before any and
    // while the device has run dry.
    long long playedPosition() const;
    void setPaused(bool paused);
    // Drops everything queued (after a seek or stop).
    void reset();

    // Multiplies 16-bit samples by `gain`, saturating instead of wrapping.
    static void applyGain(int16_t* samples, size_t count, float gain);

private:
    long long queuedTicks() const;
    long long processedTicks() const;
    // Runs `work` on the device's thread and waits for it.
    void onAudioThread(const std::function<void()>& work) const;

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;  // lives on m_thread
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_device = nullptr;  // owned by the sink
    std::unique_ptr<ASAudioFrameToolQT> m_tool;
    QByteArray m_pending;
    bool m_paused = false;
    static constexpr long long kNoOffset = -(1LL << 62);
    // Sound handed over since the device (re)started, in the device's time
    // (pending bytes included), and media time minus device time.
    long long m_handedTicks = 0;
    long long m_offsetTicks = kNoOffset;
};
