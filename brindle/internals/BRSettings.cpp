/*
 * Holds the library's process-wide audio settings and applies them to the shared AVAudioSession.
 * Plain settings live in one set of atomics, and the audio format in an atomic shared pointer.
 * Session changes go through attempt, which turns a thrown NSError into a value: the single
 * setters log it and carry on, while setSession rethrows all but a haptics failure.
 * setBufferLength only stores its value, so a new length takes effect with the next setSession
 * that configures the session.
 */
#include "brindle/internals/BRSettings.hpp"

#include <algorithm>
#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRTry.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
// Each field is atomic by itself, so the accessors need no lock; two settings read one after the
// other may still come from different moments.
struct Stored {
    // The raw value is an exponent of two, not a sample count.
    std::atomic<int> bufferLength{BRSettings::BufferLength::samples1024};
    std::atomic<int> recordingBufferLength{BRSettings::BufferLength::samples1024};
    std::atomic<bool> fixTruncatedRecordings{false};
    // In seconds; at 44100 Hz this is just under 9 frames.
    std::atomic<double> rampDuration{0.0002};
    std::atomic<bool> enableLogging{true};
    std::atomic<bool> notificationsEnabled{false};
    std::atomic<bool> audioInputEnabled{false};
    std::atomic<bool> playbackWhileMuted{false};
    std::atomic<bool> mixWithOthers{true};
    std::atomic<bool> defaultToSpeaker{false};
    std::atomic<bool> useBluetooth{false};
    std::atomic<bool> allowAirPlay{false};
    std::atomic<std::uint64_t> bluetoothOptions{0};
    std::atomic<bool> enableEchoCancellation{false};
    std::atomic<bool> allowHaptics{false};
    std::atomic<bool> disableCategoryManagement{false};
    std::atomic<bool> disableDeactivationOnStop{false};
    std::atomic<bool> enableRouteChangeHandling{true};
    std::atomic<bool> enableCategoryChangeHandling{true};
};

Stored& stored() {
    // Built on the first call, so it is ready even when a static initializer elsewhere asks for a
    // setting.
    static Stored values;
    return values;
}

std::atomic<std::shared_ptr<AVAudioFormat>>& formatStore() {
    // The pointer held here is kept non-null: it starts from the default format, and
    // setAudioFormat replaces null with an empty one. sampleRate and channelCount dereference it
    // without a check on the strength of that.
    static std::atomic<std::shared_ptr<AVAudioFormat>> format{BRSettings::defaultAudioFormat()};
    return format;
}

std::shared_ptr<AVAudioFormat> standardOrEmpty(double sampleRate, AVAudioChannelCount channels) {
    auto format = AVAudioFormat::standard(sampleRate, channels);
    return format ? format : AVAudioFormat::empty();
}

// Runs one session call with platform exceptions trapped; the error when it failed.
std::optional<NSError> attempt(const std::function<void()>& call) {
    // Only NSError is turned into a return value; an exception of another type leaving BRTry
    // passes through to the caller.
    try {
        BRTry(call);
        return std::nullopt;
    } catch (const NSError& error) {
        return error;
    }
}

}  // namespace

std::optional<BRSettings::BufferLength> BRSettings::BufferLength::fromRaw(int raw) {
    if (raw < samples32 || raw > samples4096) return std::nullopt;
    return BufferLength(static_cast<Value>(raw));
}

// Raw 5 gives 32 samples and raw 10 gives 1024.
std::uint32_t BRSettings::BufferLength::samplesCount() const { return saturatingUInt32(std::pow(2.0, rawValue())); }

// Depends on the current format's rate, so one length gives different durations as the rate
// changes: 1024 samples last about 23.2 ms at 44100 Hz and 21.3 ms at 48000 Hz.
double BRSettings::BufferLength::duration() const { return samplesCount() / BRSettings::sampleRate(); }

std::optional<BRSettings::SessionCategory> BRSettings::SessionCategory::fromRaw(int raw) {
    if (raw < ambient || raw > multiRoute) return std::nullopt;
    return SessionCategory(raw);
}

