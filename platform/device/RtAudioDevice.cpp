/*
 * Plays audio through an RtAudio stream and notices when that stream dies. Opening a device makes
 * a trial stream to learn its format and then closes it; starting opens a new one, publishes its
 * rate, route and formats to the audio session, and lets the backend's thread call render(), which
 * passes each period to the engine's callback. render() takes no lock: it reads fields set before
 * the stream starts and reports back through atomic counters. A watchdog thread compares those
 * counters and, on a stall, a refused write or period, or a changed format, closes the stream and
 * calls configurationChanged(). mutex_ is held around opening, reporting and closing, and
 * generation_ changes at each start, stop and loss so that the watchdog can tell one session from
 * the next.
 */
#include "platform/device/RtAudioDevice.hpp"

#include <RtAudio.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/audiotoolbox/ScopedFlushToZero.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/device/RtAudioBackend.hpp"

namespace {
// The log is created on first use and kept for the life of the process.
const os_log_t& deviceLog() {
    static const os_log_t& log = os_log_create_lasting("platform.device", "device");
    return log;
}


// RtAudio reports errors of an open stream here instead of throwing; the control thread that
// made the call reads the text back. On the audio thread a report is a write the server refused
// (its stream failed or the server went away), counted for the watchdog without allocating.
thread_local std::string tLastError;
// Set by render() on its own thread, and non-null only under PulseAudio. On a control thread it
// stays null, so errors there go to tLastError instead.
thread_local std::atomic<std::uint64_t>* tWriteFailures = nullptr;
void onRtAudioError(RtAudioError::Type type, const std::string& text) {
    // This has to come first: the refusal arrives as a plain warning, which the last line of this
    // function would drop. The count it raises is what watch() compares.
    if (type == RtAudioError::WARNING && countJackPeriodRefusal(text)) return;
    if (tWriteFailures) {
        if (type != RtAudioError::DEBUG_WARNING) tWriteFailures->fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Warnings are left out so that they cannot overwrite the error text that openStream() and
    // start() put in their messages.
    if (type != RtAudioError::WARNING && type != RtAudioError::DEBUG_WARNING) tLastError = text;
}

// Periods of the settings' buffer size that a PulseAudio stream asks the server to hold: enough
// to ride out a late wake-up, few enough to play live. A stream that asks nothing is given up to 2 s.
constexpr unsigned kPulseBufferPeriods = 3;

// Under PulseAudio the audio thread spends the time between callbacks blocked in a write until
// the server has room (the server paces the stream): a wait on a full buffer, not a stall; a
// stream that failed or a server that went away unblocks it with an error. Under JACK the server
// calls back each period and an ALSA card takes a period each period, so there a missing call is
// a stall.
bool serverPaces(AudioDeviceBackend backend) { return backend == AudioDeviceBackend::pulse; }


// The monotonic clock does not jump when the system time is set, so differences between two
// readings are true durations.
std::int64_t monotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// -1 is the value start() stores before the first callback; a policy without a name here is
// printed as its number.
std::string policyName(int policy) {
    switch (policy) {
        case SCHED_FIFO: return "SCHED_FIFO";
        case SCHED_RR: return "SCHED_RR";
        case SCHED_OTHER: return "SCHED_OTHER";
        case SCHED_BATCH: return "SCHED_BATCH";
        case SCHED_IDLE: return "SCHED_IDLE";
        case -1: return "unknown (no callback yet)";
    }
    return "policy " + std::to_string(policy);
}

// alsa-lib prints every card it cannot find while devices are probed; on a machine without sound
// hardware that is only noise.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Only these categories make openStream() look for an input; with any other the stream is output
// only.
bool records(const AVAudioSessionCategory& category) {
    return category == AVAudioSessionCategoryPlayAndRecord || category == AVAudioSessionCategoryRecord ||
           category == AVAudioSessionCategoryMultiRoute;
}

// The order decides when several words match: an output called "USB Headphones" is reported as USB
// audio. A name with none of the words counts as a line port.
AVAudioSessionPort portType(const std::string& name, bool input) {
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    if (has("USB")) return AVAudioSessionPortUSBAudio;
    if (!input && (has("Headphone") || has("headphone"))) return AVAudioSessionPortHeadphones;
    if (input && (has("Mic") || has("mic"))) return AVAudioSessionPortBuiltInMic;
    return input ? AVAudioSessionPortLineIn : AVAudioSessionPortLineOut;
}

// An entry's index in infos is its RtAudio device number, so the result of pick() can be used
// directly as a deviceId.
struct Probe {
    std::vector<RtAudio::DeviceInfo> infos;
    // Preference runs from the device whose prefixed name equals preferredUID, through JACK's
    // "system" and the backend's default, to the first usable one. Within each rank the lowest
    // index wins. The result is empty when no probed device has channels in the wanted direction.
    std::optional<unsigned> pick(AudioDeviceBackend backend, bool input, const std::string& uidPrefix,
                                 const std::string& preferredUID) const {
        auto channels = [&](const RtAudio::DeviceInfo& i) { return input ? i.inputChannels : i.outputChannels; };
        std::optional<unsigned> first, byDefault, system, preferred;
        for (unsigned i = 0; i < infos.size(); ++i) {
            const auto& info = infos[i];
            if (!info.probed || channels(info) == 0) continue;
            if (!first) first = i;
            if (!byDefault && (input ? info.isDefaultInput : info.isDefaultOutput)) byDefault = i;
            if (!system && backend == AudioDeviceBackend::jack && info.name == "system") system = i;
            if (!preferred && !preferredUID.empty() && uidPrefix + info.name == preferredUID) preferred = i;
        }
        if (preferred) return preferred;
        if (system) return system;
        return byDefault ? byDefault : first;
    }
};

// A JACK client has to run at the server's rate, so the session's wish is not considered there.
// Elsewhere the wish counts only if the device offers it: a wish for 48000 on a device with 44100
// and 96000 that prefers 96000 gives 96000. Without a preference of the device, 44100 is taken if
// offered or if no rates are listed, else the first rate.
double chooseRate(AudioDeviceBackend backend, const RtAudio::DeviceInfo& info, double preferred) {
    const auto& rates = info.sampleRates;
    if (backend == AudioDeviceBackend::jack && !rates.empty()) return rates.front();  // the server's
    auto offers = [&](double r) { return std::find(rates.begin(), rates.end(), static_cast<unsigned>(r)) != rates.end(); };
    if (preferred > 0 && offers(preferred)) return preferred;
    if (info.preferredSampleRate) return info.preferredSampleRate;
    if (rates.empty() || offers(44100)) return 44100;
    return rates.front();
}
}  // namespace

// Gathered before the stream opens and handed to report() only once it has, so a failed attempt
// leaves the device's published fields as they were. An empty input means output only.
struct RtAudioDevice::Choice {
    unsigned output = 0;
    unsigned outputChannels = 0;
    std::optional<unsigned> input;
    unsigned inputChannels = 0;
    double sampleRate = 0;
    AUAudioFrameCount frames = 0;
    std::string outputName, inputName;
    std::vector<AVAudioSessionPortPtr> availableInputs;
};

// The trial stream shows that the device opens and fills in the formats and session values, so
// they can be read before the first start. On failure the result is null and why, if given, holds
// the reason.
std::shared_ptr<RtAudioDevice> RtAudioDevice::open(AudioDeviceBackend backend, std::string* why) {
    if (backend == AudioDeviceBackend::null) {
        if (why) *why = "the null backend has no device";
        return nullptr;
    }
    if (backend == AudioDeviceBackend::alsa) {
        // A static initializer runs once, so the process-wide handler is installed a single time
        // even if several threads open devices.
        static const bool quiet = (snd_lib_error_set_handler(&quietAlsa), true);
        (void)quiet;
    }
    std::shared_ptr<RtAudioDevice> device(new RtAudioDevice(backend));
    std::string reason;
    // Declared after device, so on the failure return the mutex is released before the device is
    // destroyed; its destructor locks the same mutex.
    std::lock_guard<std::mutex> lock(device->mutex_);
    if (!device->openStream(&reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    device->closeStream();  // held only while running: an ALSA card is not shared
    return device;
}

RtAudioDevice::RtAudioDevice(AudioDeviceBackend backend) : backend_(backend) {}

// The stream is stopped first so that render() no longer uses this object. The mutex must be free
// again before the join, because the watchdog needs it to wake up and see quit_.
RtAudioDevice::~RtAudioDevice() {
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        wake_.notify_all();
    }
    if (watchdog_.joinable()) watchdog_.join();
}

// report() installs a new format object instead of altering the old one, so a format handed out
// here stays as it was across a restart.
std::shared_ptr<AVAudioFormat> RtAudioDevice::outputFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputFormat_;
}

// Null when the last opened stream had no input.
std::shared_ptr<AVAudioFormat> RtAudioDevice::inputFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inputFormat_;
}

