/*
 * Holds the process's shared audio engine with its output node, final mixer and observers, and
 * builds connecting, starting, restarting, offline rendering and device selection on it.
 * `setOutput` leads a node through a final mixer to the engine's output; `start` then sets up the
 * session, registers the observers and runs the engine. Route and configuration notifications
 * bring a stopped engine back on the main queue as long as `shouldBeRunning` is set. The render
 * functions put an engine into manual rendering and pull frames until a target count is reached.
 */
#include "brindle/internals/BRManager.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "brindle/internals/BRDevice.hpp"
#include "brindle/internals/BRError.hpp"
#include "brindle/internals/BRMixer.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/internals/BRTester.hpp"
#include "brindle/internals/BRTry.hpp"
#include "brindle/midi/BRMIDI.hpp"
#include "brindle/operations/BRPeriodicFunction.hpp"
#include "platform/avfoundation/AVAudioInputNode.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioOutputNode.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/avfoundation/AVAudioUnitSampler.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/uikit/UIApplication.hpp"

namespace {
struct State {
    std::shared_ptr<AVAudioEngine> engine;
    // What the program asked for, not what the engine is doing; the restart handlers act when this
    // is true and the engine is not running.
    bool shouldBeRunning = false;
    std::shared_ptr<BRNode> output;
    std::shared_ptr<BRMixer> finalMixer;
    bool ownsFinalMixer = false;  // made here for an output, not given by the program
    // Nodes waiting for a final mixer; `setFinalMixer` connects them and empties the list.
    std::vector<std::shared_ptr<BRNode>> internalConnections;
    NSNotificationToken routeObserver;
    NSNotificationToken configurationObserver;
};

State& state() {
    // Never destroyed: a unit freed from another static's destructor (a host that frees its
    // plug-in instances at exit) still finds the holder. At exit the holder lets go of what it
    // holds all the same, keeping only an idle engine.
    static State* const s = [] {
        auto* initial = new State;
        initial->engine = std::make_shared<AVAudioEngine>();
        return initial;
    }();
    // Built on the first call, after `s`, so that its destructor runs at exit while the holder
    // itself stays allocated.
    static struct Closer {
        ~Closer() {
            // Moving the members out first means they are destroyed at the end of this block, when
            // `*s` already is a valid state with an idle engine. A destructor among them that
            // calls back into the manager therefore finds an engine instead of half-destroyed
            // members.
            State held = std::move(*s);
            *s = State{};
            s->engine = std::make_shared<AVAudioEngine>();
        }
    } closer;
    return *s;
}

// Attempts of a render that the engine cannot do right now before the render counts as failed.
constexpr int kMaxRenderRetries = 100;

NSError engineExtensionError(const std::string& description) {
    return NSError(BREngineExtensionErrorDomain, 1, {{NSLocalizedDescriptionKey, description}});
}

// Runs `f` and turns the two platform error types into a false result; an exception of another
// type passes through. `error` may be null, which drops the reason, and it is left untouched on
// success, so callers must go by the result and not by its content.
template <class F>
bool catchingInto(std::optional<NSError>* error, F&& f) {
    try {
        f();
        return true;
    } catch (const NSError& e) {
        if (error) *error = e;
    } catch (const NSException& e) {
        if (error) *error = BRErrorFromException(e);
    }
    return false;
}

void attachUnattachedNodes(const std::vector<std::shared_ptr<AVAudioNode>>& nodes) {
    for (const auto& n : nodes) {
        // Null nodes, and nodes already attached to an engine, are left alone.
        if (n && !n->engine()) BRManager::engine()->attach(n);
    }
}

// The temporary nodes made for one connection leave the engine again once it is made.
void releaseTemporaryNodes(const std::vector<std::shared_ptr<AVAudioNode>>& nodes) {
    auto engine = BRManager::engine();
    for (const auto& n : nodes) {
        // Null entries are normal here, since `addTemporaryInput` returns null when no helper node
        // was needed.
        if (!n || n->engine() != engine) continue;
        engine->disconnectNodeOutput(n);
        engine->detach(n);
    }
}

// While the engine runs, gives each target mixer enough inputs for the bus a connection asks for,
// by connecting samplers to it. A mixer with 2 inputs that is asked for bus 4 gets samplers until
// it has 5 inputs, or until the mixer's maximum is reached. The caller must pass the returned
// samplers to `releaseTemporaryNodes` after making the real connection.
std::vector<std::shared_ptr<AVAudioNode>> ensureMixerInputBuses(const BRConnectionPoints& points) {
    std::vector<std::shared_ptr<AVAudioNode>> made;
    auto engine = BRManager::engine();
    if (!engine->isRunning()) return made;
    for (const auto& p : points) {
        auto mixer = std::dynamic_pointer_cast<AVAudioMixerNode>(p->node());
        if (!mixer) continue;
        while (p->bus() >= mixer->numberOfInputs() && mixer->numberOfInputs() < AVAudioMixerNode::kMaximumInputs) {
            auto sampler = std::make_shared<AVAudioUnitSampler>();
            // This overload does not call `ensureMixerInputBuses`, and a sampler is no mixer, so
            // `addTemporaryInput` returns null for it: there is no recursion.
            BRManager::connect(sampler, mixer, 0, mixer->nextAvailableInputBus(), BRSettings::audioFormat());
            made.push_back(sampler);
        }
    }
    return made;
}

bool appMayRestart() {
    return UIApplication::shared().applicationState() == UIApplicationState::active ||
           BRSettings::appSupportsBackgroundAudio();
}

// On the main thread the body has finished when this returns; from another thread it runs later,
// so it must own whatever it captures.
void onMainQueue(std::function<void()> body) {
    if (DispatchQueue::isMainThread()) body();
    else DispatchQueue::main().async(std::move(body));
}

// Called before registering as well as on stop, so repeated starts leave one observer of each
// kind.
void removeObservers() {
    auto& center = NSNotificationCenter::defaultCenter();
    center.removeObserver(state().routeObserver);
    center.removeObserver(state().configurationObserver);
    state().routeObserver.reset();
    state().configurationObserver.reset();
}

// One render, done again while the engine cannot do it in the current context, at most
// kMaxRenderRetries times; a render still refused then comes back as that status.
AVAudioEngineManualRenderingStatus renderRetrying(const BRManualRender& render, AVAudioFrameCount frames,
                                                  AVAudioPCMBuffer& buffer, const char* retryMessage) {
    // The first attempt does not count as a retry, so a render is tried at most 101 times, with no
    // pause in between.
    auto status = render(frames, buffer);
    for (int retries = 0;
         status == AVAudioEngineManualRenderingStatus::cannotDoInCurrentContext && retries < kMaxRenderRetries;
         ++retries) {
        // A null message retries without logging.
        if (retryMessage) BRLog(retryMessage);
        status = render(frames, buffer);
    }
    return status;
}

void setSessionFromSettings() {
    BRSettings::setSession(BRSettings::computedSessionCategory(), BRSettings::computedSessionOptions());
}

// Before the engine (re)starts on its device: when the device runs at another rate than the graph,
// the framework's rate becomes the device's and every bus at the old rate moves to the new one, so
// units reallocate and kernels, samples and effects run at what the device plays. A bus at another
// rate (behind a converting mixer) keeps its own.
void followDeviceRate() {
    auto engine = state().engine;
    // Manual rendering runs at its own format's rate; there is no device to follow.
    if (engine->isInManualRenderingMode()) return;
    const double rate = BRManager::deviceSampleRate();
    const double old = BRSettings::sampleRate();
    // Written as a negation so that NaN is turned away along with zero and negative rates.
    if (!(rate > 0) || rate == old) return;
    BRLog("The device runs at " + swiftDescription(rate) + " Hz; the engine follows it from " + swiftDescription(old) +
          " Hz");
    BRSettings::setSampleRate(rate);
    // Units are prepared once every bus has moved, not between two of them.
    engine->changeTogether([&] {
        for (const auto& node : engine->attachedNodes()) {
            for (NSUInteger bus = 0; bus < node->numberOfOutputs(); ++bus) {
                const auto format = node->outputFormat(bus);
                // With an old rate of 44100 and a device at 48000, a bus at 44100 is reconnected
                // at 48000 and one at 22050 is skipped.
                if (!format || format->sampleRate() != old) continue;
                // The full list of destinations is read and passed on together, so a bus that
                // feeds several nodes keeps them all.
                const auto points = engine->outputConnectionPoints(node, bus);
                if (points.empty()) continue;
                engine->connect(node, points, bus, AVAudioFormat::standard(rate, format->channelCount()));
            }
        }
    });
}
}  // namespace

