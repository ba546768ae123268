/*
 * Joins a polyphonic kernel to the audio unit's parameter tree and render block. Tree changes
 * reach the kernel through `setParameter`, while `setDirectValue` goes through `setImmediate` and
 * keeps its own copy in `direct_`. `createParameters` initialises the kernel with the default
 * format, and `allocateRenderResources` does so again with the bus's actual one.
 */
#include "brindle/kernels/synths/BRPolyphonicAudioUnit.hpp"

#include <algorithm>
#include <cstring>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
constexpr AUAudioChannelCount maximumChannels = 2;
}

void BRPolyphonicAudioUnit::createParameters() {
    setRampDuration(BRSettings::rampDuration());
    // The kit context exists from here on, so tables can be sent before render resources.
    kernelPtr->init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
    outputBusBuffer_.init(defaultFormat, maximumChannels);

    std::vector<std::shared_ptr<AUParameterNode>> children;
    for (const auto& row : kernelPtr->parameters()) {
        auto p = AUParameterTree::createParameter(row.identifier, row.name, row.address, row.treeMin, row.treeMax,
                                                  row.unit, std::nullopt, row.flags);
        // The tree's observer is not installed yet, so the kernel has to be given this value
        // separately.
        p->setValue(row.initial);
        kernelPtr->setParameter(row.address, p->value());
        // Later tree changes do not touch this copy, so `directValue` can differ from what the
        // tree reports.
        direct_[static_cast<std::size_t>(row.address)] = std::clamp(row.initial, row.setterMin, row.setterMax);
        // Copied before the move below empties `p`.
        parameters_[static_cast<std::size_t>(row.address)] = p;
        children.push_back(std::move(p));
    }
    auto tree = AUParameterTreeExt::treeWithChildren(std::move(children));
    // The closures hold a bare pointer and own nothing, so the kernel must outlive their use by
    // the tree.
    BRPolyphonicKernel* kernel = kernelPtr;
    tree->setImplementorValueObserver([kernel](AUParameter* p, AUValue v) { kernel->setParameter(p->address(), v); });
    tree->setImplementorValueProvider([kernel](AUParameter* p) { return kernel->getParameter(p->address()); });
    setParameterTree(tree);
}

namespace {
// The identifier matters because addresses are reused: 18 is `pulseWidth` in one kernel and
// `index` in another. A null identifier accepts whichever row is there.
bool names(const BRPolyParameter* row, const char* identifier) {
    return row && (!identifier || std::strcmp(row->identifier, identifier) == 0);
}
}  // namespace

void BRPolyphonicAudioUnit::setDirectValue(AUParameterAddress address, float value, const char* identifier) {
    const BRPolyParameter* row = kernelPtr->parameterAt(address);
    if (!names(row, identifier)) return;
    // An attack of 5 passes although the tree stops at 1; 120 is held at 99.
    const float held = std::clamp(value, row->setterMin, row->setterMax);
    direct_[static_cast<std::size_t>(address)] = held;
    kernelPtr->setImmediate(address, held);
}

// A mismatch gives 0, which a caller cannot tell from a stored 0.
float BRPolyphonicAudioUnit::directValue(AUParameterAddress address, const char* identifier) const {
    return names(kernelPtr->parameterAt(address), identifier) ? direct_[static_cast<std::size_t>(address)] : 0.0f;
}

std::shared_ptr<AUParameter> BRPolyphonicAudioUnit::auParameter(AUParameterAddress address) const {
    return address < BRPolyphonicKernel::kAddresses ? parameters_[static_cast<std::size_t>(address)]
                                                                      : nullptr;
}

void BRPolyphonicAudioUnit::resetKernel() {
    // While no render runs the reset is made at once; otherwise the render makes it.
    if (renderResourcesAllocated())
        kernelPtr->requestReset();
    else
        kernelPtr->reset();
}

void BRPolyphonicAudioUnit::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    outputBusBuffer_.allocateRenderResources(maximumFramesToRender());
    const auto& format = outputBus->format();
    // The bus format may differ from the default used earlier, so rate and channel count are set
    // anew before the reset.
    kernelPtr->init(static_cast<std::int32_t>(format->channelCount()), format->sampleRate());
    kernelPtr->reset();
}

void BRPolyphonicAudioUnit::deallocateRenderResources() {
    outputBusBuffer_.deallocateRenderResources();
    BRAudioUnit::deallocateRenderResources();
}

// The block captures `this` unowned, so the unit must outlive it.
AUInternalRenderBlock BRPolyphonicAudioUnit::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                  NSInteger, AudioBufferList* outputData, const AURenderEvent* events,
                  const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        // The list is prepared first because the kernel renders into the buffers it is handed
        // next.
        outputBusBuffer_.prepareOutputBufferList(outputData, frameCount, true);
        kernelPtr->setBuffer(outputData);
        kernelPtr->processWithEvents(timestamp, frameCount, events);
        return noErr;
    };
}