std::string RtAudioDevice::outputDeviceName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputName_;
}

// The caller holds mutex_ and passes a non-null why. Devices are listed anew on each call, so a
// restart may land on another device or rate than before. On success the stream is open but not
// yet running.
bool RtAudioDevice::openStream(std::string* why) {
    chooseJackServer(backend_);
    try {
        if (!rt_) {
            rt_ = std::make_unique<RtAudio>(rtAudioApiOf(backend_));
            rt_->showWarnings(false);
        }
        // RtAudio falls back to another API when the requested one is not built in, so the one it
        // settled on is checked.
        if (rt_->getCurrentApi() != rtAudioApiOf(backend_)) {
            *why = "not compiled into RtAudio";
            return false;
        }
        Probe probe;
        const unsigned count = rt_->getDeviceCount();
        for (unsigned i = 0; i < count; ++i) {
            try {
                probe.infos.push_back(rt_->getDeviceInfo(i));
            } catch (const RtAudioError&) {
                // A device that cannot be queried still takes its place in the list, or the
                // numbers of the devices after it would shift. Its probed flag is false, so pick()
                // passes over it.
                probe.infos.push_back(RtAudio::DeviceInfo{});
            }
        }
        const auto session = AVAudioSession::sharedInstance();
        const std::string uidPrefix = AudioDeviceSelector::name(backend_) + ":";
        auto output = probe.pick(backend_, false, uidPrefix, "");
        if (!output) {
            *why = count ? "no device with outputs" : "no devices";
            return false;
        }
        Choice c;
        c.output = *output;
        const auto& outInfo = probe.infos[c.output];
        c.outputName = outInfo.name;
        // At most stereo is opened: a card with 8 outputs gives 2, a mono one gives 1.
        c.outputChannels = std::min(2u, outInfo.outputChannels);
        c.sampleRate = chooseRate(backend_, outInfo, session->preferredSampleRate());
        c.frames = AudioDeviceSelector::requestedFrames(c.sampleRate);
        for (const auto& info : probe.infos)
            if (info.probed && info.inputChannels)
                c.availableInputs.push_back(std::make_shared<AVAudioSessionPortDescription>(
                    portType(info.name, true), info.name, uidPrefix + info.name));
        if (records(session->category())) {
            auto preferred = session->preferredInput();
            c.input = probe.pick(backend_, true, uidPrefix, preferred ? preferred->UID() : "");
            if (c.input) {
                const auto& inInfo = probe.infos[*c.input];
                const auto& rates = inInfo.sampleRates;
                // One stream has one rate for both directions, and the output's is already chosen.
                // With output at 48000 and a microphone that offers only 44100, the input is
                // dropped and the stream opens for output alone. A JACK server has a single rate,
                // and an empty list rules nothing out.
                const bool sameRate = backend_ == AudioDeviceBackend::jack || rates.empty() ||
                                      std::find(rates.begin(), rates.end(), static_cast<unsigned>(c.sampleRate)) != rates.end();
                if (sameRate) {
                    c.inputName = inInfo.name;
                    c.inputChannels = std::min(2u, inInfo.inputChannels);
                } else {
                    c.input.reset();
                }
            }
        }

        RtAudio::StreamParameters out;
        out.deviceId = c.output;
        out.nChannels = c.outputChannels;
        RtAudio::StreamParameters in;
        if (c.input) {
            in.deviceId = *c.input;
            in.nChannels = c.inputChannels;
        }
        RtAudio::StreamOptions options;
        // render() depends on the non-interleaved layout, where each channel's samples lie
        // together. Real-time scheduling is only a request; logStart() reports what was granted.
        options.flags = RTAUDIO_NONINTERLEAVED | RTAUDIO_SCHEDULE_REALTIME;
        options.streamName = "Brindle";
        options.priority = 70;
        if (backend_ == AudioDeviceBackend::pulse) options.numberOfBuffers = kPulseBufferPeriods;
        // This works through an environment variable, so it has to happen before the stream is
        // opened.
        c.frames = askJackPeriod(backend_, c.frames, c.sampleRate);
        unsigned frames = c.frames;
        tLastError.clear();
        rt_->openStream(&out, c.input ? &in : nullptr, RTAUDIO_FLOAT32, static_cast<unsigned>(c.sampleRate), &frames,
                        &RtAudioDevice::render, this, &options, &onRtAudioError);
        // Errors may reach the error callback instead of being thrown, so a normal return does not
        // prove that the stream opened.
        if (!rt_->isStreamOpen()) {
            *why = tLastError.empty() ? "the stream did not open" : tLastError;
            return false;
        }
        // RtAudio may have changed the buffer size, and report() must publish the real one.
        c.frames = frames;
        report(c);
        return true;
    } catch (const RtAudioError& e) {
        *why = e.getMessage();
    } catch (const std::exception& e) {
        *why = e.what();
    }
    // Reached when something threw; a stream that had already opened is not left holding the
    // device.
    if (rt_ && rt_->isStreamOpen()) rt_->closeStream();
    return false;
}