// Has a side effect when audio input is enabled: asking `AVAudioEngine` for its input node creates
// that node on first access, so the input is part of the graph before the engine starts.
std::shared_ptr<AVAudioEngine> BRManager::engine() {
    auto engine = state().engine;
    if (BRSettings::audioInputEnabled()) engine->inputNode();
    return engine;
}

// Replaces the pointer only: the previous engine is not stopped, and neither output nor final
// mixer is connected to the new one.
void BRManager::setEngine(std::shared_ptr<AVAudioEngine> engine) { state().engine = std::move(engine); }
bool BRManager::shouldBeRunning() { return state().shouldBeRunning; }
void BRManager::setShouldBeRunning(bool value) { state().shouldBeRunning = value; }

double BRManager::deviceSampleRate() {
    auto engine = state().engine;
    if (engine->isInManualRenderingMode()) return engine->manualRenderingFormat()->sampleRate();
    // Making the engine's device opens it once, and an opened device reports its rate to the session.
    engine->outputHardwareFormat();
    return AVAudioSession::sharedInstance()->sampleRate();
}

// The client is made on the first call and shared by all later ones.
const std::shared_ptr<BRMIDI>& BRManager::midi() {
    static const std::shared_ptr<BRMIDI> client = BRMIDI::create();
    return client;
}

