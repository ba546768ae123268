/*
 * Keeps the session's settings in one mutex-guarded state and answers every query from it. Setters
 * that can fail first go through begin, which logs the call and throws if failCall or raiseInCall
 * armed a failure for that name; only then do they lock and store, so a call that throws leaves
 * the settings as they were. Route changes and interruptions are posted to the default
 * notification centre with the lock released. Hardware values, once reported, take precedence over
 * preferred ones.
 */
#include "platform/avfoundation/AVAudioSession.hpp"

#include <cmath>
#include <stdexcept>

#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
// Must match the names the setters pass to begin, because arm refuses names that are not listed
// here.
const char* const kFailingCalls[] = {
    "setCategory", "setAllowHapticsAndSystemSoundsDuringRecording", "setPreferredSampleRate",
    "setPreferredIOBufferDuration", "setActive", "setPreferredInput", "setInputDataSource",
};

constexpr std::int64_t kAudio_ParamError = -50;
constexpr double kDefaultSampleRate = 44100;
constexpr double kDefaultIOBufferFrames = 1024;

std::string describePort(const AVAudioSessionPortPtr& port) { return port ? port->UID() : "nil"; }

// Refuses zero, negative numbers, infinities and NaN with an error that names the setting and the
// value.
void requirePositive(double value, const std::string& what) {
    if (!(std::isfinite(value) && value > 0))
        throw NSError(NSOSStatusErrorDomain, kAudio_ParamError,
                      {{NSLocalizedDescriptionKey, "Invalid " + what + " " + swiftDescription(value)}});
}
}  // namespace

std::string AVAudioSessionCategoryOptions::description() const {
    return "AVAudioSessionCategoryOptions(rawValue: " + std::to_string(rawValue) + ")";
}

// Takes the port's own mutex, which setInputDataSource also holds when it changes the selection,
// and returns a copy of the pointer.
AVAudioSessionDataSourcePtr AVAudioSessionPortDescription::selectedDataSource() const {
    std::lock_guard lock(mutex_);
    return selectedDataSource_;
}

// The session is built on the first call, which the language makes thread-safe, and the same
// object is returned from then on.
const std::shared_ptr<AVAudioSession>& AVAudioSession::sharedInstance() {
    static const std::shared_ptr<AVAudioSession> session = std::make_shared<AVAudioSession>();
    return session;
}

// Locks mutex_ itself, and std::mutex is not recursive, so setters call this before taking their
// own lock.
void AVAudioSession::begin(const std::string& call, const std::string& arguments) {
    std::optional<Failure> failure;
    {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(call, arguments);
        auto it = failures_.find(call);
        if (it == failures_.end()) return;
        // Copied out, because a one-time failure is erased on the next line and the throw happens
        // after the lock is released.
        failure = it->second;
        if (!it->second.always) failures_.erase(it);
    }
    // The variant holds one of two types, and each is thrown as itself so that callers can catch
    // them separately.
    if (auto* error = std::get_if<NSError>(&failure->what)) throw *error;
    throw std::get<NSException>(failure->what);
}

void AVAudioSession::setCategory(const AVAudioSessionCategory& category, const AVAudioSessionMode& mode,
                                 AVAudioSessionCategoryOptions options) {
    // Logged as category, mode and raw option bits, for example "AVAudioSessionCategoryPlayback,
    // AVAudioSessionModeDefault, 1".
    begin("setCategory", category + ", " + mode + ", " + std::to_string(options.rawValue));
    std::lock_guard lock(mutex_);
    state_.category = category;
    state_.mode = mode;
    state_.options = options;
}

void AVAudioSession::setAllowHapticsAndSystemSoundsDuringRecording(bool allow) {
    begin("setAllowHapticsAndSystemSoundsDuringRecording", swiftDescription(allow));
    std::lock_guard lock(mutex_);
    state_.allowHaptics = allow;
}

void AVAudioSession::setPreferredSampleRate(double sampleRate) {
    begin("setPreferredSampleRate", swiftDescription(sampleRate));
    // Runs after begin, so a refused value still appears in the call log and an armed failure wins
    // over the range check.
    requirePositive(sampleRate, "sample rate");
    std::lock_guard lock(mutex_);
    state_.preferredSampleRate = sampleRate;
}