void RtAudioDevice::report(const Choice& c) {
    auto output = AVAudioFormat::standard(c.sampleRate, c.outputChannels);
    // The first open has nothing to compare with. When a later start brings another format, the
    // watchdog picks up this flag and ends the session through lost(), so that
    // configurationChanged() is called.
    if (outputFormat_ && !sameFormat(outputFormat_, output)) formatChanged_.store(true);
    outputFormat_ = output;
    inputFormat_ = c.input ? AVAudioFormat::standard(c.sampleRate, c.inputChannels) : nullptr;
    outputName_ = c.outputName;
    sampleRate_ = c.sampleRate;
    ioFrames_.store(c.frames);
    outChannels_ = c.outputChannels;
    inChannels_ = c.input ? c.inputChannels : 0;
    // The lists are allocated here, on the control thread, so that render() only has to fill in
    // their pointers.
    outList_ = AudioBufferListCreate(outChannels_);
    inList_ = AudioBufferListCreate(std::max<UInt32>(inChannels_, 1));

    const std::string uidPrefix = AudioDeviceSelector::name(backend_) + ":";
    std::vector<AVAudioSessionPortPtr> inputs, outputs;
    outputs.push_back(std::make_shared<AVAudioSessionPortDescription>(portType(c.outputName, false), c.outputName,
                                                                      uidPrefix + c.outputName));
    if (c.input)
        inputs.push_back(std::make_shared<AVAudioSessionPortDescription>(portType(c.inputName, true), c.inputName,
                                                                         uidPrefix + c.inputName));
    const auto session = AVAudioSession::sharedInstance();
    session->setHardwareSampleRate(c.sampleRate);
    // In seconds: 256 frames at 48000 Hz are about 0.00533.
    session->setHardwareIOBufferDuration(c.frames / c.sampleRate);
    session->setIOBufferDurationSetByServer(backend_ == AudioDeviceBackend::jack);
    session->setCurrentRoute(std::make_shared<const AVAudioSessionRouteDescription>(inputs, outputs));
    session->setAvailableInputs(c.availableInputs);
}

