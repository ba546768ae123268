/*
 * Connects a parameter tree to the nodes of one instrument: a value set on the tree is matched
 * with a table row, written to its node and announced by notification, and reads go back through
 * the same row. Creation builds the object and then sets it up: tree, callbacks, starting values,
 * control thread, in that order. The render thread takes no lock; it leaves values in atomics and
 * messages in a queue, which the control thread applies under control_, the lock that presets,
 * pedal and wheels also take. Methods holding that lock call others that take it again, so it has
 * to be a recursive mutex.
 */
#include "tessaline/audio/Conductor.hpp"

#include <cmath>
#include <cstdio>
#include <random>

#include "brindle/internals/BRHelpers.hpp"
#include "brindle/internals/BRManager.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/foundation/OSLogSink.hpp"
#include "platform/foundation/UUID.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/PresetsManager.hpp"

// What the tree's callbacks reach the Conductor through. They hold no strong reference (a host may
// keep the tree longer than the Conductor lives), and the Conductor waits for running callbacks
// before it goes, so it is never destroyed from inside one of them.
struct Conductor::Anchor {
    std::atomic<Conductor*> conductor{nullptr};
    // Counts the callbacks now inside `with`, including those that found no Conductor.
    std::atomic<int> users{0};

    template <class F, class R>
    R with(F&& f, R absent) {
        // The count goes up before the pointer is read, while close clears the pointer before it
        // reads the count. With the default sequentially consistent order, either the callback
        // sees null or close sees the callback counted and waits. Swapping either pair, or
        // weakening the order, would let a callback use a Conductor that is being destroyed.
        users.fetch_add(1);
        Conductor* c = conductor.load();
        R result = c ? f(*c) : absent;
        users.fetch_sub(1);
        return result;
    }
    void close() {
        conductor.store(nullptr);
        while (users.load() != 0) std::this_thread::yield();
    }
};

