#pragma once
// The wave-table player's kernel: two sample tables (left, right) read by two table readers in
// point-number mode, played between a start and an end point (or temporary points for one pass),
// forwards or backwards at a signed rate, with a loop region entered once the end has been passed.
//
// Threads: setters run on the caller's thread and store single atomic values. A start, and an
// immediate rate or volume, asked for while the unit renders are handed to the render thread,
// which applies them before its next frame; otherwise they take effect at once. The completion
// handler and loop callback run on the render thread; a new one replaces the old without freeing
// it while a render may still be calling it. Loading writes the tables from the caller's thread.
//
// Sound behaviour beyond the callers' limits: a load copies at most the tables' frames and only
// mono or stereo data; points outside the tables read the nearest table end; a note-on of
// velocity 0 is a note-off; the position of an empty span is 0.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "brindle/internals/ParameterRamper.hpp"
#include "brindle/kernels/BROutputBuffered.hpp"
#include "brindle/kernels/BRPlayingModel.hpp"
#include "brindle/kernels/BRSoundpipeKernel.hpp"

struct sp_ftbl;
struct sp_tabread;

class BRWaveTableDSPKernel : public BRSoundpipeKernel, public BROutputBuffered {
public:
    enum Address : AUParameterAddress { rateAddress = 4, volumeAddress = 5 };
    static constexpr float rateLimit = 10.0f;
    static constexpr float volumeLimit = 10.0f;

    BRWaveTableDSPKernel();
    ~BRWaveTableDSPKernel() override;

    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override;
    void handleMIDIEvent(const AUMIDIEvent& event) override;
    void init(std::int32_t channelCount, double sampleRate) override;

    // Set by the unit while its render resources are allocated.
    void setRendering(bool rendering) { rendering_.store(rendering); }

    void setStartPoint(float frames) { model_.setStartPoint(frames); }
    void setEndPoint(float frames) { model_.setEndPoint(frames); }
    void setLoopStartPoint(float frames) { model_.setLoopStartPoint(frames); }
    void setLoopEndPoint(float frames) { model_.setLoopEndPoint(frames); }
    void setTempStartPoint(float frames) { model_.setTempStartPoint(frames); }
    void setTempEndPoint(float frames) { model_.setTempEndPoint(frames); }
    void setLoop(bool loop) { model_.setLoop(loop); }
    // Unclamped; the ramp jumps to it.
    void setRate(double rate);
    // Clamped to 0…10; the ramp jumps to it.
    void setVolume(float volume);
    void setCompletionHandler(std::function<void()> handler) { completionHandler_.set(std::move(handler)); }
    void setLoopCallback(std::function<void()> callback) { loopCallback_.set(std::move(callback)); }
    void setLoadCompletionHandler(std::function<void()> handler) { loadCompletionHandler_ = std::move(handler); }

    // Makes both tables of size / 2 frames, once: a second call after tables of more than 2
    // frames were made does nothing.
    void setupAudioFileTable(std::uint32_t size);
    // Planar samples: all of the first channel, then all of the second.
    void loadAudioData(const float* data, std::uint32_t size, float sampleRate, std::uint32_t numChannels);

    void start();
    void stop();
    bool isPlaying() const { return model_.started(); }
    bool isSetUp() const { return isSetUp_.load(relaxed); }
    void setSetUp() { isSetUp_.store(true, relaxed); }
    void resetRampers() {
        rateRamper.reset();
        volumeRamper.reset();
    }
    // Destroys the readers and tables; while rendering they live on, silent, until the kernel goes.
    void destroy();

    // Progress through the current span, 0 at its start and 1 at its end, in either direction.
    double position() const;
    std::uint32_t tableSize() const { return tableSize_.load(relaxed); }
    std::uint32_t frameCount() const { return frameCount_.load(relaxed); }
    double playhead() const { return model_.playhead(); }
    float volume() const { return volume_.load(relaxed); }
    double rate() const { return rate_.load(relaxed); }
    float sourceSampleRate() const { return sourceSampleRate_.load(relaxed); }

    ParameterRamper rateRamper{1.0f};
    ParameterRamper volumeRamper{1.0f};

private:
    static constexpr auto relaxed = std::memory_order_relaxed;

    void startPlayback();
    void takeHandoffs();
    void releaseTables();

    sp_tabread* leftReader_ = nullptr;
    sp_tabread* rightReader_ = nullptr;
    std::atomic<sp_ftbl*> leftTable_{nullptr};
    std::atomic<sp_ftbl*> rightTable_{nullptr};
    std::vector<sp_ftbl*> retiredTables_;

    BRPlayingModel model_;
    std::atomic<float> volume_{1};
    std::atomic<float> sourceSampleRate_{0};
    std::atomic<double> outputSampleRate_{0};
    std::atomic<bool> isSetUp_{false};
    std::atomic<bool> rendering_{false};
    BRPlayingModel::Callback completionHandler_, loopCallback_;
    std::function<void()> loadCompletionHandler_;
    std::atomic<std::uint32_t> tableSize_{2};
    std::atomic<std::uint32_t> frameCount_{2};
    std::atomic<double> rate_{1};

    std::atomic<std::uint32_t> startRequests_{0};
    std::uint32_t startsSeen_ = 0;
    BRPlayingModel::Handoff rateHandoff_, volumeHandoff_;
};