// Does nothing when no stream is open, so it can follow a failed start or a loss. An error is
// logged, not thrown, because the callers are already tearing down. The RtAudio object is kept for
// the next open.
void RtAudioDevice::closeStream() {
    if (!rt_ || !rt_->isStreamOpen()) return;
    try {
        if (rt_->isStreamRunning()) rt_->abortStream();  // no waiting for a drain that may never come
        rt_->closeStream();
    } catch (const RtAudioError& e) {
        os_log_with_type(deviceLog(), OSLogType::error, "closing the audio device: " + e.getMessage());
    }
}

// Starting a running device returns at once and keeps the callback it has. If the stream does not
// open or run, this throws and the device stays stopped.
void RtAudioDevice::start(RenderCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_.load()) return;
    std::string why;
    if (!openStream(&why))
        throw NSError(NSOSStatusErrorDomain, kAudioHardwareNotRunningError,
                      {{NSLocalizedDescriptionKey, "The " + AudioDeviceSelector::name(backend_) +
                                                       " audio device did not open: " + why}});
    // The first render() can come before startStream() returns, so the callback and the state
    // below must be in place by then. lastStartNs_ = 0 marks that first call.
    callback_ = std::move(callback);
    sampleTime_ = 0;
    lastStartNs_ = 0;
    lastLate_ = false;
    callbacks_.store(0);
    writeFailures_.store(0);
    xruns_.store(0);
    serverXruns_.store(0);
    threadPolicy_.store(-1);
    tLastError.clear();
    try {
        rt_->startStream();
    } catch (const RtAudioError& e) {
        tLastError = e.getMessage();
    }
    if (!rt_->isStreamRunning()) {
        closeStream();
        throw NSError(NSOSStatusErrorDomain, kAudioHardwareNotRunningError,
                      {{NSLocalizedDescriptionKey, "The " + AudioDeviceSelector::name(backend_) +
                                                       " audio device did not start: " + tLastError}});
    }
    running_.store(true, std::memory_order_release);
    // The new number and the wake-up make the waiting watchdog begin a fresh session. Its thread
    // is made on the first start only and serves the later ones.
    generation_.fetch_add(1);
    if (!watchdog_.joinable()) watchdog_ = std::thread([this] { watch(); });
    wake_.notify_all();
    logStart();
}

