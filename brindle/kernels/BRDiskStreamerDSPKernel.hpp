#pragma once
// The disk streamer's kernel: one WAV file read through the kit's streaming reader (whose own
// thread reads the disk), played with the table player's model: start and end points in frames,
// temporary points for one pass, a signed rate, a loop region entered after the first pass.
//
// Threads: a new file is opened on the caller's thread and its reader handed to the render thread
// at the start of a cycle; the reader it replaces is freed on the caller's thread at the next
// load (or when rendering stops, or with the kernel). Start, `rewind` and `seekTo` asked for while
// the unit renders reach the render thread in order through a fixed queue (with stop) and act at
// the start of its next cycle; otherwise at once. The completion handler and loop callback run on the render
// thread; the load completion on the thread that loads.
//
// Sound behaviour beyond the callers' limits: a file that cannot be opened as WAV, or that has no
// channels, is refused and changes nothing; without a file the kernel writes silence; a file
// loaded before render resources are allocated stays loaded; seeks are held inside the file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "brindle/internals/ParameterRamper.hpp"
#include "brindle/kernels/BROutputBuffered.hpp"
#include "brindle/kernels/BRPlayingModel.hpp"
#include "brindle/kernels/BRSoundpipeKernel.hpp"
#include "platform/audiotoolbox/MPSCQueue.hpp"

struct sp_wavin;

class BRDiskStreamerDSPKernel : public BRSoundpipeKernel, public BROutputBuffered {
public:
    enum Address : AUParameterAddress { volumeAddress = 4 };
    static constexpr float volumeLimit = 10.0f;

    BRDiskStreamerDSPKernel();
    ~BRDiskStreamerDSPKernel() override;
    BRDiskStreamerDSPKernel(const BRDiskStreamerDSPKernel&) = delete;
    BRDiskStreamerDSPKernel& operator=(const BRDiskStreamerDSPKernel&) = delete;

    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override;
    void init(std::int32_t channelCount, double sampleRate) override;

    // Set by the unit while its render resources are allocated; clearing it takes up on the
    // caller's thread what the render thread has not.
    void setRendering(bool rendering);

    void setStartPoint(float frames) { model_.setStartPoint(frames); }
    void setEndPoint(float frames) { model_.setEndPoint(frames); }
    void setLoopStartPoint(float frames) { model_.setLoopStartPoint(frames); }
    void setLoopEndPoint(float frames) { model_.setLoopEndPoint(frames); }
    void setTempStartPoint(float frames) { model_.setTempStartPoint(frames); }
    void setTempEndPoint(float frames) { model_.setTempEndPoint(frames); }
    void setLoop(bool loop) { model_.setLoop(loop); }
    // Not ramped, not limited.
    void setRate(double rate) { rate_.store(rate, relaxed); }
    double rate() const { return rate_.load(relaxed); }
    // Limited to 0…10; the ramp jumps to it.
    void setVolume(float volume);
    float volume() const { return volume_.load(relaxed); }
    void setCompletionHandler(std::function<void()> handler) { completionHandler_.set(std::move(handler)); }
    void setLoopCallback(std::function<void()> callback) { loopCallback_.set(std::move(callback)); }
    void setLoadCompletionHandler(std::function<void()> handler) { loadCompletionHandler_ = std::move(handler); }

    // Opens the file for streaming; false (and nothing changed) when it is refused.
    bool loadFile(const char* path);

    void start();
    void stop();
    bool isPlaying() const;
    bool isSetUp() const { return isSetUp_.load(relaxed); }
    void setSetUp() { isSetUp_.store(true, relaxed); }
    void resetRampers() { volumeRamper.reset(); }
    // Back to the current start point.
    void rewind();
    void seekTo(double frames);

    double position() const { return model_.position(rate_.load(relaxed)); }
    double playhead() const { return model_.playhead(); }
    std::uint64_t frameCount() const { return frameCount_.load(relaxed); }
    float sourceSampleRate() const { return sourceSampleRate_.load(relaxed); }
    // Of the file loaded last: reads that found their block not yet read, and blocks read.
    std::uint64_t misses() const;
    bool readerSettled() const;
    std::uint64_t blocksRead() const;
    // Commands lost to a full queue.
    std::uint64_t droppedCommands() const { return commands_.droppedCount(); }

    ParameterRamper volumeRamper{1.0f};

private:
    static constexpr auto relaxed = std::memory_order_relaxed;

    struct Stream {
        sp_wavin* reader = nullptr;
        double sampleRate = 0;
        std::uint32_t channels = 0;
        std::uint64_t frames = 0;
        ~Stream();
    };
    struct Command {
        enum Kind : std::uint8_t { start, stop, seek, rewind } kind = start;
        double frames = 0;
        std::uint32_t serial = 0;  // of a start or stop posted while rendering
    };

    void post(Command command);
    void apply(const Command& command);
    // On the render thread at the start of a cycle, or on the caller's while nothing renders.
    void takeUp();
    void freeRetired();
    static double heldInside(const Stream* file, double frames);
    void seekReader(const Stream* file, double frames);

    BRPlayingModel model_;
    std::atomic<float> volume_{1};
    std::atomic<float> sourceSampleRate_{0};
    std::atomic<double> outputSampleRate_{0};
    std::atomic<bool> isSetUp_{false};
    std::atomic<bool> rendering_{false};
    BRPlayingModel::Callback completionHandler_, loopCallback_;
    std::function<void()> loadCompletionHandler_;
    std::atomic<std::uint64_t> frameCount_{2};
    std::atomic<double> rate_{1};

    std::mutex control_;  // the callers' side; never taken on the render thread
    Stream* live_ = nullptr;                 // the render thread's
    std::atomic<Stream*> pending_{nullptr};  // handed over at the next cycle
    Stream* newest_ = nullptr;               // the callers' view of the last accepted file
    MPSCQueue<Stream*> retired_{4};
    MPSCQueue<Command> commands_{64};
    BRPlayingModel::Handoff volumeHandoff_;
    std::int64_t loopFrameTold_ = -1;
    std::atomic<std::uint32_t> askedSerial_{0}, appliedSerial_{0};
    std::atomic<bool> askedPlaying_{false};
};
