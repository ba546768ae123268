#include "brindle/kernels/delays/BRStereoDelayDSP.hpp"

#include <algorithm>

#include "brindle/kernels/BRKernelChannels.hpp"
#include "brindle/kernels/BRKernelFactory.hpp"

void BRStereoDelayDSP::init(std::int32_t channels, double rate) {
    BRDSPBase::init(channels, rate);
    delay.init(rate, kMaximumTime * 1000.0);
    delayTime = std::numeric_limits<float>::quiet_NaN();
}

void BRStereoDelayDSP::setParameter(AUParameterAddress address, float value, bool immediate) {
    // The mode reaches the delay at the next chunk the render thread takes.
    if (address == kPingPongAddress) {
        pingPong.store(value > 0.5f, std::memory_order_relaxed);
        return;
    }
    BRRampedDSP::setParameter(address, value, immediate);
}

float BRStereoDelayDSP::getParameter(AUParameterAddress address) {
    if (address == kPingPongAddress) return pingPong.load(std::memory_order_relaxed) ? 1.0f : 0.0f;
    return BRRampedDSP::getParameter(address);
}

void BRStereoDelayDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const std::uint32_t channels = BRRenderChannels(*this);
    if (!isStarted.load(std::memory_order_relaxed) || channels == 0) {
        parameters.advanceAcross(now, frames, offset);
        BRCopyThrough(*this, frames, offset, channels);
        return;
    }
    float scratch[8];  // a mono stream's right output; a run never passes an 8-frame step
    parameters.renderInSteps(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        delay.setPingPongMode(pingPong.load(std::memory_order_relaxed));
        // The time is set afresh at each step, where a ramp moves it, and when it changed. A run that
        // a host's cycle starts between steps goes on from the read position stepped so far: set
        // afresh there it could round apart, and the echoes would depend on the host's split.
        const float time = parameters.value(0);
        if (((now + begin) & 7) == 0 || time != delayTime) {
            delay.setDelayMs(static_cast<double>(time) * 1000.0);
            delayTime = time;
        }
        delay.setFeedback(parameters.value(1));
        delay.setDryWetMix(parameters.value(2));
        const float* left = BRInputChannel(*this, 0) + begin;
        const float* in[2] = {left, channels > 1 ? BRInputChannel(*this, 1) + begin : left};
        float* out[2] = {BROutputChannel(*this, 0) + begin, channels > 1 ? BROutputChannel(*this, 1) + begin : scratch};
        delay.render(static_cast<int>(end - begin), in, out);
    });
    BRCopyThrough(*this, frames, offset, channels, 2);
}

BRDSPBase* createStereoDelayDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRStereoDelayDSP>(channelCount, sampleRate);
}