namespace {
// Position to plain value; `from` below is the way back. The ranges passed here are those of the
// nodes and can differ from the display table's: the limiter shows 0 … 1 but drives a pre-gain of
// -20 … 0, so position 0.5 sets -10.
double on(float x, double lower, double upper, double taper = 1) { return denormalized(x, lower, upper, taper); }
float from(double v, double lower, double upper, double taper = 1) {
    return static_cast<float>(normalized(v, lower, upper, taper));
}

// One row per control: how a value is applied, and how the node state is read back.
struct Row {
    // A pointer to member, so that one static table serves all Conductors; it is resolved against
    // the object at hand.
    InstrumentParameter Conductor::*control;
    void (*apply)(Conductor&, float);
    float (*read)(Conductor&);
};

TessalineInstrument& in(Conductor& c) { return *c.instrument; }
GeneratorBank& core(Conductor& c) { return *c.instrument->core; }
// Settings common to both layers, such as mono, glide and the envelopes, are read back from this
// sampler alone.
BRSampler& s1(Conductor& c) { return *c.instrument->core->sampler1; }

float soundID(const std::optional<SFZDefinition>& sfz) { return sfz ? static_cast<float>(sfz->id) : 0.0f; }

// The sound database as the layer-sound operation reads it.
std::shared_ptr<SFZCollectionFromDB> installedSounds() {
    const auto folder = FileConstants::soundsFolderPath();
    // Callers must expect null: the fallback then leaves the sound number as it is, and the random
    // choice skips the layer.
    if (!folder) return nullptr;
    return SFZCollectionFromDB::create(FileConstants::assetsBundleID, *folder, FileConstants::soundDatabaseName);
}

// The sound a layer-sound value plays: the value itself, unless a unit falls back and the installed
// sounds lack it.
float installedSound(const Conductor& c, int layer, float x) {
    // The finite test keeps NaN and infinities out of the integer lookup. When the fallback is on
    // and sound 500 is not in a database whose first entry is sound 2, the result is 2; with no
    // database or an empty one the number passes through unchanged.
    if (!c.unknownSoundsFallBack.load() || !std::isfinite(x)) return x;
    const auto db = installedSounds();
    if (!db || db->sfzs().empty() || sfzWithID(*db, saturatingInt64(x))) return x;
    const SFZDefinition& first = db->sfzs().front();
    os_log_with_type(OS_LOG_DEFAULT(), OSLogType::error,
                     "Tessaline: layer " + std::to_string(layer) + " sound " + std::to_string(saturatingInt64(x)) +
                         " is not installed; it plays sound " + std::to_string(first.id) + " (" + first.name +
                         ") instead");
    return static_cast<float>(first.id);
}

// In the order `parameterChanged` tests them.
const std::vector<Row>& rows() {
    // In each row the two functions must use the same range and taper, or a value would read back
    // as another one: delay time at 0.5 sets 0.01 + 0.99 · 0.25 = 0.2575, which reads back as 0.5.
    // The delay mix is turned round both ways, so 0.3 is stored as 0.7 and read as 0.3. The render
    // path also compares with these readings to decide whether a value is new.
    static const std::vector<Row> table = {
        {&Conductor::volumeMasterControl, [](Conductor& c, float x) { in(c).masterAttenuator->setVolume(on(x, 0, 1.1)); },
         [](Conductor& c) { return from(in(c).masterAttenuator->volume(), 0, 1.1); }},
        {&Conductor::layer1VolumeControl, [](Conductor& c, float x) { s1(c).setMasterVolume(on(x, 0, 10)); },
         [](Conductor& c) { return from(s1(c).masterVolume(), 0, 10); }},
        {&Conductor::layer2VolumeControl, [](Conductor& c, float x) { core(c).sampler2->setMasterVolume(on(x, 0, 10)); },
         [](Conductor& c) { return from(core(c).sampler2->masterVolume(), 0, 10); }},
        {&Conductor::layer1SoundControl, [](Conductor& c, float x) { core(c).setLayer1Sound(installedSound(c, 1, x)); },
         [](Conductor& c) { return soundID(core(c).layer1SFZ); }},
        {&Conductor::layer2SoundControl, [](Conductor& c, float x) { core(c).setLayer2Sound(installedSound(c, 2, x)); },
         [](Conductor& c) { return soundID(core(c).layer2SFZ); }},
        {&Conductor::tremoloDepthControl, [](Conductor& c, float x) { in(c).tremolo->setDepth(on(x, 0, 1)); },
         [](Conductor& c) { return float(in(c).tremolo->depth()); }},
        {&Conductor::reverbEnableControl, [](Conductor& c, float x) { in(c).reverbInputBypass->setVolume(on(x, 0, 1)); },
         [](Conductor& c) { return float(in(c).reverbInputBypass->volume()); }},
        {&Conductor::reverbSizeControl, [](Conductor& c, float x) { in(c).reverb->setFeedback(on(x, 0.5, 0.99)); },
         [](Conductor& c) { return from(in(c).reverb->feedback(), 0.5, 0.99); }},
        {&Conductor::reverbMixControl, [](Conductor& c, float x) { in(c).reverbOutputAmplifier->setVolume(on(x, 0, 1)); },
         [](Conductor& c) { return float(in(c).reverbOutputAmplifier->volume()); }},
        {&Conductor::limiterControl, [](Conductor& c, float x) { in(c).limiter.limiter->setPreGain(on(x, -20, 0)); },
         [](Conductor& c) { return from(in(c).limiter.limiter->preGain(), -20, 0); }},
        {&Conductor::autopanControl,
         [](Conductor& c, float x) {
             in(c).autopan->setDepth(x);
             // One control moves depth and frequency together: 0.5 gives depth 0.5 and frequency
             // 2.625. The depth is the position itself, so reading it back is enough.
             in(c).autopan->setFrequency(on(x, 0.25, 5));
         },
         [](Conductor& c) { return float(in(c).autopan->depth()); }},
        {&Conductor::delayEnableControl, [](Conductor& c, float x) { in(c).delayMixer->setBalance(on(x, 0, 1)); },
         [](Conductor& c) { return float(in(c).delayMixer->balance()); }},
        {&Conductor::delayTimeControl, [](Conductor& c, float x) { in(c).delay->setTime(on(x, 0.01, 1, 2)); },
         [](Conductor& c) { return from(in(c).delay->time(), 0.01, 1, 2); }},
        {&Conductor::delayFeedbackControl, [](Conductor& c, float x) { in(c).delay->setFeedback(on(x, 0, 1)); },
         [](Conductor& c) { return float(in(c).delay->feedback()); }},
        {&Conductor::delayMixControl, [](Conductor& c, float x) { in(c).delay->setDryWetMix(on(1 - x, 0, 1)); },
         [](Conductor& c) { return float(1 - in(c).delay->dryWetMix()); }},
        {&Conductor::monoEnableControl,
         [](Conductor& c, float x) {
             // A position above 0 turns both samplers on, and the reading is then 1 whatever the
             // position was.
             s1(c).setIsMonophonic(x > 0);
             core(c).sampler2->setIsMonophonic(x > 0);
         },
         [](Conductor& c) { return s1(c).isMonophonic() ? 1.0f : 0.0f; }},
        {&Conductor::glideTimeControl, [](Conductor& c, float x) { core(c).setGlide(x); },
         [](Conductor& c) { return from(s1(c).glideRate(), 0, 0.5); }},
        {&Conductor::attackControl, [](Conductor& c, float x) { core(c).setAttack(x); },
         [](Conductor& c) { return from(s1(c).attackDuration(), 0, 3); }},
        {&Conductor::decayControl, [](Conductor& c, float x) { core(c).setDecay(x); },
         [](Conductor& c) { return from(s1(c).decayDuration(), 0, 3); }},
        {&Conductor::sustainControl, [](Conductor& c, float x) { core(c).setSustain(x); },
         [](Conductor& c) { return float(s1(c).sustainLevel()); }},
        {&Conductor::releaseControl, [](Conductor& c, float x) { core(c).setRelease(x); },
         [](Conductor& c) { return from(s1(c).releaseDuration(), 0.05, 8, 1.505); }},
        {&Conductor::layer1DetuneControl, [](Conductor& c, float x) { core(c).setLayer1Detune(x); },
         [](Conductor& c) { return from(core(c).sampler1Detune, -1, 1); }},
        {&Conductor::layer1SemiControl, [](Conductor& c, float x) { core(c).setLayer1Semitone(x); },
         [](Conductor& c) { return from(core(c).sampler1SemitoneOffset, -12, 12); }},
        {&Conductor::layer1PanControl, [](Conductor& c, float x) { core(c).sampler1Panner->setPan(on(x, -1, 1)); },
         [](Conductor& c) { return from(core(c).sampler1Panner->pan(), -1, 1); }},
        {&Conductor::layer2DetuneControl, [](Conductor& c, float x) { core(c).setLayer2Detune(x); },
         [](Conductor& c) { return from(core(c).sampler2Detune, -1, 1); }},
        {&Conductor::layer2SemiControl, [](Conductor& c, float x) { core(c).setLayer2Semitone(x); },
         [](Conductor& c) { return from(core(c).sampler2SemitoneOffset, -12, 12); }},
        {&Conductor::layer2PanControl, [](Conductor& c, float x) { core(c).sampler2Panner->setPan(on(x, -1, 1)); },
         [](Conductor& c) { return from(core(c).sampler2Panner->pan(), -1, 1); }},
        {&Conductor::phaserEnableControl, [](Conductor& c, float x) { in(c).phaserMixer->setBalance(on(x, 0, 1)); },
         [](Conductor& c) { return float(in(c).phaserMixer->balance()); }},
        {&Conductor::phaserSpeedControl, [](Conductor& c, float x) { in(c).phaser->setLfoBPM(on(x, 1, 200)); },
         [](Conductor& c) { return from(in(c).phaser->lfoBPM(), 1, 200); }},
        {&Conductor::phaserFeedbackControl, [](Conductor& c, float x) { in(c).phaser->setFeedback(on(x, 0, 0.8)); },
         [](Conductor& c) { return from(in(c).phaser->feedback(), 0, 0.8); }},
        {&Conductor::phaserNotchControl, [](Conductor& c, float x) { in(c).phaser->setNotchWidth(on(x, 100, 3000)); },
         [](Conductor& c) { return from(in(c).phaser->notchWidth(), 100, 3000); }},
        {&Conductor::filterEnableControl,
         [](Conductor& c, float x) {
             s1(c).setFilterEnable(x > 0);
             core(c).sampler2->setFilterEnable(x > 0);
         },
         [](Conductor& c) { return s1(c).filterEnable() ? 1.0f : 0.0f; }},
        {&Conductor::filterCutoffControl, [](Conductor& c, float x) { core(c).setFilterCutoff(x); },
         [](Conductor& c) { return from(s1(c).filterCutoff(), 0, 10); }},
        {&Conductor::filterRezControl, [](Conductor& c, float x) { core(c).setFilterResonance(x); },
         [](Conductor& c) { return from(s1(c).filterResonance(), 0, 20); }},
        {&Conductor::filterTrackingControl, [](Conductor& c, float x) { core(c).setFilterTracking(x); },
         [](Conductor& c) { return from(s1(c).keyTrackingFraction(), 0, 2); }},
        {&Conductor::filterAttackControl, [](Conductor& c, float x) { core(c).setFilterAttack(x); },
         [](Conductor& c) { return from(s1(c).filterAttackDuration(), 0, 3); }},
        {&Conductor::filterDecayControl, [](Conductor& c, float x) { core(c).setFilterDecay(x); },
         [](Conductor& c) { return from(s1(c).filterDecayDuration(), 0, 3); }},
        {&Conductor::filterSustainControl, [](Conductor& c, float x) { core(c).setFilterSustain(x); },
         [](Conductor& c) { return from(s1(c).filterSustainLevel(), 0, 1); }},
        {&Conductor::filterReleaseControl, [](Conductor& c, float x) { core(c).setFilterRelease(x); },
         [](Conductor& c) { return from(s1(c).filterReleaseDuration(), 0.05, 8); }},
        {&Conductor::filterStrengthControl, [](Conductor& c, float x) { core(c).setFilterStrength(x); },
         [](Conductor& c) { return from(s1(c).filterStrength(), 0, 25); }},
    };
    return table;
}

// The tree's, the presets' and the MIDI-learn records' order.
constexpr InstrumentParameter Conductor::*kAllParameters[] = {
    &Conductor::volumeMasterControl,   &Conductor::tremoloDepthControl,  &Conductor::layer1VolumeControl,
    &Conductor::layer2VolumeControl,   &Conductor::layer1SoundControl,   &Conductor::layer2SoundControl,
    &Conductor::reverbEnableControl,   &Conductor::reverbSizeControl,    &Conductor::reverbMixControl,
    &Conductor::limiterControl,        &Conductor::autopanControl,       &Conductor::delayEnableControl,
    &Conductor::delayTimeControl,      &Conductor::delayFeedbackControl, &Conductor::delayMixControl,
    &Conductor::monoEnableControl,     &Conductor::glideTimeControl,     &Conductor::attackControl,
    &Conductor::decayControl,          &Conductor::sustainControl,       &Conductor::releaseControl,
    &Conductor::layer1SemiControl,     &Conductor::layer1DetuneControl,  &Conductor::layer1PanControl,
    &Conductor::layer2SemiControl,     &Conductor::layer2DetuneControl,  &Conductor::layer2PanControl,
    &Conductor::phaserEnableControl,   &Conductor::phaserSpeedControl,   &Conductor::phaserFeedbackControl,
    &Conductor::phaserNotchControl,    &Conductor::filterEnableControl,  &Conductor::filterCutoffControl,
    &Conductor::filterRezControl,      &Conductor::filterTrackingControl, &Conductor::filterAttackControl,
    &Conductor::filterDecayControl,    &Conductor::filterSustainControl, &Conductor::filterReleaseControl,
    &Conductor::filterStrengthControl,
};

// The count must be at least 1, since count - 1 would wrap round at 0; pickRandomSounds tests for
// an empty list first. The engine is kept per thread, so calls from several threads need no lock,
// and it is seeded once in each.
std::size_t systemRandomIndex(std::size_t count) {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
}
}  // namespace