void AVAudioSession::setPreferredIOBufferDuration(double duration) {
    begin("setPreferredIOBufferDuration", swiftDescription(duration));
    requirePositive(duration, "IO buffer duration");
    std::lock_guard lock(mutex_);
    state_.preferredIOBufferDuration = duration;
}

// The options go into the call log only; the state keeps just the active flag.
void AVAudioSession::setActive(bool active, AVAudioSessionSetActiveOptions options) {
    begin("setActive", swiftDescription(active) + ", " + std::to_string(options.rawValue));
    std::lock_guard lock(mutex_);
    state_.active = active;
}

void AVAudioSession::setPreferredInput(const AVAudioSessionPortPtr& port) {
    begin("setPreferredInput", describePort(port));
    std::lock_guard lock(mutex_);
    state_.preferredInput = port;
}

void AVAudioSession::setInputDataSource(const AVAudioSessionDataSourcePtr& dataSource) {
    begin("setInputDataSource", dataSource ? dataSource->dataSourceName() : "nil");
    // Gathers the ports under the session's lock and changes them after releasing it, so the
    // session's and a port's mutex are never held together here. A port found in more than one
    // list is simply set again.
    std::vector<AVAudioSessionPortPtr> ports;
    {
        std::lock_guard lock(mutex_);
        ports = state_.route->inputs();
        if (state_.availableInputs) ports.insert(ports.end(), state_.availableInputs->begin(), state_.availableInputs->end());
        if (state_.preferredInput) ports.push_back(state_.preferredInput);
    }
    for (const auto& port : ports) {
        if (!port) continue;
        for (const auto& source : port->dataSources()) {
            // Compares pointers, not IDs: a separate description object with the same ID and name
            // does not match.
            if (source != dataSource) continue;
            // Each port guards its own selection; the session reaches these private members as a
            // friend.
            std::lock_guard lock(port->mutex_);
            port->selectedDataSource_ = dataSource;
        }
    }
}

AVAudioSessionCategory AVAudioSession::category() const {
    std::lock_guard lock(mutex_);
    return state_.category;
}

AVAudioSessionMode AVAudioSession::mode() const {
    std::lock_guard lock(mutex_);
    return state_.mode;
}

AVAudioSessionCategoryOptions AVAudioSession::categoryOptions() const {
    std::lock_guard lock(mutex_);
    return state_.options;
}

bool AVAudioSession::allowHapticsAndSystemSoundsDuringRecording() const {
    std::lock_guard lock(mutex_);
    return state_.allowHaptics;
}

double AVAudioSession::preferredSampleRate() const {
    std::lock_guard lock(mutex_);
    return state_.preferredSampleRate;
}

double AVAudioSession::preferredIOBufferDuration() const {
    std::lock_guard lock(mutex_);
    return state_.preferredIOBufferDuration;
}

// The device's reported rate comes first, then a preferred rate, then 44100 Hz.
double AVAudioSession::sampleRate() const {
    std::lock_guard lock(mutex_);
    if (state_.hardwareSampleRate) return *state_.hardwareSampleRate;
    return state_.preferredSampleRate > 0 ? state_.preferredSampleRate : kDefaultSampleRate;
}

double AVAudioSession::ioBufferDuration() const {
    std::lock_guard lock(mutex_);
    if (state_.hardwareIOBufferDuration) return *state_.hardwareIOBufferDuration;
    if (state_.preferredIOBufferDuration > 0) return state_.preferredIOBufferDuration;
    // Works the rate out here instead of calling sampleRate(), which would lock mutex_ a second
    // time on this thread.
    double rate = state_.hardwareSampleRate.value_or(state_.preferredSampleRate > 0 ? state_.preferredSampleRate
                                                                                    : kDefaultSampleRate);
    // 1024 frames last about 23.2 ms at 44100 Hz and about 21.3 ms at 48000 Hz.
    return kDefaultIOBufferFrames / rate;
}

bool AVAudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return state_.active;
}

// The route is const and gets replaced, not edited, so a caller's pointer goes on describing the
// route it asked for.
AVAudioSessionRoutePtr AVAudioSession::currentRoute() const {
    std::lock_guard lock(mutex_);
    return state_.route;
}

