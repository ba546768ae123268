#include "brindle/hosting/BRAudioUnitManager.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRNode.hpp"

namespace {
DispatchQueue& scanQueue() {
    static DispatchQueue queue("BRAudioUnitManager.scan");
    return queue;
}

void scan(const std::string& format, BRAudioUnitManager::ComponentsHandler handler) {
    scanQueue().async([format, handler = std::move(handler)] {
        auto found = AVAudioUnitComponentManager::sharedAudioUnitComponentManager().componentsMatchingPredicate(
            NSPredicate::predicateWithFormat(format));
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
        DispatchQueue::main().async([found = std::move(found), handler] {
            if (handler) handler(found);
        });
    });
}
}  // namespace

BRAudioUnitManager::BRAudioUnitManager() : effectsChain_(6) {}

BRAudioUnitManager::BRAudioUnitManager(int inserts) : effectsChain_(static_cast<std::size_t>(std::max(inserts, 0))) {}

BRAudioUnitManager::~BRAudioUnitManager() {
    stopObservingComponents();
    BRLog("* { BRAudioUnitManager }");
}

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
    scan("typeName CONTAINS 'Effect'", std::move(handler));
}
void BRAudioUnitManager::instrumentComponents(ComponentsHandler handler) {
    scan("typeName == '" + AVAudioUnitTypeMusicDevice + "'", std::move(handler));
}
void BRAudioUnitManager::midiProcessorComponents(ComponentsHandler handler) {
    scan("typeName == '" + AVAudioUnitTypeMIDIProcessor + "'", std::move(handler));
}

void BRAudioUnitManager::request(List& list, Notification::Kind kind, void (*scanner)(ComponentsHandler),
                                 ComponentsHandler handler) {
    // The scan's callback holds the manager until it has run.
    scanner([self = shared_from_this(), &list, kind, handler](const BRAudioUnitComponents& found) {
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

void BRAudioUnitManager::stopObservingComponents() {
    auto& center = NSNotificationCenter::defaultCenter();
    if (registrationToken_) center.removeObserver(registrationToken_);
    if (instanceToken_) center.removeObserver(instanceToken_);
    registrationToken_.reset();
    instanceToken_.reset();
}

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