// The audio thread is the backend's; its class is known once it has called back.
void RtAudioDevice::logStart() {
    // Waits up to a second with mutex_ held by start(); render() does not need that mutex, so it
    // can still store the policy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (threadPolicy_.load(std::memory_order_acquire) == -1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The acquire pairs with the release in render(), which stores the priority before the policy,
    // so a known policy comes with its priority.
    const int policy = threadPolicy_.load(std::memory_order_acquire);
    const bool realtime = policy == SCHED_FIFO || policy == SCHED_RR;
    std::string line = "audio device: " + AudioDeviceSelector::name(backend_) + ", " +
                       std::to_string(ioFrames_.load()) + " frames at " +
                       std::to_string(static_cast<long>(sampleRate_)) + " Hz, audio thread " + policyName(policy);
    if (policy != -1) line += " priority " + std::to_string(threadPriority_.load());
    if (!realtime && policy != -1) line += "; not a real-time class, so other programs can delay the audio";
    os_log_with_type(deviceLog(), realtime ? OSLogType::defaultType : OSLogType::error, line);
}

// The exchange makes a second stop, or one after a loss, do nothing. The new generation tells a
// watchdog that is busy in lost() that the session is already over.
void RtAudioDevice::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_.exchange(false)) return;
    generation_.fetch_add(1);
    closeStream();
    wake_.notify_all();
}