// Set-up runs after construction is complete, because it sends values through callbacks that use
// the whole object and starts a thread on it. An empty function selects the system's random
// source.
std::shared_ptr<Conductor> Conductor::create(RandomIndex random, InitialSounds sounds) {
    std::shared_ptr<Conductor> c(new Conductor(random ? std::move(random) : RandomIndex(systemRandomIndex), sounds));
    c->setUp();
    return c;
}

Conductor::Conductor(RandomIndex random, InitialSounds sounds)
    : uid(UUID().uuidString()),
      instrument(std::make_unique<TessalineInstrument>()),
      midi(BRManager::midi()),
      testOsc(BROscillator::create(BRTable(BRTableType::square))),
      random_(std::move(random)),
      initialSounds_(sounds),
      anchor_(std::make_shared<Anchor>()) {}

void Conductor::setUp() {
    os_log_console("deboog: inited conductor " + uid);
    std::vector<std::shared_ptr<AUParameterNode>> children;
    for (InstrumentParameter* p : allParameters()) {
        p->instrumentID = instrument->uid;
        children.push_back(p->param);
    }
    parameterTree = AUParameterTree::createTree(std::move(children));
    // Must come before the starting values are set: a callback that finds null does nothing, and
    // the nodes would miss them.
    anchor_->conductor.store(this);
    parameterTree->setImplementorValueObserver([anchor = anchor_](AUParameter* param, AUValue value) {
        // The comma expression supplies a dummy 0, because `with` has to return a value and
        // parameterChanged gives none.
        anchor->with([&](Conductor& c) { return (c.parameterChanged(*param, value), 0); }, 0);
    });
    parameterTree->setImplementorValueProvider([anchor = anchor_](AUParameter* param) {
        return anchor->with([&](Conductor& c) { return c.currentValue(*param); }, AUValue(0));
    });
    parameterTree->setImplementorStringFromValueCallback([anchor = anchor_](AUParameter* param, const AUValue* value) {
        return anchor->with([&](Conductor& c) { return c.valueString(*param, value); }, std::string());
    });
    // Starting values go through the tree, so nodes and parameters begin in agreement. A control's
    // own override wins over the table's default.
    for (InstrumentParameter* p : allParameters())
        p->param->setValue(p->defaultOverride.value_or(p->baseParameter.defaultNormalizedValue()));
    // The random choice follows the defaults, which would otherwise overwrite it. The thread
    // starts last, when the tree and its values are in place.
    if (initialSounds_ == InitialSounds::random) pickRandomSounds();
    controlThread_ = std::thread([this] { controlLoop(); });
}

