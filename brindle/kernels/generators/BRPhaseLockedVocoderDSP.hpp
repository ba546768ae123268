#pragma once
// Phase-locked vocoder kernel: plays an audio file held in memory at a position the node moves
// (in seconds), with amplitude and pitch ratio apart from it. `setUpTable` takes over the caller's
// buffer (allocated with new float[size]; the kernel frees it with delete[] once nothing plays
// it). `start()` initialises a fresh module on the latest table each time; `init` and `deinit`
// leave the kernel without an initialised module, and a render without one is silent.
// Parameters (ramps start at 0 with no duration, so until the node sets them the module gets 0):
// 0 position 0…1000 s (0), 1 amplitude 0…1 (1), 2 pitchRatio 0…1000 (1); 3 rampDuration. It
// writes the first two output buffers, or the one a mono list has.
//
// Threads: tables and modules are built on the caller's thread and handed to the render thread
// whole, at a render boundary; the ones replaced are freed on the caller's thread once no render
// holds them (at the next hand-over, `deinit` or destruction), never on the render thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "brindle/internals/BRSoundpipeDSPBase.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"
#include "platform/soundpipe/sp_mincer.hpp"

class BRPhaseLockedVocoderDSP : public BRRampedDSP<BRSoundpipeDSPBase> {
public:
    static constexpr BRKernelParameter kParameters[] = {{0, 1000, 0}, {0, 1, 1}, {0, 1000, 1}};
    static constexpr int kWindowSize = 2048;

    BRPhaseLockedVocoderDSP();
    ~BRPhaseLockedVocoderDSP() override;

    void setUpTable(float* table, std::uint32_t size) override;
    void init(std::int32_t channels, double rate) override;
    void deinit() override;
    void start() override;
    void process(std::uint32_t frames, std::uint32_t offset) override;

    std::uint32_t tableSize() const { return tableSize_.load(std::memory_order_relaxed); }
    // True while a module initialised by `start()` is playing.
    bool hasModule() const;

private:
    struct Table;
    struct Voice;
    void publish(std::unique_ptr<Voice> next);

    std::mutex control_;  // one caller at a time hands over
    std::shared_ptr<Table> table_;
    std::atomic<std::uint32_t> tableSize_{4096};
    std::atomic<Voice*> voice_{nullptr};
    std::atomic<bool> rendering_{false};
    std::vector<std::unique_ptr<Voice>> retired_;
};

extern "C" BRDSPBase* createPhaseLockedVocoderDSP(int channelCount, double sampleRate);