std::shared_ptr<AVAudioFormat> BRManager::format() { return BRSettings::audioFormat(); }

std::shared_ptr<BRNode> BRManager::output() { return state().output; }

// Makes `node` the end of the signal path. A `BRMixer` becomes the final mixer itself; another
// node is connected to a newly made one, and null gets a new mixer with nothing connected from
// here. The final mixer is then connected to the engine's output node.
void BRManager::setOutput(std::shared_ptr<BRNode> node) {
    auto& s = state();
    s.output = node;
    if (!BRSettings::disableAVAudioSessionCategoryManagement()) {
        // A session that cannot be configured is logged and does not stop the output from being
        // connected.
        try {
            setSessionFromSettings();
        } catch (const NSError& e) {
            BRLog("Could not set session category: " + e.description());
        }
    }
    // Remembered only when the mixer was made here; one that the program supplied is not detached
    // below.
    auto previous = s.ownsFinalMixer ? s.finalMixer : nullptr;
    std::shared_ptr<BRMixer> mixer = std::dynamic_pointer_cast<BRMixer>(node);
    bool made = !mixer;
    if (made) {
        mixer = BRMixer::create();
        if (node) node->BROutput::connect(mixer, mixer->nextInput().bus);
    }
    setFinalMixer(mixer);
    // Must come after `setFinalMixer`, which resets the flag to false.
    s.ownsFinalMixer = made;
    auto engine = BRManager::engine();
    engine->connect(mixer->avAudioNode(), engine->outputNode(), BRSettings::audioFormat());
    // A mixer this holder made for an earlier output would otherwise stay in the engine for good.
    if (previous && previous != mixer) previous->detach();
}

std::shared_ptr<BRMixer> BRManager::finalMixer() { return state().finalMixer; }

void BRManager::setFinalMixer(std::shared_ptr<BRMixer> mixer) {
    auto& s = state();
    s.finalMixer = mixer;
    s.ownsFinalMixer = false;
    // Without a mixer the waiting nodes stay in their list for the next call.
    if (!mixer) return;
    // The list is taken over and emptied before connecting, so a later call does not connect the
    // same nodes again.
    auto waiting = std::move(s.internalConnections);
    s.internalConnections.clear();
    for (const auto& node : waiting) {
        if (node) node->BROutput::connect(mixer, mixer->nextInput().bus);
    }
}

const std::vector<std::shared_ptr<BRNode>>& BRManager::internalConnections() { return state().internalConnections; }

// Connects nothing, even when a final mixer exists: the nodes wait for the next `setFinalMixer` or
// `setOutput`.
void BRManager::setInternalConnections(std::vector<std::shared_ptr<BRNode>> nodes) {
    state().internalConnections = std::move(nodes);
}

void BRManager::disconnectAllInputs() {
    auto mixer = state().finalMixer;
    if (!mixer) return;
    auto node = mixer->avAudioNode();
    // A mixer node outside an engine has no connections to cut, so it is skipped.
    if (node->engine()) engine()->disconnectNodeInput(node);
}