// The flag is set before the counter moves, so the woken thread sees it. Notifying alone would not
// do, as the wait returns only once the counter has changed. The thread is joined here because it
// uses members that are destroyed after this body; closing the anchor then waits for callbacks
// from other threads.
Conductor::~Conductor() {
    stopping_.store(true);
    wake_.fetch_add(1);
    wake_.notify_one();
    if (controlThread_.joinable()) controlThread_.join();
    anchor_->close();
}

void Conductor::pickRandomSounds() {
    for (InstrumentParameter* layer : {&layer1SoundControl, &layer2SoundControl}) {
        const auto db = installedSounds();
        if (!db || db->sfzs().empty()) continue;
        // Holds an index from a supplied function within the list: 12 for a list of 10 becomes 9.
        // The empty test above keeps size - 1 from wrapping.
        const std::size_t i = std::min(random_(db->sfzs().size()), db->sfzs().size() - 1);
        layer->param->setValue(static_cast<float>(db->sfzs()[i].id));
    }
}

// The pointers lead into this object and are valid only while it lives.
std::vector<InstrumentParameter*> Conductor::allParameters() {
    std::vector<InstrumentParameter*> all;
    all.reserve(BaseParameter::count);
    for (auto member : kAllParameters) all.push_back(&(this->*member));
    return all;
}

