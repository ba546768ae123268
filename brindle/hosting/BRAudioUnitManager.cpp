/*
 * Finds installed audio units and hosts a row of effect slots wired between an input and an output
 * node. Scans run on a background queue, report on the main queue and fill the lists that creation
 * by name reads, so a request must have finished before a scanned unit can be found. Scanned units
 * are made asynchronously and placed when ready; each placement carries the chain generation it
 * began under, so one that arrives after `dispose` is turned away. Wiring skips empty slots.
 */
#include "brindle/hosting/BRAudioUnitManager.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

namespace {
// One queue, made at the first scan, serves the scans of every manager.
DispatchQueue& scanQueue() {
    static DispatchQueue queue("BRAudioUnitManager.scan");
    return queue;
}

// The handler runs on the main queue and gets an empty list when nothing matches. An empty handler
// is allowed.
void scan(const std::string& format, BRAudioUnitManager::ComponentsHandler handler) {
    scanQueue().async([format, handler = std::move(handler)] {
        auto found = AVAudioUnitComponentManager::sharedAudioUnitComponentManager().componentsMatchingPredicate(
            NSPredicate::predicateWithFormat(format));
        // Components with equal names keep the order in which they were found, which matters
        // because `named` takes the first match. Names compare by character code, so "Zebra" comes
        // before "alpha".
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
        DispatchQueue::main().async([found = std::move(found), handler] {
            if (handler) handler(found);
        });
    });
}
}  // namespace

BRAudioUnitManager::BRAudioUnitManager() : effectsChain_(6) { sortInternalAudioUnits(); }

// A negative count becomes zero slots; cast directly, -1 would turn into an enormous size.
BRAudioUnitManager::BRAudioUnitManager(int inserts) : effectsChain_(static_cast<std::size_t>(std::max(inserts, 0))) {
    sortInternalAudioUnits();
}

BRAudioUnitManager::~BRAudioUnitManager() {
    stopObservingComponents();
    BRLog("* { BRAudioUnitManager }");
}

// Returns a copy taken on the queue, so a caller can walk its list while another thread replaces
// the stored one.
BRAudioUnitComponents BRAudioUnitManager::List::read() const {
    return queue.sync([this] { return components; });
}

void BRAudioUnitManager::List::write(BRAudioUnitComponents list) {
    queue.sync([&] { components = std::move(list); });
}

BRAudioUnitComponents BRAudioUnitManager::availableEffects() const { return effects_.read(); }
void BRAudioUnitManager::setAvailableEffects(BRAudioUnitComponents l) { effects_.write(std::move(l)); }
BRAudioUnitComponents BRAudioUnitManager::availableInstruments() const { return instruments_.read(); }
void BRAudioUnitManager::setAvailableInstruments(BRAudioUnitComponents l) { instruments_.write(std::move(l)); }
BRAudioUnitComponents BRAudioUnitManager::availableMIDIProcessors() const { return midiProcessors_.read(); }
void BRAudioUnitManager::setAvailableMIDIProcessors(BRAudioUnitComponents l) { midiProcessors_.write(std::move(l)); }

void BRAudioUnitManager::effectComponents(ComponentsHandler handler) {
    // CONTAINS also accepts longer type names that include the word, while the two scans below
    // need an exact type name.
    scan("typeName CONTAINS 'Effect'", std::move(handler));
}
void BRAudioUnitManager::instrumentComponents(ComponentsHandler handler) {
    scan("typeName == '" + AVAudioUnitTypeMusicDevice + "'", std::move(handler));
}
void BRAudioUnitManager::midiProcessorComponents(ComponentsHandler handler) {
    scan("typeName == '" + AVAudioUnitTypeMIDIProcessor + "'", std::move(handler));
}

