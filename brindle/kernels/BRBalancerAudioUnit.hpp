#pragma once
// The balancer's mixer unit: input bus 0 is the signal, input bus 1 the comparator. While started
// the signal is rendered with its level matched to the comparator's (one balance module per
// channel); while stopped the signal passes unchanged. A missing comparator counts as silence.
// Allocation refuses a signal bus whose channel count differs from the output's, or a comparator
// with fewer channels, with -10875.
#include <atomic>
#include <memory>
#include <vector>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"

struct sp_bal;
struct sp_data;

class BRBalancerAudioUnit : public BRAudioUnit {
public:
    explicit BRBalancerAudioUnit(const AudioComponentDescription& componentDescription,
                                 AudioComponentInstantiationOptions options = 0);
    ~BRBalancerAudioUnit() override;

    void start() override { started_.store(true, std::memory_order_relaxed); }
    void stop() override { started_.store(false, std::memory_order_relaxed); }
    bool isPlaying() const override { return started_.load(std::memory_order_relaxed); }
    bool isSetUp() const override { return renderResourcesAllocated(); }

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

private:
    AUAudioUnitStatus render(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount, AudioBufferList* out,
                             const AURenderPullInputBlock& pull);
    void releaseModules();

    BufferedBus signal_, comparator_;
    std::atomic<bool> started_{true};
    sp_data* sp_ = nullptr;
    std::vector<sp_bal*> balances_;
};