const AVAudioSessionCategory& BRSettings::SessionCategory::avCategory() const {
    // Indexed by the raw value, so the order must follow the category numbers; number 5 shares
    // solo ambient with number 1.
    static const AVAudioSessionCategory* const table[] = {
        &AVAudioSessionCategoryAmbient,       &AVAudioSessionCategorySoloAmbient,
        &AVAudioSessionCategoryPlayback,      &AVAudioSessionCategoryRecord,
        &AVAudioSessionCategoryPlayAndRecord, &AVAudioSessionCategorySoloAmbient,
        &AVAudioSessionCategoryMultiRoute,
    };
    // Keeps the lookup inside the table; a number outside it falls back to solo ambient.
    if (raw_ < 0 || raw_ > multiRoute) return AVAudioSessionCategorySoloAmbient;
    return *table[raw_];
}

std::optional<BRSettings::RampType> BRSettings::RampType::fromRaw(int raw) {
    if (raw < linear || raw > sCurve) return std::nullopt;
    return RampType(static_cast<Value>(raw));
}

std::shared_ptr<AVAudioFormat> BRSettings::defaultAudioFormat() {
    static const std::shared_ptr<AVAudioFormat> format = standardOrEmpty(44100, 2);
    return format;
}

std::shared_ptr<AVAudioFormat> BRSettings::audioFormat() { return formatStore().load(); }

void BRSettings::setAudioFormat(std::shared_ptr<AVAudioFormat> format) {
    if (!format) format = AVAudioFormat::empty();
    // Read before the move below, which leaves format null.
    double rate = format->sampleRate();
    // Stored before the session is asked, so a refused sample rate is logged but the new format
    // stays in force here.
    formatStore().store(std::move(format));
    if (auto error = attempt([&] { session()->setPreferredSampleRate(rate); })) {
        BRLog("Could not set preferred sample rate to " + swiftDescription(rate) + " " + error->localizedDescription(),
              BRLogHandle::settings(), OSLogType::error);
    }
}

double BRSettings::sampleRate() { return audioFormat()->sampleRate(); }

// Builds a new standard format from the given rate and the current channel count; nothing else of
// the old format is carried over.
void BRSettings::setSampleRate(double sampleRate) { setAudioFormat(standardOrEmpty(sampleRate, channelCount())); }

AVAudioChannelCount BRSettings::channelCount() { return audioFormat()->channelCount(); }

void BRSettings::setChannelCount(AVAudioChannelCount channelCount) {
    setAudioFormat(standardOrEmpty(sampleRate(), channelCount));
}

BRSettings::BufferLength BRSettings::bufferLength() {
    return static_cast<BufferLength::Value>(stored().bufferLength.load());
}
void BRSettings::setBufferLength(BufferLength length) { stored().bufferLength = length.rawValue(); }
BRSettings::BufferLength BRSettings::recordingBufferLength() {
    return static_cast<BufferLength::Value>(stored().recordingBufferLength.load());
}
void BRSettings::setRecordingBufferLength(BufferLength length) { stored().recordingBufferLength = length.rawValue(); }
bool BRSettings::fixTruncatedRecordings() { return stored().fixTruncatedRecordings; }
void BRSettings::setFixTruncatedRecordings(bool value) { stored().fixTruncatedRecordings = value; }
double BRSettings::rampDuration() { return stored().rampDuration; }
void BRSettings::setRampDuration(double seconds) { stored().rampDuration = seconds; }
// Relaxed order is enough, since the flag stands alone and orders no other data.
bool BRSettings::enableLogging() { return stored().enableLogging.load(std::memory_order_relaxed); }
void BRSettings::setEnableLogging(bool value) { stored().enableLogging = value; }
bool BRSettings::notificationsEnabled() { return stored().notificationsEnabled; }
void BRSettings::setNotificationsEnabled(bool value) { stored().notificationsEnabled = value; }
bool BRSettings::audioInputEnabled() { return stored().audioInputEnabled; }
void BRSettings::setAudioInputEnabled(bool value) { stored().audioInputEnabled = value; }
bool BRSettings::playbackWhileMuted() { return stored().playbackWhileMuted; }
void BRSettings::setPlaybackWhileMuted(bool value) { stored().playbackWhileMuted = value; }
bool BRSettings::mixWithOthers() { return stored().mixWithOthers; }
void BRSettings::setMixWithOthers(bool value) { stored().mixWithOthers = value; }
bool BRSettings::defaultToSpeaker() { return stored().defaultToSpeaker; }
void BRSettings::setDefaultToSpeaker(bool value) { stored().defaultToSpeaker = value; }
bool BRSettings::useBluetooth() { return stored().useBluetooth; }
void BRSettings::setUseBluetooth(bool value) { stored().useBluetooth = value; }
bool BRSettings::allowAirPlay() { return stored().allowAirPlay; }
void BRSettings::setAllowAirPlay(bool value) { stored().allowAirPlay = value; }
AVAudioSessionCategoryOptions BRSettings::bluetoothOptions() {
    return AVAudioSessionCategoryOptions(stored().bluetoothOptions.load());
}
void BRSettings::setBluetoothOptions(AVAudioSessionCategoryOptions options) {
    // The options are kept as raw bits; zero means that none were chosen, and
    // computedSessionOptions then looks at useBluetooth.
    stored().bluetoothOptions = options.rawValue;
}
bool BRSettings::enableEchoCancellation() { return stored().enableEchoCancellation; }
void BRSettings::setEnableEchoCancellation(bool value) { stored().enableEchoCancellation = value; }
bool BRSettings::allowHapticsAndSystemSoundsDuringRecording() { return stored().allowHaptics; }