// Common path of the three requests. `list` is a member of this manager, so the reference held by
// the callbacks stays valid as long as `self` does. `shared_from_this` needs the manager to be
// owned by a `shared_ptr`; otherwise it throws.
void BRAudioUnitManager::request(List& list, Notification::Kind kind, void (*scanner)(ComponentsHandler),
                                 ComponentsHandler handler) {
    // The scan's callback holds the manager until it has run.
    scanner([self = shared_from_this(), &list, kind, handler](const BRAudioUnitComponents& found) {
        // Stored before anyone is told. The delegate hears first, then the handler, both in a
        // later turn of the main queue; each reads the list anew, so a list set in between is the
        // one they get.
        list.write(found);
        DispatchQueue::main().async([self, &list, kind, handler] {
            if (auto d = self->delegate()) d->handleAudioUnitManagerNotification({kind, list.read(), nullptr}, *self);
            if (handler) handler(list.read());
        });
    });
}

void BRAudioUnitManager::requestEffects(ComponentsHandler h) {
    request(effects_, Notification::Kind::effectsAvailable, &effectComponents, std::move(h));
}
void BRAudioUnitManager::requestInstruments(ComponentsHandler h) {
    request(instruments_, Notification::Kind::instrumentsAvailable, &instrumentComponents, std::move(h));
}
void BRAudioUnitManager::requestMIDIProcessors(ComponentsHandler h) {
    request(midiProcessors_, Notification::Kind::midiProcessorsAvailable, &midiProcessorComponents, std::move(h));
}

// Observation follows the delegate: the first one set starts it, null ends it, and swapping one
// delegate for another keeps the existing registrations.
void BRAudioUnitManager::setDelegate(const std::shared_ptr<BRAudioUnitManagerDelegate>& delegate) {
    delegate_ = delegate;
    if (delegate) startObservingComponents();
    else stopObservingComponents();
}

void BRAudioUnitManager::startObservingComponents() {
    if (registrationToken_) return;  // observing already: a second delegate must not double the calls
    auto& center = NSNotificationCenter::defaultCenter();
    // The destructor unregisters, so the blocks never outlive the manager.
    auto forward = [this](void (BRAudioUnitManager::*observer)(const NSNotification&)) {
        return [this, observer](const NSNotification& n) { (this->*observer)(n); };
    };
    registrationToken_ = center.addObserver(kAudioComponentRegistrationsChangedNotification, nullptr,
                                            forward(&BRAudioUnitManager::componentRegistrationObservor));
    instanceToken_ = center.addObserver(kAudioComponentInstanceInvalidationNotification, nullptr,
                                        forward(&BRAudioUnitManager::componentInstanceObservor));
}

// Can be called repeatedly, as when `dispose` is followed by the destructor: with the tokens
// reset, the second call removes nothing.
void BRAudioUnitManager::stopObservingComponents() {
    auto& center = NSNotificationCenter::defaultCenter();
    if (registrationToken_) center.removeObserver(registrationToken_);
    if (instanceToken_) center.removeObserver(instanceToken_);
    registrationToken_.reset();
    instanceToken_.reset();
}

// Sends no components and leaves the stored lists as they were; a delegate that wants the new set
// has to request it.
void BRAudioUnitManager::componentRegistrationObservor(const NSNotification&) {
    BRLog("* Audio Units available changed *");
    if (auto d = delegate()) d->handleAudioUnitManagerNotification({Notification::Kind::changed, {}, nullptr}, *this);
}

void BRAudioUnitManager::componentInstanceObservor(const NSNotification& notification) {
    std::shared_ptr<AUAudioUnit> unit;
    const auto it = notification.userInfo.find(kAudioComponentInstanceInvalidationUnitKey);
    if (it != notification.userInfo.end())
        if (const auto* held = std::any_cast<std::shared_ptr<AUAudioUnit>>(&it->second)) unit = *held;
    const std::string description = unit ? "<AUAudioUnit: " + unit->componentName() + ">"
                                          : "NSNotification name = " + notification.name;
    BRLog("* Audio Unit Crashed: " + description);
    if (auto d = delegate()) d->handleAudioUnitManagerNotification({Notification::Kind::crashed, {}, unit}, *this);
}

