#pragma once
// The unit that runs an operation program over its input ("cstm"): an older effect unit holding
// the effect program kernel, one buffered input bus of at most eight channels, input and output of
// one channel count (else -10875 at allocation). Processes from creation; stopped, it passes its
// input. The program text is compiled when render resources are allocated.
#include <memory>
#include <vector>

#include "brindle/kernels/BRBufferedKernelUnit.hpp"
#include "brindle/operations/BROperationEffectDSPKernel.hpp"

// The empty tree both program units publish: its observer does nothing and its provider answers 0.
std::shared_ptr<AUParameterTree> BREmptyOperationParameterTree();

class BROperationEffectAudioUnit : public BRBufferedKernelUnit<BROperationEffectDSPKernel> {
public:
    explicit BROperationEffectAudioUnit(const AudioComponentDescription& componentDescription,
                                        AudioComponentInstantiationOptions options = 0);

    void createParameters() override;
    void setSporth(const std::string& text) { kernel_.setSporth(text); }
    std::vector<float> parameters() const;
    void setParameters(const std::vector<double>& values) { kernel_.setParameters(values); }
    void addCustomUgen(std::shared_ptr<BRCustomUgen> ugen) { kernel_.addCustomUgen(std::move(ugen)); }
    bool isPlaying() const override { return kernel_.started.load(std::memory_order_relaxed); }

    void deallocateRenderResources() override;
};
