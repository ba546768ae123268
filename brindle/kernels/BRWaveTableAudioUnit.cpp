/*
 * Builds the parameter tree and ties its rate and volume to the kernel's rampers in both
 * directions. Changes made through the tree are limited before they reach a ramper, while the
 * unit's own rate setter passes its value on as given.
 */
#include "brindle/kernels/BRWaveTableAudioUnit.hpp"

#include <algorithm>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
using K = BRWaveTableDSPKernel;
}  // namespace

BRWaveTableAudioUnit::BRWaveTableAudioUnit(const AudioComponentDescription& desc,
                                           AudioComponentInstantiationOptions options)
    : BRPlayerUnit(desc, options) {
    // Called from a constructor, so this class's own version runs even if a subclass overrides it.
    createParameters();
}

void BRWaveTableAudioUnit::createParameters() {
    // Comes first, as the code below writes to the kernel's rampers.
    createKernelAndBus();

    using U = AudioUnitParameterUnit;
    const auto make = [](const char* id, const char* name, AUParameterAddress address, AUValue min, AUValue max,
                         AUValue initial) {
        auto p = AUParameterExt::parameterWithIdentifier(id, name, address, min, max, U::Generic);
        p->setValue(initial);
        return p;
    };
    auto rate = make("rate", "rate. A value of 1 is normal, 2 is double speed, 0.5 is halfspeed, etc.", K::rateAddress,
                     -K::rateLimit, K::rateLimit, 1);
    auto volume = make("volume", "volume", K::volumeAddress, 0, K::volumeLimit, 1);
    // The initial values were set before the tree had an observer, so they are handed to the
    // rampers here by hand.
    kernel_.rateRamper.setUIValue(std::clamp(rate->value(), -K::rateLimit, K::rateLimit));
    kernel_.volumeRamper.setUIValue(std::clamp(volume->value(), 0.0f, K::volumeLimit));

    auto tree = AUParameterTreeExt::treeWithChildren({
        make("startPoint", "startPoint", 0, 0, 1, 0),
        make("endPoint", "endPoint", 1, 0, 1, 1),
        make("loopStartPoint", "loopStartPoint", 2, 0, 1, 0),
        make("loopEndPoint", "loopEndPoint", 3, 0, 1, 1),
        rate,
        volume,
    });
    // The points are set through the unit's own setters; only rate and volume act.
    tree->setImplementorValueObserver([this](AUParameter* p, AUValue value) {
        if (p->address() == K::rateAddress) kernel_.rateRamper.setUIValue(std::clamp(value, -K::rateLimit, K::rateLimit));
        if (p->address() == K::volumeAddress) kernel_.volumeRamper.setUIValue(std::clamp(value, 0.0f, K::volumeLimit));
    });
    // Reads come from the rampers' target values; the four point addresses answer 0.
    tree->setImplementorValueProvider([this](AUParameter* p) -> AUValue {
        if (p->address() == K::rateAddress) return kernel_.rateRamper.getUIValue();
        if (p->address() == K::volumeAddress) return kernel_.volumeRamper.getUIValue();
        return 0;
    });
    setParameterTree(tree);
}

void BRWaveTableAudioUnit::setRate(double rate) {
    // Kept separately because the kernel overwrites its own rate with the ramp's value on each
    // rendered frame.
    rate_ = rate;
    kernel_.setRate(rate);
}