namespace {
const char* const kRequestFirst = "You must call requestEffects before using this function. availableEffects is empty";

// The match is exact and case-sensitive; null means no component has the name.
std::shared_ptr<AVAudioUnitComponent> named(const BRAudioUnitComponents& list, const std::string& name) {
    for (const auto& c : list)
        if (c->name() == name) return c;
    return nullptr;
}

// Loading out of process keeps a crashing unit from taking the host down with it. The error is not
// passed on, so a null unit is the only sign of failure that callers get.
void instantiate(const AudioComponentDescription& desc, BRAudioUnitManager::UnitHandler handler) {
    AVAudioUnit::instantiate(desc, kAudioComponentInstantiation_LoadOutOfProcess,
                             [handler = std::move(handler)](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError>) {
                                 if (handler) handler(std::move(unit));
                             });
}

// The answer of a by-name creation: none is logged.
template <class Unit>
std::function<void(std::shared_ptr<Unit>)> loggingNone(std::function<void(std::shared_ptr<Unit>)> handler) {
    return [handler = std::move(handler)](std::shared_ptr<Unit> unit) {
        if (!unit) BRLog("Unable to create audioUnit");
        if (handler) handler(std::move(unit));
    };
}

void notFound(const std::string& name) { BRLog("Error: Unable to find " + name + " in availableEffects."); }
}  // namespace

void BRAudioUnitManager::createEffectAudioUnit(const AudioComponentDescription& desc, UnitHandler handler) {
    instantiate(desc, std::move(handler));
}

void BRAudioUnitManager::createInstrumentAudioUnit(const AudioComponentDescription& desc, InstrumentHandler handler) {
    instantiate(desc, [handler = std::move(handler)](std::shared_ptr<AVAudioUnit> unit) {
        // The cast gives null both when creation failed and when the unit made is not a MIDI
        // instrument, so the handler cannot tell the two apart.
        if (handler) handler(std::dynamic_pointer_cast<AVAudioUnitMIDIInstrument>(unit));
    });
}

void BRAudioUnitManager::createMIDIProcessorAudioUnit(const AudioComponentDescription& desc, UnitHandler handler) {
    instantiate(desc, std::move(handler));
}

// A scanned component wins over a framework effect of the same name. The handler runs before this
// returns for a framework effect or an unknown name, but for a component only when instantiation
// answers, so callers should not count on either order.
void BRAudioUnitManager::createEffect(const std::string& name, UnitHandler handler) {
    // One copy serves both the lookup and the emptiness test further down, so the logged reason
    // fits the list that was searched.
    const auto list = availableEffects();
    if (const auto component = named(list, name)) {
        createEffectAudioUnit(component->audioComponentDescription(), loggingNone(std::move(handler)));
        return;
    }
    // The framework's effects need no scan.
    if (auto unit = createInternalEffect(name)) {
        if (handler) handler(std::move(unit));
        return;
    }
    if (list.empty()) BRLog(kRequestFirst);
    else notFound(name);
    if (handler) handler(nullptr);
}

// Looks only in the scanned list, with no framework fallback, so before any list has been
// requested or set every name ends in the error below.
void BRAudioUnitManager::createInstrument(const std::string& name, InstrumentHandler handler) {
    if (const auto component = named(availableInstruments(), name)) {
        createInstrumentAudioUnit(component->audioComponentDescription(), loggingNone(std::move(handler)));
        return;
    }
    BRLog("Error: Unable to find " + name + " in availableInstruments.");
    if (handler) handler(nullptr);
}

void BRAudioUnitManager::createMIDIProcessor(const std::string& name, UnitHandler handler) {
    if (const auto component = named(availableMIDIProcessors(), name)) {
        createMIDIProcessorAudioUnit(component->audioComponentDescription(), loggingNone(std::move(handler)));
        return;
    }
    BRLog("Error: Unable to find " + name + " in availableMIDIProcessors.");
    if (handler) handler(nullptr);
}

// Keeps the slot order but not the slot numbers: slots A, empty, B give {A, B}, so B is at 1 here
// and at 2 in the chain.
std::vector<std::shared_ptr<AVAudioUnit>> BRAudioUnitManager::loadedEffects() const {
    std::vector<std::shared_ptr<AVAudioUnit>> loaded;
    for (const auto& unit : effectsChain_)
        if (unit) loaded.push_back(unit);
    return loaded;
}

// The longest single tail, not the sum: tails of 0.5, 2 and 1 s give 2. An empty chain gives 0.
double BRAudioUnitManager::tailTime() const {
    double longest = 0;
    for (const auto& unit : loadedEffects()) longest = std::max(longest, unit->auAudioUnit()->tailTime());
    return longest;
}