std::optional<std::vector<AVAudioSessionPortPtr>> AVAudioSession::availableInputs() const {
    std::lock_guard lock(mutex_);
    return state_.availableInputs;
}

AVAudioSessionPortPtr AVAudioSession::preferredInput() const {
    std::lock_guard lock(mutex_);
    return state_.preferredInput;
}

void AVAudioSession::setHardwareSampleRate(std::optional<double> sampleRate) {
    std::lock_guard lock(mutex_);
    state_.hardwareSampleRate = sampleRate;
}

void AVAudioSession::setHardwareIOBufferDuration(std::optional<double> duration) {
    std::lock_guard lock(mutex_);
    state_.hardwareIOBufferDuration = duration;
}

void AVAudioSession::setIOBufferDurationSetByServer(bool byServer) {
    std::lock_guard lock(mutex_);
    state_.ioBufferDurationSetByServer = byServer;
}

bool AVAudioSession::ioBufferDurationSetByServer() const {
    std::lock_guard lock(mutex_);
    return state_.ioBufferDurationSetByServer;
}

void AVAudioSession::setCurrentRoute(AVAudioSessionRoutePtr route) {
    // Null becomes an empty route, which keeps state_.route non-null; setInputDataSource
    // dereferences it without a check.
    if (!route) route = std::make_shared<const AVAudioSessionRouteDescription>();
    std::lock_guard lock(mutex_);
    state_.route = std::move(route);
}

void AVAudioSession::setAvailableInputs(std::optional<std::vector<AVAudioSessionPortPtr>> inputs) {
    std::lock_guard lock(mutex_);
    state_.availableInputs = std::move(inputs);
}

void AVAudioSession::changeRoute(AVAudioSessionRoutePtr route, AVAudioSessionRouteChangeReason reason) {
    // Fetched before the switch, since the notification carries the route that was left.
    auto previous = currentRoute();
    setCurrentRoute(std::move(route));
    postRouteChange(reason, std::move(previous));
}

// Posts without holding mutex_, so an observer can query the session. The previous-route key is
// left out when there is no previous route, so observers must allow for its absence.
void AVAudioSession::postRouteChange(AVAudioSessionRouteChangeReason reason, AVAudioSessionRoutePtr previousRoute) {
    NSUserInfo info{{AVAudioSessionRouteChangeReasonKey, static_cast<std::uint64_t>(reason)}};
    if (previousRoute) info[AVAudioSessionRouteChangePreviousRouteKey] = previousRoute;
    NSNotificationCenter::defaultCenter().post(AVAudioSessionRouteChangeNotification, this, std::move(info));
}

void AVAudioSession::postInterruption(AVAudioSessionInterruptionType type) {
    NSNotificationCenter::defaultCenter().post(AVAudioSessionInterruptionNotification, this,
                                               {{AVAudioSessionInterruptionTypeKey, static_cast<std::uint64_t>(type)}});
}

void AVAudioSession::arm(const std::string& call, Failure failure) {
    bool known = false;
    for (const char* name : kFailingCalls) known = known || call == name;
    // Refused at once, because a failure stored under a misspelt name would never be thrown.
    if (!known) throw std::invalid_argument("AVAudioSession has no failing call named " + call);
    std::lock_guard lock(mutex_);
    // Arming a call again replaces its earlier failure; there is one per name, not a queue.
    failures_.insert_or_assign(call, std::move(failure));
}

void AVAudioSession::failCall(const std::string& call, NSError error, bool always) {
    arm(call, Failure{std::move(error), always});
}

// Same path as failCall, but the variant holds an NSException, so begin throws that type instead.
void AVAudioSession::raiseInCall(const std::string& call, NSException exception, bool always) {
    arm(call, Failure{std::move(exception), always});
}

std::vector<std::string> AVAudioSession::calls() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, arguments] : calls_) out.push_back(name + "(" + arguments + ")");
    return out;
}

std::vector<std::string> AVAudioSession::callNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& call : calls_) out.push_back(call.first);
    return out;
}

void AVAudioSession::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// Clears everything in one locked step, including reported hardware values and armed failures. The
// session object stays the same, so pointers from sharedInstance remain valid.
void AVAudioSession::reset() {
    std::lock_guard lock(mutex_);
    state_ = State{};
    failures_.clear();
    calls_.clear();
}