// The order matters: the session is configured and activated first, then the observers are
// registered, then the device's rate is read and the engine started. A missing output is only
// logged, and the start goes on.
void BRManager::start() {
    auto& s = state();
    if (!s.output) BRLog("No output node has been set yet, no processing will happen.");
    BRTry([] { engine()->prepare(); });
    if (!BRSettings::disableAVAudioSessionCategoryManagement()) {
        setSessionFromSettings();
        BRTry([] { AVAudioSession::sharedInstance()->setActive(true); });
    }
    removeObservers();
    auto& center = NSNotificationCenter::defaultCenter();
    s.routeObserver = center.addObserver(AVAudioSessionRouteChangeNotification, nullptr,
                                         [](const NSNotification& n) { restartEngineAfterRouteChange(n); });
    // Registered without an object filter, so changes of other engines arrive too; the handler
    // compares the object itself.
    s.configurationObserver = center.addObserver(AVAudioEngineConfigurationChangeNotification, nullptr,
                                                 [](const NSNotification& n) { restartEngineAfterConfigurationChange(n); });
    BRTry([] {
        // The rate is read from the session, so this has to follow the session setup, and it must
        // precede the start so that the graph already runs at the device's rate.
        followDeviceRate();
        engine()->start();
        if (BRSettings::notificationsEnabled()) NSNotificationCenter::defaultCenter().post(BREngineStarted);
    });
    // Reached only when nothing above threw, so a failed start does not set the flag.
    s.shouldBeRunning = true;
}

// The form without exceptions: false means failure, with the reason in `error` if that is not
// null. The other overloads with an `error` parameter work the same way.
bool BRManager::start(std::optional<NSError>* error) {
    return catchingInto(error, [] { start(); });
}

// Needs a final mixer, so an output has to be set first; without one it logs and does not start
// the engine.
void BRManager::startWithPeriodicFunctions(const std::vector<std::shared_ptr<BRPeriodicFunction>>& functions) {
    auto mixer = state().finalMixer;
    if (!mixer) {
        BRLog("No output has been assigned yet.");
        return;
    }
    for (const auto& f : functions) {
        if (f) f->BROutput::connect(mixer, mixer->nextInput().bus);
    }
    start();
}

// Stops the engine before deactivating the session. By then the flag is cleared and the observers
// are gone, so neither a late notification nor a failing deactivation brings the engine back.
void BRManager::stop() {
    BRTry([] { engine()->stop(); });
    state().shouldBeRunning = false;
    removeObservers();
    if (BRSettings::disableAudioSessionDeactivationOnStop()) return;
    try {
        BRTry([] { AVAudioSession::sharedInstance()->setActive(false); });
    } catch (const NSError& e) {
        BRLog("couldn't stop session " + e.description());
        // Passed on after logging, so the caller learns of it although the engine has already
        // stopped.
        throw;
    }
}

bool BRManager::stop(std::optional<NSError>* error) {
    return catchingInto(error, [] { stop(); });
}

void BRManager::shutdown() {
    auto& s = state();
    // The old engine would otherwise keep rendering on its own with nothing holding it.
    if (s.engine && s.engine->isRunning()) s.engine->stop();
    // From here on everything is built on a fresh engine, so nodes attached to the old one are not
    // carried over.
    s.engine = std::make_shared<AVAudioEngine>();
    s.finalMixer.reset();
    // With mixer and flag cleared, `setOutput` sees no previous mixer to detach; the old one
    // belonged to the old engine. It then makes a new mixer and connects it in the new engine.
    s.ownsFinalMixer = false;
    setOutput(nullptr);
    // Observers from an earlier start may still be registered; this makes their handlers return
    // without restarting anything.
    s.shouldBeRunning = false;
}

bool BRManager::shutdown(std::optional<NSError>* error) {
    return catchingInto(error, [] { shutdown(); });
}

// Unlike `setOutput`, lets a session error reach the caller.
void BRManager::updateSessionCategoryAndOptions() {
    if (BRSettings::disableAVAudioSessionCategoryManagement()) return;
    setSessionFromSettings();
}

bool BRManager::updateSessionCategoryAndOptions(std::optional<NSError>* error) {
    return catchingInto(error, [] { updateSessionCategoryAndOptions(); });
}

