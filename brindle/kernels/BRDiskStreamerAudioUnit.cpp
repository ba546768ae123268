/*
 * Builds the streamer's parameter tree around its kernel and connects the volume parameter to the
 * kernel's ramper in both directions. The kernel has to exist before the tree, since the initial
 * volume and both callbacks go to it.
 */
#include "brindle/kernels/BRDiskStreamerAudioUnit.hpp"

#include <algorithm>
#include <limits>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
using K = BRDiskStreamerDSPKernel;
}  // namespace

BRDiskStreamerAudioUnit::BRDiskStreamerAudioUnit(const AudioComponentDescription& desc,
                                                 AudioComponentInstantiationOptions options)
    : BRPlayerUnit(desc, options) {
    createParameters();
}

void BRDiskStreamerAudioUnit::createParameters() {
    createKernelAndBus();

    const auto make = [](const char* id, AUParameterAddress address, AUValue max, AUValue initial) {
        auto p = AUParameterExt::parameterWithIdentifier(id, id, address, 0, max, AudioUnitParameterUnit::Generic);
        p->setValue(initial);
        return p;
    };
    auto volume = make("volume", K::volumeAddress, K::volumeLimit, 1);
    // The observer is not installed yet, so the starting volume is handed to the ramper directly.
    kernel_.volumeRamper.setUIValue(std::clamp(volume->value(), 0.0f, K::volumeLimit));

    auto tree = AUParameterTreeExt::treeWithChildren({
        make("startPoint", 0, 1, 0),
        make("endPoint", 1, 1, 1),
        make("loopStartPoint", 2, 1, 0),
        make("loopEndPoint", 3, 1, 1),
        volume,
    });
    // The points are set through the unit's own setters; only the volume acts.
    tree->setImplementorValueObserver([this](AUParameter* p, AUValue value) {
        if (p->address() == K::volumeAddress) kernel_.volumeRamper.setUIValue(std::clamp(value, 0.0f, K::volumeLimit));
    });
    tree->setImplementorValueProvider([this](AUParameter* p) -> AUValue {
        // The four point parameters read back as 0 here, whatever was set through the unit's
        // setters.
        return p->address() == K::volumeAddress ? kernel_.volumeRamper.getUIValue() : 0;
    });
    setParameterTree(tree);
}

std::int32_t BRDiskStreamerAudioUnit::size() const {
    // Capped rather than wrapped: 3000000000 frames are reported as 2147483647.
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(kernel_.frameCount(), std::numeric_limits<std::int32_t>::max()));
}

