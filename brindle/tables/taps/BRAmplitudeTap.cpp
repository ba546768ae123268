/*
 * Runs a platform tap that turns delivered buffers into two RMS levels, held in atomics because
 * the tap's block writes them while other threads read. Starting clears the bus, then installs a
 * block that feeds the analysis. Changing bus or input while started goes through removal, zeroing
 * and a fresh start; while stopped, the new value is just stored.
 */
#include "brindle/tables/taps/BRAmplitudeTap.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/accelerate/vDSP.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSException.hpp"

namespace {
// Null covers no input, no platform node and a node without an engine, so callers need one check.
std::shared_ptr<AVAudioNode> attachedNode(const std::shared_ptr<BRNode>& input) {
    auto node = input ? input->avAudioUnitOrNode() : nullptr;
    return node && node->engine() ? node : nullptr;
}
}  // namespace

std::shared_ptr<BRAmplitudeTap> BRAmplitudeTap::create(std::shared_ptr<BRNode> input, std::uint32_t bufferSize) {
    std::shared_ptr<BRAmplitudeTap> tap(new BRAmplitudeTap(bufferSize));
    tap->setInput(std::move(input));
    return tap;
}

void BRAmplitudeTap::zero() {
    amp_[0].store(0.0f, std::memory_order_relaxed);
    amp_[1].store(0.0f, std::memory_order_relaxed);
}

void BRAmplitudeTap::setBus(std::int64_t bus) {
    if (!isStarted_) {
        bus_ = bus;
        return;
    }
    // Removed from the bus it is on before the new bus is stored, so the tap moves.
    removeTap();
    bus_ = bus;
    // start() returns at once while this flag is set, so it is cleared first.
    isStarted_ = false;
    zero();
    start();
}

void BRAmplitudeTap::setInput(std::shared_ptr<BRNode> input) {
    if (input == input_) return;
    if (!isStarted_) {
        input_ = std::move(input);
        return;
    }
    removeTap();
    isStarted_ = false;
    zero();
    input_ = std::move(input);
    start();
}

void BRAmplitudeTap::start() {
    if (!input_ || isStarted_) return;
    isStarted_ = true;
    // The platform refuses a second tap on a bus, so an existing one goes first.
    removeTap();
    auto node = attachedNode(input_);
    if (!node) {
        BRLog("The tapped node isn't attached to the engine");
        return;
    }
    auto self = shared_from_this();
    try {
        // Raised here so that a negative bus ends in the catch below instead of being cast.
        if (bus_ < 0) NSException::raise(NSInvalidArgumentException, "installTap: no such output bus");
        node->installTap(static_cast<AVAudioNodeBus>(bus_), bufferSize_, BRSettings::audioFormat(),
                         [self](const std::shared_ptr<AVAudioPCMBuffer>& buffer, const std::shared_ptr<AVAudioTime>&) {
                             if (buffer) self->analyse(*buffer);
                         });
    } catch (const NSException& e) {
        BRLog("The amplitude tap could not be installed on bus", bus_, ":", e.reason());
    }
}

void BRAmplitudeTap::stop() {
    removeTap();
    isStarted_ = false;
    zero();
}

void BRAmplitudeTap::removeTap() {
    auto node = attachedNode(input_);
    if (!node) {
        BRLog("The tapped node isn't attached to the engine");
        return;
    }
    if (bus_ >= 0) node->removeTap(static_cast<AVAudioNodeBus>(bus_));
}

void BRAmplitudeTap::dispose() {
    if (isStarted_) {
        removeTap();
        isStarted_ = false;
        zero();
    }
    // The flag is false by now, so this only drops the input and restarts nothing.
    setInput(nullptr);
}

void BRAmplitudeTap::analyse(const AVAudioPCMBuffer& buffer) {
    float* const* data = buffer.floatChannelData();
    if (!data) return;
    const AVAudioFrameCount n = buffer.frameLength();
    // Four channels are cut to 2, the size of amp_. With one channel amp_[1] stays 0, so a left
    // level of 0.35355 gives an amplitude() of about 0.17678.
    const AVAudioChannelCount channels = std::min<AVAudioChannelCount>(buffer.format()->channelCount(), 2);
    for (AVAudioChannelCount i = 0; i < channels; ++i) {
        float level = 0.0f;
        vDSP_rmsqv(data[i], 1, &level, n);
        amp_[i].store(level, std::memory_order_relaxed);
    }
}