void BRManager::restartEngineAfterRouteChange(const NSNotification& notification) {
    // The user info is copied into the body, which may run after the notification is gone.
    onMainQueue([userInfo = notification.userInfo] {
        // Checked when the body runs, not when the notification arrived, so a stop or restart in
        // between is respected.
        if (!BRSettings::enableRouteChangeHandling() || !shouldBeRunning() || engine()->isRunning()) return;
        if (!appMayRestart()) {
            BRLog("engine not restarted after route change since app was not active and does not support background audio");
            return;
        }
        std::optional<NSError> error;
        if (!catchingInto(&error, [] {
                // The new route may run at another rate, so the graph is moved to it before the
                // engine starts.
                followDeviceRate();
                engine()->start();
            })) {
            BRLog("error restarting engine after route change");
            return;
        }
        if (BRSettings::notificationsEnabled()) {
            // Sent only after a successful restart, with the user info of the notification that
            // caused it.
            NSNotificationCenter::defaultCenter().post(BREngineRestartedAfterRouteChange, nullptr, userInfo);
        }
    });
}

void BRManager::restartEngineAfterConfigurationChange(const NSNotification& notification) {
    onMainQueue([object = notification.object, userInfo = notification.userInfo] {
        // Ignores changes of other engines, including one replaced since the notification was
        // sent. The pointer is only compared here, never dereferenced.
        if (object != state().engine.get()) return;
        if (!BRSettings::enableCategoryChangeHandling() || engine()->isRunning() || !shouldBeRunning()) return;
        if (!appMayRestart()) {
            BRLog("engine not restarted after configuration change since app was not active and does not support "
                  "background audio");
            return;
        }
        std::optional<NSError> error;
        if (!catchingInto(&error, [] {
                followDeviceRate();
                engine()->start();
            })) {
            BRLog("error restarting engine after configuration change");
            return;
        }
        if (BRSettings::notificationsEnabled()) {
            NSNotificationCenter::defaultCenter().post(BREngineRestartedAfterConfigurationChange, nullptr, userInfo);
        }
    });
}

// Gives a mixer that is about to be connected as a source a sampler as input, if the engine is
// running and none of its inputs is connected. Returns null when no sampler is needed; otherwise
// the caller must release it after the connection is made.
std::shared_ptr<AVAudioNode> BRManager::addTemporaryInput(const std::shared_ptr<AVAudioNode>& node) {
    auto mixer = std::dynamic_pointer_cast<AVAudioMixerNode>(node);
    auto engine = BRManager::engine();
    if (!mixer || !engine->isRunning()) return nullptr;
    for (NSUInteger bus = 0; bus < mixer->numberOfInputs(); ++bus) {
        // One connected input is enough to make the sampler unnecessary.
        if (engine->inputConnectionPoint(mixer, bus)) return nullptr;
    }
    auto sampler = std::make_shared<AVAudioUnitSampler>();
    engine->attach(sampler);
    engine->connect(sampler, mixer, BRSettings::audioFormat());
    return sampler;
}

void BRManager::connect(const std::shared_ptr<AVAudioNode>& source, const std::shared_ptr<AVAudioNode>& destination,
                        const std::shared_ptr<AVAudioFormat>& format) {
    connect(source, destination, 0, 0, format);
}

// Attaches what is not yet in an engine, adds a temporary input if the source needs one, connects,
// and removes the helper again. Attaching comes first because `AVAudioEngine` connects only nodes
// attached to it.
void BRManager::connect(const std::shared_ptr<AVAudioNode>& source, const std::shared_ptr<AVAudioNode>& destination,
                        AVAudioNodeBus fromBus, AVAudioNodeBus toBus, const std::shared_ptr<AVAudioFormat>& format) {
    attachUnattachedNodes({source, destination});
    auto temporary = addTemporaryInput(source);
    engine()->connect(source, destination, fromBus, toBus, format);
    releaseTemporaryNodes({temporary});
}

void BRManager::connect(const std::shared_ptr<AVAudioNode>& source, const BRConnectionPoints& points,
                        AVAudioNodeBus fromBus, const std::shared_ptr<AVAudioFormat>& format) {
    // Points that are null or have no node are dropped, so the engine receives only destinations
    // that exist.
    BRConnectionPoints kept;
    std::vector<std::shared_ptr<AVAudioNode>> nodes{source};
    for (const auto& p : points) {
        if (p && p->node()) {
            kept.push_back(p);
            nodes.push_back(p->node());
        }
    }
    attachUnattachedNodes(nodes);
    auto temporary = addTemporaryInput(source);
    // Follows the attaching above, since the target mixers take part in connections of their own
    // here.
    auto grown = ensureMixerInputBuses(kept);
    engine()->connect(source, kept, fromBus, format);
    grown.push_back(temporary);
    // The helpers stay until the real connection stands; released earlier, they would no longer
    // serve as inputs while it is made.
    releaseTemporaryNodes(grown);
}