// Lives from the first start to the end of the device, so neither start nor stop ever waits for it
// (it may be inside the change handler, waiting for the engine that is starting or stopping).
void RtAudioDevice::watch() {
    using clock = std::chrono::steady_clock;
    // Held for the whole loop except while waiting on wake_ and during lost().
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (!running_.load()) {
            wake_.wait(lock);
            continue;
        }
        const std::uint64_t generation = generation_.load();
        const auto period = std::chrono::duration<double>(ioFrames_.load() / sampleRate_);
        // Ten periods, but at least half a second: 1024 frames at 48000 Hz give 213 ms, so 500 ms
        // applies, while 4096 at 44100 Hz give about 929 ms. The first callback gets 2 s, since a
        // backend may be slow to start.
        const auto stall = std::max<clock::duration>(std::chrono::milliseconds(500),
                                                     std::chrono::duration_cast<clock::duration>(period * 10));
        const clock::duration firstCallback = std::chrono::seconds(2);
        std::uint64_t seen = 0, failures = 0;
        std::uint64_t refusals = jackPeriodRefusals().load(std::memory_order_relaxed);
        auto progress = clock::now();
        while (!quit_ && generation_.load() == generation) {
            wake_.wait_for(lock, std::chrono::milliseconds(50));
            if (quit_ || generation_.load() != generation) break;
            const std::uint64_t periodRefusals = jackPeriodRefusals().load(std::memory_order_relaxed);
            const bool periodRefused = backend_ == AudioDeviceBackend::jack && periodRefusals != refusals;
            refusals = periodRefusals;
            // A refused stream of 1024 frames leaves a limit of 512, so the next open asks for at
            // most 512; refused again, 256. The floor of 16 is the smallest period askJackPeriod()
            // asks for.
            if (periodRefused) {
                // The graph runs a shorter period than the stream asked for (another client asks
                // less): the stream opens again asking half as much, until the two meet.
                jackPeriodLimit().store(std::max<unsigned>(16, ioFrames_.load() / 2), std::memory_order_relaxed);
                os_log_with_type(deviceLog(), OSLogType::error,
                                 "the JACK server's period is no longer the stream's " + std::to_string(ioFrames_.load()) +
                                     " frames; opening the stream again");
            }
            // The exchange stands first so that the flag is cleared even when a refused period
            // would decide the result alone.
            const bool changed = formatChanged_.exchange(false) || periodRefused;
            const std::uint64_t now = callbacks_.load(std::memory_order_acquire);
            // The stream's position moves when a period is rendered and the server takes it; a
            // refused write moves nothing. A blocked write is the server pacing the stream.
            const std::uint64_t failed = writeFailures_.load(std::memory_order_relaxed);
            const bool refused = failed != failures;
            failures = failed;
            if (!changed && !refused && now != seen) {
                seen = now;
                progress = clock::now();
                continue;
            }
            const bool silent = clock::now() - progress > (seen == 0 ? firstCallback : stall);
            // Silence before the first callback counts as a loss on every backend. After it,
            // PulseAudio is exempt, because its thread may simply be waiting in a write.
            if (changed || refused || (silent && (seen == 0 || !serverPaces(backend_)))) {
                // lost() locks mutex_ itself and ends in a handler that may start or stop this
                // device, so the lock must be free. The outer loop then reads the state afresh.
                lock.unlock();
                lost(generation);
                lock.lock();
                break;
            }
        }
    }
}

// Looks with an RtAudio object of its own, leaving the stream's alone. The caller must not hold
// mutex_, which outputDeviceName() takes. Devices are matched by name because their numbers can
// shift when one goes away; an error while probing counts as absent.
bool RtAudioDevice::deviceStillPresent() const {
    chooseJackServer(backend_);
    try {
        RtAudio probe(rtAudioApiOf(backend_));
        probe.showWarnings(false);
        const std::string name = outputDeviceName();
        const unsigned count = probe.getDeviceCount();
        for (unsigned i = 0; i < count; ++i) {
            auto info = probe.getDeviceInfo(i);
            if (info.probed && info.outputChannels && info.name == name) return true;
        }
    } catch (const RtAudioError&) {
    }
    return false;
}

// The probe runs before the lock is taken, since it can be slow and needs the mutex itself. A stop
// or restart may slip in meanwhile, so the generation is compared again before anything is closed.
void RtAudioDevice::lost(std::uint64_t generation) {
    const bool present = deviceStillPresent();
    AVAudioSessionRoutePtr route;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation_.load() != generation) return;  // stopped meanwhile
        generation_.fetch_add(1);
        running_.store(false, std::memory_order_release);
        if (!present && backend_ == AudioDeviceBackend::jack) {
            // RtAudio closes a stream the server shut down on a thread of its own; let it finish.
            for (int i = 0; i < 100 && rt_->isStreamOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        closeStream();
        os_log_with_type(deviceLog(), OSLogType::error,
                         "the " + AudioDeviceSelector::name(backend_) + " audio device " + outputName_ +
                             (present ? " stopped rendering or changed its configuration" : " disappeared"));
    }
    // mutex_ is free here, so whoever reacts to the route change may call into this device. If the
    // device is still present, the session keeps its values until the next open replaces them.
    if (!present) {
        const auto session = AVAudioSession::sharedInstance();
        session->setHardwareSampleRate(std::nullopt);
        session->setHardwareIOBufferDuration(std::nullopt);
        session->setIOBufferDurationSetByServer(false);
        session->setAvailableInputs(std::vector<AVAudioSessionPortPtr>{});
        session->changeRoute(std::make_shared<const AVAudioSessionRouteDescription>(),
                             AVAudioSessionRouteChangeReason::oldDeviceUnavailable);
    }
    // Comes last, with running_ false and the mutex released, so that the handler can call start()
    // straight away.
    configurationChanged();
}

