#pragma once
// A real-time device through RtAudio (JACK, ALSA or PulseAudio). Decided here:
// - Output is the backend's default output device (for JACK the "system" client when present),
//   stereo or the device's one channel. Input opens with it when the session's category records
//   (play-and-record, record, multi-route) and an input device exists: the session's preferred
//   input when its UID names one, else the default input.
// - The sample rate is the session's preferred one when the device offers it, else the device's
//   own (JACK: always the server's). The period asked for is the session's preferred IO buffer
//   duration, else 512 frames; the device may give another. A JACK server sets the period itself,
//   and the session says so.
// - Each `start` opens the device afresh (so a changed server buffer size or rate is picked up)
//   and `stop` closes it; opening reports the sample rate, IO buffer duration, route and available
//   inputs to the shared session.
// - The callback runs the engine's render in slices of at most `framesPerCycle` frames, with
//   flush-to-zero on; it allocates nothing and takes no lock.
// - Xruns are counted twice. The server's count is every xrun the backend reports, which under
//   JACK includes other clients' and the driver's. The engine's own count is the cycles that were
//   late through this program: a callback that ran longer than its period, or one that started
//   more than a period later than due after the previous start (when that one was on time).
// - At each start one log line names the backend, period, rate and the audio thread's scheduling
//   class and priority, at error level when the class is not a real-time one. Priorities are left
//   as the backend gives them (under JACK the server decides).
// - Under JACK the server is `BRINDLE_JACK_SERVER` when set, else libjack's `JACK_DEFAULT_SERVER`.
// - A PulseAudio stream asks the server to hold three periods (a stream that asks nothing gets up
//   to 2 s of latency).
// - A watchdog notices a device that stops, or opens with another format: under JACK
//   or ALSA no call back for ten periods (at least 500 ms); under PulseAudio, whose writes block
//   while the server's buffer is full, a write the server refuses (a wait, however long, is the
//   server's pacing); anywhere, no first call within 2 s. If the device is gone, the session's
//   route loses it and the route change is posted (reason oldDeviceUnavailable); in every case the
//   change handler runs (the engine stops and posts its configuration change). Both are posted on
//   the watchdog's thread; an observer there must not destroy the engine.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/device/AudioDeviceSelector.hpp"

class RtAudio;

// The status of a start whose device does not open.
constexpr OSStatus kAudioHardwareNotRunningError = 0x73746F70;  // 'stop'

class RtAudioDevice : public AVAudioIODevice {
public:
    static constexpr AUAudioFrameCount kMaximumFramesPerCycle = 4096;

    // Null when the backend has no device that opens (no server running, no card).
    static std::shared_ptr<RtAudioDevice> open(AudioDeviceBackend backend, std::string* why = nullptr);
    ~RtAudioDevice() override;

    std::shared_ptr<AVAudioFormat> outputFormat() const override;
    std::shared_ptr<AVAudioFormat> inputFormat() const override;
    AUAudioFrameCount framesPerCycle() const override { return kMaximumFramesPerCycle; }
    void start(RenderCallback callback) override;  // throws NSError
    void stop() override;
    bool isRunning() const override { return running_.load(std::memory_order_acquire); }

    AudioDeviceBackend backend() const { return backend_; }
    std::string outputDeviceName() const;
    // Frames per device period of the last opening.
    AUAudioFrameCount ioBufferFrames() const { return ioFrames_.load(); }
    // Late cycles of this engine since the last start.
    std::uint64_t xrunCount() const { return xruns_.load(); }
    // Xruns the backend reported since the last start, whoever caused them.
    std::uint64_t serverXrunCount() const { return serverXruns_.load(); }
    // The audio thread's scheduling policy (SCHED_*) and priority, -1 before its first callback.
    int audioThreadPolicy() const { return threadPolicy_.load(); }
    int audioThreadPriority() const { return threadPriority_.load(); }
    std::uint64_t callbacks() const { return callbacks_.load(); }

private:
    struct Choice;
    explicit RtAudioDevice(AudioDeviceBackend backend);
    // Opens the stream (not started); false with the reason when it does not open.
    bool openStream(std::string* why);
    void closeStream();
    void report(const Choice& choice);
    void logStart();
    void watch();
    void lost(std::uint64_t generation);
    bool deviceStillPresent() const;
    static int render(void* output, void* input, unsigned int frames, double streamTime, unsigned int status,
                      void* self);

    const AudioDeviceBackend backend_;
    mutable std::mutex mutex_;  // control side: stream, formats, watchdog
    std::unique_ptr<RtAudio> rt_;
    std::shared_ptr<AVAudioFormat> outputFormat_;
    std::shared_ptr<AVAudioFormat> inputFormat_;
    std::string outputName_;
    std::atomic<AUAudioFrameCount> ioFrames_{0};
    double sampleRate_ = 0;

    // Render side, set before the stream starts.
    RenderCallback callback_;
    AudioBufferListPtr outList_, inList_;
    UInt32 outChannels_ = 0, inChannels_ = 0;
    double sampleTime_ = 0;
    std::int64_t lastStartNs_ = 0;  // 0: no callback yet since the start
    std::int64_t lastPeriodNs_ = 0;
    bool lastLate_ = false;

    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> callbacks_{0};
    std::atomic<std::uint64_t> writeFailures_{0};  // writes the server refused since the start
    std::atomic<std::uint64_t> xruns_{0};
    std::atomic<std::uint64_t> serverXruns_{0};
    std::atomic<int> threadPolicy_{-1};
    std::atomic<int> threadPriority_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> formatChanged_{false};
    bool quit_ = false;
    std::thread watchdog_;
    std::condition_variable wake_;
};