void BRManager::detach(const std::vector<std::shared_ptr<AVAudioNode>>& nodes) {
    for (const auto& n : nodes) {
        if (n && n->engine()) engine()->detach(n);
    }
}

// Logs one line per connection, in the form "(1]Mixer <format> -> (0]Output) bus: 0". It first
// walks backwards from the output node over the input connections to number the nodes, then lists
// where bus 0 of each one leads.
void BRManager::printConnections() {
    auto engine = BRManager::engine();
    std::vector<std::shared_ptr<AVAudioNode>> nodes;
    std::set<const AVAudioNode*> seen;
    std::vector<std::shared_ptr<AVAudioNode>> pending{engine->outputNode()};
    while (!pending.empty()) {
        auto node = pending.back();
        pending.pop_back();
        // A node that feeds several others is reached more than once; it is numbered the first
        // time only, which also ends the walk if the graph has a loop.
        if (!seen.insert(node.get()).second) continue;
        nodes.push_back(node);
        auto own = node->engine();
        if (!own) continue;
        for (NSUInteger bus = 0; bus < node->numberOfInputs(); ++bus) {
            auto point = own->inputConnectionPoint(node, bus);
            if (point && point->node()) pending.push_back(point->node());
        }
    }
    auto nameOf = [](const std::shared_ptr<AVAudioNode>& n) {
        auto unit = n->auAudioUnit();
        return unit ? unit->audioUnitName() : n->description();
    };
    std::vector<std::string> labels;
    std::size_t width = 0;
    const std::string count = std::to_string(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::string name = nameOf(nodes[i]);
        labels.push_back("(" + std::to_string(i) + "]" + name);
        // Measured with the node count instead of the index. An index is always smaller than the
        // count, so no label is wider than this.
        width = std::max(width, ("(" + count + "]" + name).size());
    }
    auto indexOf = [&](const std::shared_ptr<AVAudioNode>& n) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] == n) return i;
        }
        return std::nullopt;
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::string padded = labels[i];
        if (padded.size() < width) padded.append(width - padded.size(), ' ');
        auto format = nodes[i]->outputFormat(0);
        std::string description = format ? format->description() : "nil";
        // Drops what stands before the ":  " and puts the bracket back: "<F 1:  2 ch>" becomes "<2
        // ch>". A description without that separator is shown whole.
        auto split = description.find(":  ");
        std::string formatText = split == std::string::npos ? description : "<" + description.substr(split + 3);
        auto own = nodes[i]->engine();
        if (!own) continue;
        for (const auto& point : own->outputConnectionPoints(nodes[i], 0)) {
            auto target = point->node();
            auto index = target ? indexOf(target) : std::nullopt;
            // A destination that does not lead to the output node was not numbered, so there is no
            // label to print for it.
            if (!index) continue;
            BRLog(padded + " " + formatText + " -> " + labels[*index] + ") bus: " + std::to_string(point->bus()));
        }
    }
}

void BRManager::renderToFile(AVAudioFile& file, AVAudioFrameCount maximumFrameCount, double duration,
                             const std::function<void()>& prerender, const std::function<void(double)>& progress) {
    BRRenderToFile(*engine(), file, maximumFrameCount, duration, prerender, progress);
}

// Works in the engine it is given, not the shared one, and attaches nothing, so both nodes must
// already belong to that engine.
void BRConnect(AVAudioEngine& engine, const std::shared_ptr<AVAudioNode>& source,
               const std::shared_ptr<AVAudioNode>& destination) {
    engine.connect(source, destination, BRSettings::audioFormat());
}

