/*
 * Declares the fader's parameter tree, gives it starting values and supplies the kernel for a
 * given sample rate and channel count.
 */
#include "brindle/internals/BRFaderAudioUnit.hpp"

#include <cstdio>
#include <cstdlib>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRFader.hpp"
#include "brindle/kernels/BRFaderDSP.hpp"

BRFaderAudioUnit::BRFaderAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : BRAudioUnitBase(desc, options) {
    createKernel();
    using U = AudioUnitParameterUnit;
    const auto flags = AudioUnitParameterOptionsDefault;
    // Read once per unit: a later BRFader::setGainRange leaves the limits of this tree unchanged.
    const auto gains = BRFader::gainRange();
    std::vector<std::shared_ptr<AUParameterNode>> parameters = {
        AUParameterExt::parameterWithIdentifier("leftGain", "Left Gain", 0, gains, U::LinearGain, flags),
        AUParameterExt::parameterWithIdentifier("rightGain", "Right Gain", 1, gains, U::LinearGain, flags),
        AUParameterExt::parameterWithIdentifier("taper", "Taper", 2, 0.1f, 10, U::Generic, flags),
        AUParameterExt::parameterWithIdentifier("skew", "Skew", 3, 0, 1, U::Generic, flags),
        AUParameterExt::parameterWithIdentifier("offset", "Offset", 4, 0, 1.0e9f, U::Generic, flags),
        AUParameterExt::parameterWithIdentifier("flipStereo", "Flip Stereo", 5, 0, 1, U::Boolean, flags),
        AUParameterExt::parameterWithIdentifier("mixToMono", "Mix To Mono", 6, 0, 1, U::Boolean, flags),
    };
    setParameterTree(AUParameterTreeExt::treeWithChildren(parameters));
    // Indexed by parameter address, so the order must match the addresses 0 to 6 given above:
    // unity gains, taper 1, the rest 0.
    const AUValue initial[] = {1, 1, 1, 0, 0, 0, 0};
    for (AUParameterAddress a = 0; a < 7; ++a) parameterTree()->parameterWithAddress(a)->setValue(initial[a]);
}

BRDSPBase* BRFaderAudioUnit::initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) {
    // The channel count is unsigned, so a negative number passed by a caller arrives as a huge
    // one. The cast turns it back, for example 0xFFFFFFFF into -1, and it takes the same exit as a
    // kernel that could not be created.
    BRDSPBase* dsp = static_cast<std::int32_t>(channelCount) < 0
                         ? nullptr
                         : createFaderDSP(static_cast<int>(channelCount), sampleRate);
    if (!dsp) {
        std::fprintf(stderr, "BRFaderAudioUnit: no fader kernel for %u channels\n", channelCount);
        std::abort();
    }
    return dsp;
}