InstrumentParameter& Conductor::control(BaseParameter parameter) {
    for (auto member : kAllParameters)
        if ((this->*member).baseParameter == parameter) return this->*member;
    return volumeMasterControl;  // every parameter has its control
}

void Conductor::parameterChanged(AUParameter& param, AUValue x) {
    std::lock_guard lock(control_);
    const std::string& key = param.identifier();
    for (const Row& row : rows())
        if (key == (this->*row.control).fullKey()) row.apply(*this, x);
    // The bound keeps the cast within range and ensures that fromRaw has a value to dereference.
    // The row is applied first, so the nodes already have the value when the notification is
    // posted.
    if (param.address() < static_cast<AUParameterAddress>(BaseParameter::count))
        postParameterChange(*BaseParameter::fromRaw(static_cast<int>(param.address())), x);
}

float Conductor::playedValue(const InstrumentParameter& p) {
    for (const Row& row : rows())
        if (&(this->*row.control) == &p) return row.read(*this);
    // NaN differs from every number, so a control without a row counts as changed when
    // applyRenderValues compares.
    return NAN;
}

AUValue Conductor::currentValue(const AUParameter& param) {
    const AUParameterAddress a = param.address();
    // Unequal counts mean that the render thread has written a value the control thread has not
    // finished applying. That value is the newer one and is returned without the lock; the node
    // would still give the old one.
    if (a < static_cast<AUParameterAddress>(BaseParameter::count) &&
        renderWrites_[a].load(std::memory_order_acquire) != appliedWrites_[a].load(std::memory_order_acquire))
        return renderValue_[a].load(std::memory_order_relaxed);
    std::lock_guard lock(control_);
    for (const Row& row : rows())
        if ((this->*row.control).param.get() == &param) return row.read(*this);
    return 0;
}