// Renders `duration` seconds offline into the file. The engine is stopped if it runs, switched to
// manual rendering in the file's processing format, and started again; what it renders can then be
// written without conversion.
void BRRenderToFile(AVAudioEngine& engine, AVAudioFile& file, AVAudioFrameCount maximumFrameCount, double duration,
                    const std::function<void()>& prerender, const std::function<void(double)>& progress) {
    // Negated so that NaN is refused along with negative values. A duration of 0 passes and
    // renders no frames.
    if (!(duration >= 0)) throw engineExtensionError("Seconds needs to be a positive value");
    BRTry([&] {
        if (engine.isRunning()) engine.stop();
        engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, file.processingFormat(),
                                         maximumFrameCount);
        engine.reset();
        engine.start();
    });
    // Leave manual rendering on every path, also when rendering or writing fails.
    struct LeaveManualRendering {
        AVAudioEngine& engine;
        ~LeaveManualRendering() {
            // An exception that leaves a destructor ends the program, so failures while cleaning
            // up are dropped here and an error already under way reaches the caller.
            try {
                BRTry([this] {
                    engine.stop();
                    engine.disableManualRenderingMode();
                });
            } catch (...) {
            }
        }
    } leave{engine};

    auto buffer = AVAudioPCMBuffer::create(engine.manualRenderingFormat(), engine.manualRenderingMaximumFrameCount());
    if (!buffer) throw engineExtensionError("Couldn't create buffer in renderToFile");
    // Runs with the engine started but no frame rendered yet, so a player started here begins with
    // the first frame.
    if (prerender) prerender();
    // Rounded down to whole frames: 0.1 s at 11025 Hz is 1102.5 and gives 1102.
    auto target = static_cast<AVAudioFramePosition>(std::floor(engine.manualRenderingFormat()->sampleRate() * duration));
    BRRenderFramesToFile(
        file, *buffer, target,
        [&engine](AVAudioFrameCount frames, AVAudioPCMBuffer& into) { return engine.renderOffline(frames, into); },
        progress);
}

// `frames` is the file position to reach, not a number to add: a file that already stands at 1000
// gets only the rest.
void BRRenderFramesToFile(AVAudioFile& file, AVAudioPCMBuffer& buffer, AVAudioFramePosition frames,
                          const BRManualRender& render, const std::function<void(double)>& progress) {
    while (file.framePosition() < frames) {
        // The last request is cut to what is missing. With a capacity of 4096 and 10000 frames,
        // full renders ask for 4096, 4096 and 1808.
        auto missing = static_cast<AVAudioFrameCount>(
            std::min<AVAudioFramePosition>(buffer.frameCapacity(), frames - file.framePosition()));
        auto status = renderRetrying(render, missing, buffer, "renderToFile cannotDoInCurrentContext");
        // Each status but success ends the rendering, also a refusal that outlasted the retries;
        // `test` is more lenient and accepts missing input data.
        if (status != AVAudioEngineManualRenderingStatus::success) {
            throw engineExtensionError("renderToFile render error");
        }
        file.write(buffer);
        // The loop is entered only with the position below `frames`, so the divisor is above 0.
        // The cap holds the value at 1 should a write end beyond the target.
        if (progress) progress(std::min(1.0, double(file.framePosition()) / double(frames)));
    }
}

namespace {
// Kept outside `State`, so `shutdown` does not drop the tester.
std::shared_ptr<BRTester>& testerSlot() {
    static std::shared_ptr<BRTester> tester;
    return tester;
}
}  // namespace

std::shared_ptr<BRTester> BRManager::tester() { return testerSlot(); }
void BRManager::setTester(std::shared_ptr<BRTester> tester) { testerSlot() = std::move(tester); }

// Pulls a node through a `BRTester` in offline rendering, without using a device. The tester
// becomes the output, the engine is restarted in manual mode, and buffers are rendered until the
// sample time covers the duration.
void BRManager::test(const std::shared_ptr<BRNode>& node, double duration, const std::function<void()>& afterStart) {
    const double count = std::floor(BRSettings::audioFormat()->sampleRate() * duration);
    // Refuses negative and NaN counts, and those that do not fit in 32 bits, before the cast
    // below, which would be undefined for them. At 44100 Hz the limit is reached after about 48695
    // seconds.
    if (!(count >= 0) || count > std::numeric_limits<std::int32_t>::max()) {
        throw NSError(NSOSStatusErrorDomain, kAudio_ParamError,
                      {{NSLocalizedDescriptionKey, "The test duration gives no valid sample count"}});
    }
    const auto samples = static_cast<std::int32_t>(count);
    auto tester = BRTester::create(node, samples);
    setTester(tester);
    setOutput(tester);
    auto engine = BRManager::engine();
    BRTry([&] {
        // The mode cannot change while the engine runs (also after an earlier test).
        if (engine->isRunning()) engine->stop();
        engine->reset();
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 4096);
        engine->start();
    });
    // Called with the engine running and the tester not yet started, before the first render.
    if (afterStart) afterStart();
    tester->start();
    auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), engine->manualRenderingMaximumFrameCount());
    if (!buffer) throw engineExtensionError("Couldn't create buffer in test");
    auto render = [&engine](AVAudioFrameCount frames, AVAudioPCMBuffer& into) {
        // Starts as an error, so a render that never assigns its status counts as failed.
        auto status = AVAudioEngineManualRenderingStatus::error;
        BRTry([&] { status = engine->renderOffline(frames, into); });
        return status;
    };
    // Asks for whole buffers, so it may go past the end: 10000 samples with a capacity of 4096
    // take three full renders, 12288 in all.
    while (engine->manualRenderingSampleTime() < samples) {
        switch (renderRetrying(render, buffer->frameCapacity(), *buffer, nullptr)) {
            case AVAudioEngineManualRenderingStatus::success:
            // Missing input data does not fail a test; the loop simply goes on.
            case AVAudioEngineManualRenderingStatus::insufficientDataFromInputNode:
                break;
            default:
                throw engineExtensionError("test render error");
        }
    }
    // Stops the tester only; the engine is neither stopped nor taken out of manual rendering here.
    tester->stop();
}