void BRSettings::setAllowHapticsAndSystemSoundsDuringRecording(bool value) {
    // Kept even when the session refuses the value, so setSession tries it again.
    stored().allowHaptics = value;
    if (auto error = attempt([&] { session()->setAllowHapticsAndSystemSoundsDuringRecording(value); })) {
        BRLog("Could not set allow haptics to " + swiftDescription(value) + error->localizedDescription(),
              BRLogHandle::settings(), OSLogType::error);
    }
}

bool BRSettings::disableAVAudioSessionCategoryManagement() { return stored().disableCategoryManagement; }
void BRSettings::setDisableAVAudioSessionCategoryManagement(bool value) { stored().disableCategoryManagement = value; }
bool BRSettings::disableAudioSessionDeactivationOnStop() { return stored().disableDeactivationOnStop; }
void BRSettings::setDisableAudioSessionDeactivationOnStop(bool value) { stored().disableDeactivationOnStop = value; }
bool BRSettings::enableRouteChangeHandling() { return stored().enableRouteChangeHandling; }
void BRSettings::setEnableRouteChangeHandling(bool value) { stored().enableRouteChangeHandling = value; }
bool BRSettings::enableCategoryChangeHandling() { return stored().enableCategoryChangeHandling; }
void BRSettings::setEnableCategoryChangeHandling(bool value) { stored().enableCategoryChangeHandling = value; }

double BRSettings::ioBufferDuration() { return session()->ioBufferDuration(); }

void BRSettings::setIOBufferDuration(double seconds) {
    // Not stored among the settings, and setSession overwrites it with the duration derived from
    // bufferLength.
    if (auto error = attempt([&] { session()->setPreferredIOBufferDuration(seconds); })) {
        BRLog("Could not set the preferred IO buffer duration to " + swiftDescription(seconds) + ": " +
                  error->description(),
              BRLogHandle::settings(), OSLogType::error);
    }
}

const std::shared_ptr<AVAudioSession>& BRSettings::session() {
    static const std::shared_ptr<AVAudioSession> shared = AVAudioSession::sharedInstance();
    return shared;
}

bool BRSettings::appSupportsBackgroundAudio() {
    // The bundle is read once, on the first call, and the answer is kept for the life of the
    // process.
    static const bool supported = infoDictionaryListsBackgroundAudio(NSBundle::mainBundle().infoDictionary());
    return supported;
}

bool BRSettings::infoDictionaryListsBackgroundAudio(const nlohmann::json& infoDictionary) {
    if (!infoDictionary.is_object()) return false;
    auto modes = infoDictionary.find("UIBackgroundModes");
    if (modes == infoDictionary.end() || !modes->is_array()) return false;
    // One entry that is not a string voids the whole list: ["audio", 1] gives false, and so does
    // an empty list, while ["fetch", "audio"] gives true.
    if (!std::all_of(modes->begin(), modes->end(), [](const nlohmann::json& m) { return m.is_string(); })) return false;
    return std::any_of(modes->begin(), modes->end(), [](const nlohmann::json& m) { return m == "audio"; });
}