int RtAudioDevice::render(void* output, void* input, unsigned int frames, double, unsigned int status, void* user) {
    auto& d = *static_cast<RtAudioDevice*>(user);
    // Thread-local, so it has to be set on the thread the backend calls from, which is not known
    // before the call.
    tWriteFailures = serverPaces(d.backend_) ? &d.writeFailures_ : nullptr;
    const std::int64_t start = monotonicNs();
    // The time this period lasts, and so the time there is to render it: 256 frames at 48000 Hz
    // give 5333333 ns.
    const std::int64_t periodNs = static_cast<std::int64_t>(frames * 1e9 / d.sampleRate_);
    // RtAudio's own report of an overflow or underflow, counted apart from the lateness measured
    // here.
    if (status) d.serverXruns_.fetch_add(1, std::memory_order_relaxed);
    // Asked once per start. If the query fails the policy stays -1, and logStart() writes it as
    // unknown after its wait.
    if (d.lastStartNs_ == 0) {
        int policy = 0;
        sched_param param{};
        if (pthread_getschedparam(pthread_self(), &policy, &param) == 0) {
            d.threadPriority_.store(param.sched_priority, std::memory_order_relaxed);
            // PipeWire's JACK layer makes the thread SCHED_FIFO with SCHED_RESET_ON_FORK: still
            // the real-time class.
            d.threadPolicy_.store(policy & ~SCHED_RESET_ON_FORK, std::memory_order_release);
        }
    } else if (!d.lastLate_ && start - d.lastStartNs_ > 2 * d.lastPeriodNs_) {
        // With periods of 5.33 ms, a gap of more than 10.67 ms between two starts counts. If the
        // previous render overran, that was counted at its end, and lastLate_ keeps the same delay
        // from counting twice.
        d.xruns_.fetch_add(1, std::memory_order_relaxed);  // a whole period late
    }
    ScopedFlushToZero ftz;
    auto* out = static_cast<float*>(output);
    auto* in = static_cast<float*>(input);
    AudioTimeStamp ts;
    ts.mRateScalar = 1;
    ts.mFlags = kAudioTimeStampSampleHostTimeValid | kAudioTimeStampRateScalarValid;
    ts.mHostTime = mach_absolute_time();
    for (unsigned done = 0; done < frames;) {
        // A longer period is split, so the callback is never asked for more than
        // kMaximumFramesPerCycle frames at once.
        const unsigned n = std::min(frames - done, kMaximumFramesPerCycle);
        // Channels lie a whole period apart, not a cycle apart: with 512 frames and 256 done,
        // channel 1 continues at float 512 + 256 = 768. The size is in bytes, 4 per float sample.
        for (UInt32 c = 0; c < d.outChannels_; ++c) d.outList_->mBuffers[c] = {1, n * 4u, out + c * frames + done};
        for (UInt32 c = 0; c < d.inChannels_; ++c) d.inList_->mBuffers[c] = {1, n * 4u, in + c * frames + done};
        // Counts the frames rendered since start(), so consecutive cycles join without a gap.
        ts.mSampleTime = d.sampleTime_;
        d.callback_(n, d.outList_.get(), in && d.inChannels_ ? d.inList_.get() : nullptr, ts);
        d.sampleTime_ += n;
        done += n;
    }
    d.lastLate_ = monotonicNs() - start > periodNs;
    if (d.lastLate_) d.xruns_.fetch_add(1, std::memory_order_relaxed);
    d.lastStartNs_ = start;
    d.lastPeriodNs_ = periodNs;
    // Raised only after the whole period is rendered, so a callback that hangs shows up as a lack
    // of progress in watch().
    d.callbacks_.fetch_add(1, std::memory_order_release);
    // Zero tells RtAudio to keep the stream running.
    return 0;
}