// Plays a node on the device for the given time, blocking the calling thread. The engine is
// started again after the stop, so it is running when this returns.
void BRManager::auditionTest(const std::shared_ptr<BRNode>& node, double duration) {
    const double micros = std::floor(duration * 1e6);
    // Turns away NaN, negative durations and anything from 2^32 microseconds up, about 71.6
    // minutes.
    if (!(micros >= 0) || micros >= 4294967296.0) {
        throw NSError(NSOSStatusErrorDomain, kAudio_ParamError,
                      {{NSLocalizedDescriptionKey, "The audition duration is out of range"}});
    }
    setOutput(node);
    start();
    // Comes after the start, so the engine already runs when the node begins to play; a node that
    // cannot be toggled is just left connected.
    if (auto toggleable = std::dynamic_pointer_cast<BRToggleable>(node)) toggleable->play();
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(micros)));
    stop();
    start();
}

std::optional<std::vector<std::shared_ptr<BRDevice>>> BRManager::inputDevices() {
    auto inputs = AVAudioSession::sharedInstance()->availableInputs();
    // No list at all gives nullopt, which callers can tell apart from an empty list.
    if (!inputs) return std::nullopt;
    std::vector<std::shared_ptr<BRDevice>> devices;
    for (const auto& port : *inputs) {
        if (!port) continue;
        // A port without data sources is one device; a port with three gives up to three, one for
        // each source.
        if (port->dataSources().empty()) {
            devices.push_back(std::make_shared<BRDevice>(*port));
            continue;
        }
        for (const auto& source : port->dataSources()) {
            if (source) devices.push_back(std::make_shared<BRDevice>(port->portName(), BRDeviceID(*port, *source)));
        }
    }
    return devices;
}

std::optional<std::vector<std::shared_ptr<BRDevice>>> BRManager::outputDevices() {
    const auto& outputs = AVAudioSession::sharedInstance()->currentRoute()->outputs();
    // Here an empty route gives nullopt, so a returned list comes from at least one port.
    if (outputs.empty()) return std::nullopt;
    std::vector<std::shared_ptr<BRDevice>> devices;
    for (const auto& port : outputs) {
        if (port) devices.push_back(std::make_shared<BRDevice>(port->portName(), port->UID()));
    }
    return devices;
}

// The preferred input wins, even if the current route uses another one; without a preference it is
// the route's first input, and null when there is none.
std::shared_ptr<BRDevice> BRManager::inputDevice() {
    auto session = AVAudioSession::sharedInstance();
    auto port = session->preferredInput();
    if (!port) {
        const auto& inputs = session->currentRoute()->inputs();
        if (!inputs.empty()) port = inputs.front();
    }
    return port ? std::make_shared<BRDevice>(*port) : nullptr;
}

std::shared_ptr<BRDevice> BRManager::outputDevice() {
    const auto& outputs = AVAudioSession::sharedInstance()->currentRoute()->outputs();
    if (outputs.empty() || !outputs.front()) return nullptr;
    return std::make_shared<BRDevice>(outputs.front()->portName(), outputs.front()->UID());
}

void BRManager::setInputDevice(const BRDevice& device) {
    // Looked up at the time of the call, so a device object kept after its port has gone leads to
    // the error below and leaves the session unchanged.
    auto port = device.matchingPort();
    if (!port) throwBRError(BRError::DeviceNotFound);
    auto session = AVAudioSession::sharedInstance();
    session->setPreferredInput(port);
    // The port is chosen first because the data source is selected on the session's input port. A
    // device without a matching source leaves that selection alone.
    if (auto source = device.matchingDataSource()) session->setInputDataSource(source);
}

void BRManager::setOutputDevice(const BRDevice&) {}
