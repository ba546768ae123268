#pragma once
// The unit that plays an operation program as a sound source ("cstg"): an older unit holding the
// generator program kernel and a buffered output bus of at most two channels. Silent until
// started. `setSporth` recompiles at once, the new program taking over at the next segment; render
// resources compile the stored text again. No automatable parameters: the tree is empty.
#include <cstdint>
#include <memory>
#include <vector>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "brindle/operations/BROperationGeneratorDSPKernel.hpp"

class BROperationGeneratorAudioUnit : public BRAudioUnit {
public:
    explicit BROperationGeneratorAudioUnit(const AudioComponentDescription& componentDescription,
                                           AudioComponentInstantiationOptions options = 0);

    void createParameters() override;
    void setSporth(const std::string& text) { kernel_.setSporth(text); }
    std::vector<float> parameters() const;
    void setParameters(const std::vector<double>& values) { kernel_.setParameters(values); }
    void trigger(std::int32_t index) { kernel_.trigger(index); }
    void addCustomUgen(std::shared_ptr<BRCustomUgen> ugen) { kernel_.addCustomUgen(std::move(ugen)); }

    void start() override { kernel_.started.store(true, std::memory_order_relaxed); }
    void stop() override { kernel_.started.store(false, std::memory_order_relaxed); }
    bool isPlaying() const override { return kernel_.started.load(std::memory_order_relaxed); }

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    BROperationGeneratorDSPKernel& kernel() { return kernel_; }

private:
    BROperationGeneratorDSPKernel kernel_;
    BufferedBus outputBusBuffer_;
};