bool BRSettings::headPhonesPlugged() {
    auto route = session()->currentRoute();
    return std::any_of(route->outputs().begin(), route->outputs().end(), [](const AVAudioSessionPortPtr& port) {
        const auto& type = port->portType();
        return type == AVAudioSessionPortHeadphones || type == AVAudioSessionPortBluetoothHFP ||
               type == AVAudioSessionPortBluetoothA2DP;
    });
}

BRSettings::SessionCategory BRSettings::computedSessionCategory() {
    // Input is tested first, so with both settings on the result is playAndRecord and
    // playbackWhileMuted has no say.
    if (audioInputEnabled()) return SessionCategory::playAndRecord;
    if (playbackWhileMuted()) return SessionCategory::playback;
    return SessionCategory::ambient;
}

AVAudioSessionCategoryOptions BRSettings::computedSessionOptions() {
    using Options = AVAudioSessionCategoryOptions;
    Options options = mixWithOthers() ? Options::mixWithOthers : Options();
    // The options below are added only when audio input is enabled; with the default settings the
    // result is mixWithOthers alone.
    if (!audioInputEnabled()) return options;
    // Explicit options win over the useBluetooth switch, which adds its allowBluetooth and A2DP
    // pair only when none are set.
    if (!bluetoothOptions().isEmpty()) {
        options |= bluetoothOptions();
    } else if (useBluetooth()) {
        options |= Options::allowBluetooth | Options::allowBluetoothA2DP;
    }
    if (allowAirPlay()) options |= Options::allowAirPlay;
    if (defaultToSpeaker()) options |= Options::defaultToSpeaker;
    return options;
}

void BRSettings::setSession(SessionCategory category, AVAudioSessionCategoryOptions with) {
    // Leaves the whole session alone, activation included.
    if (disableAVAudioSessionCategoryManagement()) return;
    const auto& shared = session();

    // The steps run in a fixed order with activation last, so the session goes active with
    // category and buffer duration already requested. A rethrown failure ends the sequence, and
    // steps already taken are not undone.
    if (auto error = attempt([&] { shared->setCategory(category.avCategory(), AVAudioSessionModeDefault, with); })) {
        BRLog("Cannot set AVAudioSession Category to " + category.description() + " with options: " +
                  with.description() + " " + error->localizedDescription(),
              BRLogHandle::settings(), OSLogType::error);
        throw *error;
    }

    bool haptics = allowHapticsAndSystemSoundsDuringRecording();
    // Unlike the other steps, a refusal here is logged and the sequence goes on.
    if (auto error = attempt([&] { shared->setAllowHapticsAndSystemSoundsDuringRecording(haptics); })) {
        BRLog("Could not allow haptics: " + error->description(), BRLogHandle::settings(), OSLogType::error);
    }

    // Read once, so that the duration requested and the sample count in the log belong to the same
    // length.
    BufferLength length = bufferLength();
    double duration = length.duration();
    if (auto error = attempt([&] { shared->setPreferredIOBufferDuration(duration); })) {
        BRLog("Cannot set Preferred IO Buffer Duration to " + swiftDescription(duration) + " ( = " +
                  swiftDescription(length.samplesCount()) + " samples) due to " + error->localizedDescription(),
              BRLogHandle::settings(), OSLogType::error);
        throw *error;
    }

    if (auto error = attempt([&] { shared->setActive(true); })) {
        BRLog("Cannot set AVAudioSession.setActive to true " + error->description(), BRLogHandle::settings(),
              OSLogType::error);
        throw *error;
    }
}

void BRSettings::setSession(SessionCategory category, std::uint64_t options) {
    setSession(category, AVAudioSessionCategoryOptions(options));
}

bool BRSettings::setSession(SessionCategory category, std::uint64_t options, std::optional<NSError>* error) {
    try {
        setSession(category, AVAudioSessionCategoryOptions(options));
        return true;
    } catch (const NSError& failure) {
        // Written only on failure, so the caller's value is untouched on success; a null pointer
        // is accepted from callers who need just the result.
        if (error) *error = failure;
        return false;
    }
}