void BRAudioUnitManager::detachUnit(const std::shared_ptr<AVAudioUnit>& unit) {
    // A unit without an engine is not attached, so there is nothing to undo. This covers empty
    // slots, and units turned away before they were ever wired.
    if (!unit || !unit->engine()) return;
    if (auto engine = BRManager::engine()) engine->disconnectNodeInput(unit);
    BRManager::detach({unit});
}

void BRAudioUnitManager::putIntoSlot(int index, std::shared_ptr<AVAudioUnit> unit, std::uint64_t generation) {
    // Both tests are needed: the generation catches a chain disposed since the insertion began,
    // the index a slot that does not exist.
    if (generation != chainGeneration_ || !validIndex(index)) {
        // The slot went away (dispose) while the unit was being made.
        BRLog(std::to_string(index) + " index is invalid.");
        detachUnit(unit);
        return;
    }
    // The new unit is wired in before the old one is detached. Comparing with the slot afterwards
    // spares a unit that was put back into its own slot, which would otherwise be detached while
    // in use.
    auto previous = std::exchange(effectsChain_[static_cast<std::size_t>(index)], std::move(unit));
    connectEffects();
    if (previous != effectsChain_[static_cast<std::size_t>(index)]) detachUnit(previous);
    // The delegate is told in a later turn of the main queue. The weak pointer keeps a waiting
    // notice from prolonging the manager's life.
    DispatchQueue::main().async([weak = weak_from_this(), index] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->audioUnitManagerDidAddEffectAtIndex(*self, index);
    });
}

void BRAudioUnitManager::insertAudioUnit(const std::string& name, int index) {
    if (!validIndex(index)) {
        BRLog(std::to_string(index) + " index is invalid.");
        return;
    }
    const auto list = availableEffects();
    if (const auto component = named(list, name)) {
        // Read now, not in the callback, so that a `dispose` during instantiation makes the two
        // numbers differ.
        const auto generation = chainGeneration_;
        createEffectAudioUnit(component->audioComponentDescription(),
                              [weak = weak_from_this(), index, generation](std::shared_ptr<AVAudioUnit> unit) {
                                  if (!unit) {
                                      BRLog("Unable to create audioUnit");
                                      return;
                                  }
                                  // The chain is changed on the main queue only.
                                  DispatchQueue::main().async([weak, index, generation, unit] {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      const auto input = unit->inputFormat(0);
                                      // A mono unit is only logged; it still takes the slot.
                                      if (input && input->channelCount() == 1)
                                          BRLog(unit->name() + " is a Mono effect. Please select a stereo version of it.");
                                      BRLog("* " + unit->name() + " : Audio Unit created at index " +
                                            std::to_string(index) + ", version: " + unit->description());
                                      self->putIntoSlot(index, unit, generation);
                                  });
                              });
        return;
    }
    // A framework effect is ready at once, so it is placed and wired before this returns, though
    // the delegate still hears of it later.
    if (auto unit = createInternalEffect(name)) {
        putIntoSlot(index, std::move(unit), chainGeneration_);
        return;
    }
    if (list.empty()) BRLog(kRequestFirst);
    else notFound(name);
}

// Passing false for `reconnectChain` leaves the wiring to the caller, so that several changes can
// share one rewiring.
void BRAudioUnitManager::removeEffect(int index, bool reconnectChain) {
    if (!validIndex(index)) {
        BRLog(std::to_string(index) + " index is invalid.");
        return;
    }
    auto& slot = effectsChain_[static_cast<std::size_t>(index)];
    if (slot) {
        BRLog("removeEffect: " + slot->auAudioUnit()->audioUnitName());
        detachUnit(slot);
    }
    // The slot is emptied before the chain is wired, since `connectEffects` would otherwise wire
    // the detached unit back in.
    slot.reset();
    if (reconnectChain) connectEffects();
    // Called directly, before this returns, and also when the slot was already empty; the notice
    // of an added effect is queued instead.
    if (auto d = delegate()) d->audioUnitManagerDidRemoveEffectAtIndex(*this, index);
}

