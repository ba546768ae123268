/*
 * Turns the backend setting into an ordered list of RtAudio backends, opens the first that works
 * and otherwise hands out a null device. makeDevice drives this: candidates gives the order,
 * RtAudioDevice::open is tried on each entry, and makeNullDevice ends the path when none opened.
 * The default factory goes through makeDevice, which reads the environment again on each call.
 */
#include "platform/device/AudioDeviceSelector.hpp"

#include <cstdlib>
#include <stdexcept>

#include "platform/avfoundation/AVAudioNullDevice.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/device/RtAudioDevice.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
const os_log_t& deviceLog() {
    static const os_log_t& log = os_log_create_lasting("platform.device", "device");
    return log;
}
// makeDevice takes a list of exactly one entry as a forced backend, so this list has to stay
// longer than that.
constexpr AudioDeviceBackend kAutomatic[] = {AudioDeviceBackend::jack, AudioDeviceBackend::pulse,
                                             AudioDeviceBackend::alsa};
}  // namespace

AVAudioIODevice::Factory& AVAudioIODevice::factory() {
    static Factory f = [] { return AudioDeviceSelector::makeDevice(); };
    return f;
}

// Matching is exact and case-sensitive: "pulse" gives one entry, "Pulse" throws. "null" gives an
// empty list, so the caller has no backend to try.
std::vector<AudioDeviceBackend> AudioDeviceSelector::candidates(const char* setting) {
    const std::string text = setting ? setting : "";
    if (text.empty() || text == "auto") return {std::begin(kAutomatic), std::end(kAutomatic)};
    for (auto b : {AudioDeviceBackend::jack, AudioDeviceBackend::alsa, AudioDeviceBackend::pulse})
        if (text == name(b)) return {b};
    if (text == "null") return {};
    throw std::invalid_argument("BRINDLE_AUDIO_BACKEND=\"" + text + "\" is not one of jack, alsa, pulse, null, auto");
}

std::string AudioDeviceSelector::name(AudioDeviceBackend backend) {
    switch (backend) {
        case AudioDeviceBackend::jack: return "jack";
        case AudioDeviceBackend::alsa: return "alsa";
        case AudioDeviceBackend::pulse: return "pulse";
        case AudioDeviceBackend::null: break;
    }
    return "null";
}

// Rounds to the nearest frame: 0.005 s at 48000 Hz is 240.5 with the added half, cut to 240. At
// 44100 Hz, 0.2 s comes to 8820.5 and is held to kMaximumFramesPerCycle.
AUAudioFrameCount AudioDeviceSelector::requestedFrames(double sampleRate) {
    const double duration = AVAudioSession::sharedInstance()->preferredIOBufferDuration();
    // The negated comparisons also send NaN to the default.
    if (!(duration > 0) || !(sampleRate > 0)) return 512;
    const double frames = duration * sampleRate + 0.5;
    // The limits are applied while the value is still a double, because converting one that does
    // not fit the integer type is undefined.
    if (frames < 16) return 16;
    if (frames > RtAudioDevice::kMaximumFramesPerCycle) return RtAudioDevice::kMaximumFramesPerCycle;
    return static_cast<AUAudioFrameCount>(frames);
}

std::shared_ptr<AVAudioIODevice> AudioDeviceSelector::makeNullDevice() {
    const double preferred = AVAudioSession::sharedInstance()->preferredSampleRate();
    const double rate = preferred > 0 ? preferred : 44100;
    return std::make_shared<AVAudioNullDevice>(rate, 2, requestedFrames(rate));
}

std::shared_ptr<AVAudioIODevice> AudioDeviceSelector::makeDevice() {
    const char* setting = std::getenv("BRINDLE_AUDIO_BACKEND");
    std::vector<AudioDeviceBackend> order;
    try {
        order = candidates(setting);
    } catch (const std::invalid_argument& e) {
        os_log_with_type(deviceLog(), OSLogType::error, std::string(e.what()) + "; choosing automatically");
        order = candidates(nullptr);
    }
    // False for "null" as well: its empty list skips the loop and reaches the null device without
    // an error line.
    const bool forced = order.size() == 1;
    std::string reasons;  // why each one did not open
    for (auto backend : order) {
        std::string why;
        if (auto device = RtAudioDevice::open(backend, &why)) return device;
        reasons += (reasons.empty() ? "" : "; ") + name(backend) + ": " + why;
    }
    // A machine without sound hardware is normal (servers, CI); only a forced backend is reported.
    if (forced)
        os_log_with_type(deviceLog(), OSLogType::error,
                         "the " + name(order.front()) + " audio backend did not open (" + reasons +
                             "); rendering on the null device");
    return makeNullDevice();
}

// Goes by the object's dynamic type, so a device that is not an RtAudioDevice counts as null.
AudioDeviceBackend AudioDeviceSelector::backendOf(const AVAudioIODevice& device) {
    if (auto* rt = dynamic_cast<const RtAudioDevice*>(&device)) return rt->backend();
    return AudioDeviceBackend::null;
}