std::string Conductor::valueString(const AUParameter& param, const AUValue* value) const {
    char text[64];
    if (!value) return "0.000";
    // The address is wider than int, so it is tested before the cast; larger ones become -1, which
    // fromRaw refuses, as it does 40 … 63. Known parameters show their plain value with two
    // decimals: volume at 0.777 gives 0.8547 and the text "0.85".
    if (const auto base = BaseParameter::fromRaw(param.address() < 64 ? static_cast<int>(param.address()) : -1))
        std::snprintf(text, sizeof text, "%.2f", base->denormalize(*value));
    else
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(*value));
    return text;
}

void Conductor::post(const std::string& name, NSUserInfo userInfo) {
    LocalNotificationCenter::shared().center.post(name, &uid, std::move(userInfo));
}

void Conductor::postParameterChange(BaseParameter parameter, float value) {
    post(parameter.identifier(), {{"normalized", value}, {"param", parameter}});
}

void Conductor::setParameterFromRenderThread(AUParameterAddress address, AUValue value) {
    // The bound protects the array index and also the shift below, which must stay under 64.
    if (address >= static_cast<AUParameterAddress>(BaseParameter::count)) return;
    // The value is stored before the count is raised with release order, so a reader that sees the
    // new count also sees this value or a later one. The pending bit and the wake-up follow, once
    // there is something to fetch.
    renderValue_[address].store(value, std::memory_order_relaxed);
    renderWrites_[address].fetch_add(1, std::memory_order_release);
    // One bit per parameter, so writes that pile up before the control thread runs merge: after
    // 0.2 and then 0.5, only 0.5 is applied.
    renderPending_.fetch_or(std::uint64_t(1) << address, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
}

void Conductor::sendFromRenderThread(const RenderMIDIMessage& message) {
    // Messages are queued one by one instead of being merged. One that the queue does not accept
    // is dropped, and the control thread is not woken for it.
    if (!renderMessages_.push(message)) return;
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
}

void Conductor::applyPendingChanges() {
    std::lock_guard lock(control_);
    // Parameter values go first, so a controller message handled in the same pass has the last
    // word on a parameter it also moves.
    applyRenderValues();
    RenderMIDIMessage m;
    while (renderMessages_.pop(m)) {
        switch (m.kind) {
        case RenderMIDIMessage::controller:
            // The voices took their part at its frame on the render thread.
            LocalNotificationCenter::shared().center.post(
                "MIDIController", this, {{"channel", m.channel}, {"controller", m.data1}, {"value", m.data2}});
            // The notification above goes out for all channels; the channel test limits only the
            // effect on parameters.
            if (passes(m.channel)) controllerParameters(m.data1, m.data2);
            break;
        case RenderMIDIMessage::pitchWheel:
            // Joins two 7-bit halves, low one first: 0 and 64 give 8192 / 16384 = 0.5, the centre,
            // and 127 and 127 give 16383 / 16384, just below 1.
            post(PitchBendViaMIDI, {{"pitchBend", static_cast<float>(m.data1 + 128 * m.data2) / 16384.0f}});
            break;
        case RenderMIDIMessage::unhandled:
            os_log_console("deboog: non midi note event");
            break;
        }
    }
}

void Conductor::applyRenderValues() {
    // Fetches and clears the bits in one step. A write that arrives afterwards sets its bit again
    // and is dealt with in the next pass.
    std::uint64_t pending = renderPending_.exchange(0, std::memory_order_acq_rel);
    for (InstrumentParameter* p : allParameters()) {
        const auto a = static_cast<std::size_t>(p->baseParameter.rawValue());
        if (!(pending & (std::uint64_t(1) << a))) continue;
        // The count is read before the value. If write 6 lands just after 5 was read, 5 is
        // recorded as applied, the counts still differ, and currentValue keeps returning the newer
        // value until the next pass.
        const std::uint32_t writes = renderWrites_[a].load(std::memory_order_acquire);
        const float value = p->baseParameter.clamped(renderValue_[a].load(std::memory_order_relaxed));
        // A host echoing a value already in place (a port its view just wrote) changes nothing
        // and tells no one: the display keeps what the change itself showed.
        if (value != playedValue(*p)) p->param->setValue(value);
        // Recorded after the value has reached the node, and also when it was already there;
        // otherwise currentValue would go on treating the parameter as pending.
        appliedWrites_[a].store(writes, std::memory_order_release);
    }
}

void Conductor::controlLoop() {
    // From the counter's first value: changes left before this thread ran are applied at once.
    std::uint32_t seen = 0;
    while (!stopping_.load()) {
        wake_.wait(seen, std::memory_order_acquire);
        // The counter is read before the work is done. A change arriving during the work makes it
        // differ from `seen`, so the next wait returns at once and no change is left lying.
        seen = wake_.load(std::memory_order_acquire);
        if (stopping_.load()) break;
        applyPendingChanges();
    }
}

std::optional<InstrumentPreset> Conductor::currentPreset() const {
    std::lock_guard lock(control_);
    return currentPreset_;
}

void Conductor::setCurrentPreset(const InstrumentPreset& preset) {
    std::lock_guard lock(control_);
    // The host-state snapshot is never the current preset.
    if (preset.name != "savedState") currentPreset_ = preset;
    // Announces the preset in force, which after a snapshot is the earlier one; the snapshot
    // itself is sent only if there has been no preset yet.
    post(PresetLoaded, {{"preset", currentPreset_ ? *currentPreset_ : preset}});
}

// Exchanges the stored preset without setting parameters or posting a notification.
void Conductor::replaceCurrentPreset(const InstrumentPreset& preset) {
    std::lock_guard lock(control_);
    currentPreset_ = preset;
}

std::shared_ptr<PresetsManager> Conductor::presetsList() const { return PresetsManager::shared(); }

void Conductor::applyPresetAndMakeCurrent(const InstrumentPreset& preset) {
    // Held over both steps, so no other change made under this lock falls between the new values
    // and the new current preset.
    std::lock_guard lock(control_);
    applyPresetValues(preset);
    setCurrentPreset(preset);
}

void Conductor::applyPresetValues(const InstrumentPreset& preset) {
    std::lock_guard lock(control_);
    // Goes through the controls rather than the preset's entries: a control the preset lacks
    // returns to its default instead of keeping the last sound's setting, and unknown keys are
    // ignored. Null entries are skipped, and of duplicate keys the first counts.
    for (InstrumentParameter* p : allParameters()) {
        const std::string key = p->fullKey();
        std::optional<float> value;
        for (const auto& pair : preset.parameterValues)
            if (pair && pair->identifier() == key) {
                value = pair->value();
                break;
            }
        p->param->setValue(p->baseParameter.clamped(value.value_or(p->baseParameter.defaultNormalizedValue())));
    }
}

std::uint8_t Conductor::applyVelocityTaper(std::uint8_t velocity) const {
    const float q = static_cast<float>(velocity) / 127.0f;
    // The inverse of the taper curve: with a taper of 2, velocity 32 becomes the square root of
    // 32/127, about 0.502, or 63.75, which the cast cuts to 63. Clamping comes before the cast
    // because converting a double outside the byte's range is undefined.
    const double v = normalized(static_cast<double>(q), 0, 1, velocityTaper.load());
    const auto tapered = static_cast<std::uint8_t>(std::clamp(v * 127.0, 0.0, 127.0));
    // Rounding can bring a soft note-on to 0, which the layers would take as a note-off.
    return velocity > 0 && tapered == 0 ? 1 : tapered;
}

// The centre 0.5 gives 0, and each half is scaled by its own range: with an upper range of 2,
// position 1 gives 2; with a lower range of 12, position 0.25 gives -6.
float Conductor::bendFor(float position) const {
    const float range = position >= 0.5f ? pitchBendUpperSemitones.load() : pitchBendLowerSemitones.load();
    return static_cast<float>((double(position) - 0.5) * 2 * double(range));
}

void Conductor::setPitchWheel(float position) {
    std::lock_guard lock(control_);
    // The bend is stored first, since updatePitchBend takes no argument and is called to put it
    // into effect.
    instrument->core->globalbend = bendFor(position);
    instrument->core->updatePitchBend();
}

void Conductor::sustainPedal(bool pedalDown) {
    std::lock_guard lock(control_);
    instrument->core->sampler1->sustainPedal(pedalDown);
    instrument->core->sampler2->sustainPedal(pedalDown);
}

void Conductor::setModValue(std::uint8_t m) {
    std::lock_guard lock(control_);
    modValue_.store(m);
    // Vibrato goes straight to the voices, in proportion to the wheel, with 127 giving the full
    // vibratoSemitones. The other destinations are parameters and go through the tree.
    if (modwheelDest() == ModwheelDestination::vibrato)
        instrument->core->setVibratoDepth(instrument->vibratoSemitones * (static_cast<float>(m) / 127.0f));
    else
        modWheelParameters(m);
}

void Conductor::modWheelParameters(std::uint8_t m) {
    // A position, not a plain value: the wheel at 64 gives about 0.504, which on layer 2's range
    // of 0 … 10 sets a volume of about 5.04.
    const float x = static_cast<float>(m) / 127.0f;
    switch (modwheelDest().value()) {
        case ModwheelDestination::vibrato: break;  // the voices' part
        case ModwheelDestination::tremolo: tremoloDepthControl.param->setValue(x); break;
        case ModwheelDestination::layer2Volume:
            layer2VolumeControl.param->setValue(x);
            postParameterChange(BaseParameter::layer2Volume, x);
            break;
    }
}

void Conductor::setModwheelDest(ModwheelDestination destination) {
    std::lock_guard lock(control_);
    modwheelDest_.store(destination.rawValue());
    if (destination == ModwheelDestination::tremolo) {
        // No vibrato stays behind once the wheel drives the tremolo.
        instrument->core->setVibratoDepth(instrument->vibratoSemitones * 0);
    }
}
