/*
 * Applies two ramped gains to an audio stream in `process`, with the channels optionally swapped
 * or folded to one signal. `setParameter` leaves targets in the two rampers and plain switches in
 * atomics, and the next `process` call picks them up, so a change made during a call to a switch
 * waits for the following one. Both rampers receive the same taper, skew and offset, which is why
 * `getParameter` can answer for the pair from the left one. Both buffer lists must be set before
 * `process` runs, since it reads their channel counts at once.
 */
#include "brindle/kernels/BRFaderDSP.hpp"

#include <cstring>

#include "platform/foundation/NumberText.hpp"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
}

BRFaderDSP::BRFaderDSP() = default;

// The dezipper length is kept per gain and stays until that gain is set again, so an immediate
// change leaves 0 in force for later calls too. An address outside the enum matches no case and
// changes nothing.
void BRFaderDSP::setParameter(AUParameterAddress address, float value, bool immediate) {
    const std::uint32_t dezipper = immediate ? 0 : kDezipperSamples;
    switch (static_cast<BRFaderParameter>(address)) {
        case BRFaderParameter::leftGain:
            leftDezipper.store(dezipper, relaxed);
            leftGainRamper.setUIValue(value);
            break;
        case BRFaderParameter::rightGain:
            rightDezipper.store(dezipper, relaxed);
            rightGainRamper.setUIValue(value);
            break;
        case BRFaderParameter::taper:
            leftGainRamper.setTaper(value);
            rightGainRamper.setTaper(value);
            break;
        case BRFaderParameter::skew:
            leftGainRamper.setSkew(value);
            rightGainRamper.setSkew(value);
            break;
        case BRFaderParameter::offset:
            // Converting a negative or too large float to an unsigned integer is undefined in C++,
            // so the value goes through a helper instead of a cast.
            leftGainRamper.setOffset(saturatingUInt32(value));
            rightGainRamper.setOffset(saturatingUInt32(value));
            break;
        case BRFaderParameter::flipStereo:
            // A switch keeps only on or off: 0.5 is stored as on and reads back as 1, and a NaN
            // compares false and so means off.
            flipStereo.store(value > 0, relaxed);
            break;
        case BRFaderParameter::mixToMono:
            mixToMono.store(value > 0, relaxed);
            break;
    }
}

float BRFaderDSP::getParameter(AUParameterAddress address) {
    switch (static_cast<BRFaderParameter>(address)) {
        case BRFaderParameter::leftGain: return leftGainRamper.getUIValue();
        case BRFaderParameter::rightGain: return rightGainRamper.getUIValue();
        case BRFaderParameter::taper: return leftGainRamper.getTaper();
        case BRFaderParameter::skew: return leftGainRamper.getSkew();
        case BRFaderParameter::offset: return static_cast<float>(leftGainRamper.getOffset());
        case BRFaderParameter::flipStereo: return flipStereo.load(relaxed) ? 1.0f : 0.0f;
        case BRFaderParameter::mixToMono: return mixToMono.load(relaxed) ? 1.0f : 0.0f;
    }
    return 0.0f;
}

// Only the gains can ramp. Any other address takes the value at once and the duration is ignored.
void BRFaderDSP::startRamp(AUParameterAddress address, float value, std::uint32_t duration) {
    if (address == static_cast<AUParameterAddress>(BRFaderParameter::leftGain)) {
        leftGainRamper.startRamp(value, duration);
    } else if (address == static_cast<AUParameterAddress>(BRFaderParameter::rightGain)) {
        rightGainRamper.startRamp(value, duration);
    } else {
        setParameter(address, value, true);
    }
}

void BRFaderDSP::reset() {
    leftGainRamper.init();
    rightGainRamper.init();
}

void BRFaderDSP::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    const std::uint32_t channels = std::min<std::uint32_t>(
        {static_cast<std::uint32_t>(channelCount), inBufferListPtr->mNumberBuffers, outBufferListPtr->mNumberBuffers});
    if (channels == 0) return;
    auto in = [&](std::uint32_t c) { return AudioBufferListChannel(inBufferListPtr, c) + bufferOffset; };
    auto out = [&](std::uint32_t c) { return AudioBufferListChannel(outBufferListPtr, c) + bufferOffset; };
    auto copy = [&](std::uint32_t c) {
        // In-place rendering hands over the same buffer twice, and then there is nothing to copy.
        if (in(c) != out(c)) std::memmove(out(c), in(c), frameCount * sizeof(float));
    };

    if (!isStarted.load(relaxed)) {
        for (std::uint32_t c = 0; c < channels; ++c) copy(c);
        return;
    }
    leftGainRamper.dezipperCheck(leftDezipper.load(relaxed));
    rightGainRamper.dezipperCheck(rightDezipper.load(relaxed));
    for (std::uint32_t c = 2; c < channels; ++c) copy(c);

    const float* inL = in(0);
    float* outL = out(0);
    if (channels == 1) {
        for (std::uint32_t i = 0; i < frameCount; ++i) {
            const float l = leftGainRamper.getAndStep();
            // The right gain is not heard here, but it is stepped so that both rampers advance by
            // the same number of frames.
            rightGainRamper.getAndStep();
            outL[i] = inL[i] * l;
        }
        return;
    }
    const float* inR = in(1);
    float* outR = out(1);
    const bool mono = mixToMono.load(relaxed);
    const bool flip = flipStereo.load(relaxed);
    if (!leftGainRamper.isRamping() && !rightGainRamper.isRamping()) {
        // Steady gains: a plain loop the compiler can vectorise.
        const float l = leftGainRamper.get(), r = rightGainRamper.get();
        if (mono) {
            for (std::uint32_t i = 0; i < frameCount; ++i) outL[i] = outR[i] = (inL[i] * l + inR[i] * r) * 0.5f;
        } else if (flip) {
            for (std::uint32_t i = 0; i < frameCount; ++i) {
                // The left input is saved first because `outL` may be the same buffer as `inL`.
                // Gains belong to the outputs here: with inputs 0.2 and 0.6 and gains 1 and 0.5
                // the result is 0.6 and 0.1.
                const float left = inL[i];
                outL[i] = inR[i] * l;
                outR[i] = left * r;
            }
        } else {
            for (std::uint32_t i = 0; i < frameCount; ++i) outL[i] = inL[i] * l;
            for (std::uint32_t i = 0; i < frameCount; ++i) outR[i] = inR[i] * r;
        }
        return;
    }
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        const float l = leftGainRamper.getAndStep(), r = rightGainRamper.getAndStep();
        const float left = inL[i], right = inR[i];
        if (mono) {
            // Mono wins over flip, and the gains apply to the inputs: 0.2 and 0.6 with gains 1 and
            // 0.5 give (0.2 + 0.3) × 0.5 = 0.25 on both sides.
            outL[i] = outR[i] = (left * l + right * r) * 0.5f;
        } else if (flip) {
            outL[i] = right * l;
            outR[i] = left * r;
        } else {
            outL[i] = left * l;
            outR[i] = right * r;
        }
    }
}

BRDSPBase* createFaderDSP(int channelCount, double sampleRate) {
    auto* dsp = new BRFaderDSP;
    dsp->init(channelCount, sampleRate);
    return dsp;
}
