#pragma once
// Hosting other audio units: the installed effects, instruments and MIDI processors (each list
// behind its own serial queue), scans on a background queue answered on the main queue, and the
// delegate told when a list arrived, when the installed set changed and when a hosted unit died.
// The manager observes the two system notifications while a delegate is set, registering once
// however often a delegate is assigned, and stops observing when it goes away.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"
#include "platform/avfoundation/AVAudioUnitComponent.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"

class BRNode;
class BRAudioUnitManager;

using BRAudioUnitComponents = std::vector<std::shared_ptr<AVAudioUnitComponent>>;

struct BRAudioUnitManagerNotification {
    enum class Kind { effectsAvailable, instrumentsAvailable, midiProcessorsAvailable, crashed, changed };
    Kind kind;
    BRAudioUnitComponents components;   // the three lists' cases
    std::shared_ptr<AUAudioUnit> unit;  // crashed: the unit, or none
};

class BRAudioUnitManagerDelegate {
public:
    virtual ~BRAudioUnitManagerDelegate() = default;
    virtual void handleAudioUnitManagerNotification(const BRAudioUnitManagerNotification& notification,
                                                    BRAudioUnitManager& audioUnitManager) = 0;
    virtual void audioUnitManagerDidAddEffectAtIndex(BRAudioUnitManager& audioUnitManager, int index) = 0;
    virtual void audioUnitManagerDidRemoveEffectAtIndex(BRAudioUnitManager& audioUnitManager, int index) = 0;
};

class BRAudioUnitManager : public std::enable_shared_from_this<BRAudioUnitManager> {
public:
    using Notification = BRAudioUnitManagerNotification;
    using ComponentsHandler = std::function<void(const BRAudioUnitComponents&)>;

    BRAudioUnitManager();
    explicit BRAudioUnitManager(int inserts);
    ~BRAudioUnitManager();
    BRAudioUnitManager(const BRAudioUnitManager&) = delete;
    BRAudioUnitManager& operator=(const BRAudioUnitManager&) = delete;

    std::shared_ptr<BRAudioUnitManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<BRAudioUnitManagerDelegate>& delegate);

    std::shared_ptr<BRNode> input;
    std::shared_ptr<BRNode> output;
    bool useSystemAVFormat = false;

    BRAudioUnitComponents availableEffects() const;
    void setAvailableEffects(BRAudioUnitComponents list);
    BRAudioUnitComponents availableInstruments() const;
    void setAvailableInstruments(BRAudioUnitComponents list);
    BRAudioUnitComponents availableMIDIProcessors() const;
    void setAvailableMIDIProcessors(BRAudioUnitComponents list);

    // Scan on a background queue; the handler runs on the main queue with the list sorted by name
    // (plain character codes: upper case before lower case).
    static void effectComponents(ComponentsHandler completionHandler);
    static void instrumentComponents(ComponentsHandler completionHandler);
    static void midiProcessorComponents(ComponentsHandler completionHandler);

    // Scan, store the list, then one main-queue turn later tell the delegate and call the handler.
    void requestEffects(ComponentsHandler completionHandler = nullptr);
    void requestInstruments(ComponentsHandler completionHandler = nullptr);
    void requestMIDIProcessors(ComponentsHandler completionHandler = nullptr);

    // The two system observations; called by the notification centre.
    void componentRegistrationObservor(const NSNotification& notification);
    void componentInstanceObservor(const NSNotification& notification);

    static bool canLoadInProcess(const AudioComponentDescription& componentDescription) {
        return (componentDescription.componentFlags & 0x10u) != 0;
    }

    // The effects chain's slots.
    const std::vector<std::shared_ptr<AVAudioUnit>>& effectsChain() const { return effectsChain_; }

private:
    struct List {
        explicit List(const std::string& label) : queue(label) {}
        mutable DispatchQueue queue;
        BRAudioUnitComponents components;
        BRAudioUnitComponents read() const;
        void write(BRAudioUnitComponents list);
    };
    void request(List& list, Notification::Kind kind, void (*scan)(ComponentsHandler), ComponentsHandler handler);
    void startObservingComponents();
    void stopObservingComponents();

    std::weak_ptr<BRAudioUnitManagerDelegate> delegate_;
    List effects_{"BRAudioUnitManager.availableEffectsAccessQueue"};
    List instruments_{"BRAudioUnitManager.availableInstrumentsAccessQueue"};
    List midiProcessors_{"BRAudioUnitManager.availableMIDIProcessorsAccessQueue"};
    std::vector<std::shared_ptr<AVAudioUnit>> effectsChain_;
    NSNotificationToken registrationToken_, instanceToken_;
};