// Neither rewires nor tells the delegate. Nothing joins input to output across the removed units
// until `connectEffects` is called.
void BRAudioUnitManager::removeEffects() {
    for (auto& slot : effectsChain_) {
        detachUnit(slot);
        slot.reset();
    }
}

void BRAudioUnitManager::connectEffects(const std::shared_ptr<BRNode>& firstNode, const std::shared_ptr<BRNode>& lastNode) {
    // The nodes given are remembered, so a later call without arguments rewires between the same
    // two. A null argument keeps the node already set.
    if (firstNode) input = firstNode;
    if (lastNode) output = lastNode;
    if (!input) {
        BRLog("input is nil");
        return;
    }
    if (!output) {
        BRLog("output is nil");
        return;
    }
    const auto source = input->avAudioUnitOrNode();
    const auto destination = output->avAudioUnitOrNode();
    const auto units = loadedEffects();
    // One format is used for every link in the chain: the application's own setting, or what the
    // source puts out on bus 0.
    const auto format = useSystemAVFormat ? BRSettings::audioFormat() : source->outputFormat(0);
    BRLog(std::to_string(units.size()) + " to connect... chain source format: " + (format ? format->description() : "") +
          ", pulled from " + source->description());
    // Each unit becomes the source of the next link. Slots A, empty, B give input to A, A to B, B
    // to output; with no units the input goes straight to the output.
    std::shared_ptr<AVAudioNode> from = source;
    for (const auto& unit : units) {
        BRManager::connect(from, unit, 0, 0, format);
        from = unit;
    }
    BRManager::connect(from, destination, 0, 0, format);
}

void BRAudioUnitManager::setEffectsChain(const std::vector<std::shared_ptr<AVAudioUnit>>& newValue) {
    const auto slots = effectsChain_.size();
    // The list needs one entry for every slot, with null for an empty one; a list of another
    // length changes nothing.
    if (newValue.size() != slots) {
        BRLog("number of newValues doesn't match number of inserts");
        return;
    }
    if (slots == 0) return;
    // Each slot counts once it is settled; the chain is wired when all are.
    auto settled = std::make_shared<std::size_t>(0);
    const auto generation = chainGeneration_;
    for (std::size_t i = 0; i < slots; ++i) {
        const auto& current = effectsChain_[i];
        const auto& wanted = newValue[i];
        // Compares unit instances, not components: a slot that already holds the very same unit
        // keeps it, along with its settings.
        if (current == wanted) {
            if (++*settled == slots) connectEffects();
            continue;
        }
        if (!wanted) {
            removeEffect(static_cast<int>(i), false);
            ++*settled;
            continue;
        }
        // A fresh instance of the wanted unit's component takes the slot.
        const int index = static_cast<int>(i);
        createEffectAudioUnit(wanted->audioComponentDescription(),
                              [weak = weak_from_this(), index, generation, settled, slots](std::shared_ptr<AVAudioUnit> unit) {
                                  DispatchQueue::main().async([weak, index, generation, settled, slots, unit] {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      // The chain may have been disposed while this unit was being
                                      // made; it is then released from the engine, if attached,
                                      // and the slots stay as they are.
                                      if (generation != self->chainGeneration_ || !self->validIndex(index)) {
                                          self->detachUnit(unit);
                                          return;
                                      }
                                      auto previous = std::exchange(self->effectsChain_[static_cast<std::size_t>(index)], unit);
                                      if (++*settled >= slots) self->connectEffects();
                                      if (previous != unit) self->detachUnit(previous);
                                  });
                              });
    }
}

// Clears the processing state of the loaded units, such as a ringing reverb; slots and wiring
// stay.
void BRAudioUnitManager::reset() {
    for (const auto& unit : loadedEffects()) unit->reset();
}

void BRAudioUnitManager::dispose() {
    BRLog("disposing BRAudioUnitManager");
    // Units are detached while the slots still hold them; clearing the vector first would drop the
    // manager's references with the units still attached to the engine.
    removeEffects();
    setAvailableEffects({});
    setAvailableInstruments({});
    effectsChain_.clear();
    // Turns away units still being made for the old chain when their callbacks arrive.
    ++chainGeneration_;
    input.reset();
    output.reset();
    // Also ends the observation of component notifications.
    setDelegate(nullptr);
}
