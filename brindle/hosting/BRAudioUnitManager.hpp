#pragma once
// Hosting other audio units: the installed effects, instruments and MIDI processors (each list
// behind its own serial queue), scans on a background queue answered on the main queue, and the
// delegate told when a list arrived, when the installed set changed and when a hosted unit died.
// The manager observes the two system notifications while a delegate is set, registering once
// however often a delegate is assigned, and stops observing when it goes away.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"
#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"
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

    // Creation from a description, out of process: the handler runs on the platform's queue.
    using UnitHandler = std::function<void(std::shared_ptr<AVAudioUnit>)>;
    using InstrumentHandler = std::function<void(std::shared_ptr<AVAudioUnitMIDIInstrument>)>;
    static void createEffectAudioUnit(const AudioComponentDescription& desc, UnitHandler completionHandler);
    static void createInstrumentAudioUnit(const AudioComponentDescription& desc, InstrumentHandler completionHandler);
    static void createMIDIProcessorAudioUnit(const AudioComponentDescription& desc, UnitHandler completionHandler);

    // Creation by name from the scanned lists. Every request is answered: an unknown name logs and
    // calls back with none. A framework effect's name is built in place, answered before returning.
    void createEffect(const std::string& name, UnitHandler completionHandler);
    void createInstrument(const std::string& name, InstrumentHandler completionHandler);
    void createMIDIProcessor(const std::string& name, UnitHandler completionHandler);

    // The framework's own effects by name ("Local BR…" accepted for "BR…"); a started node's unit.
    static std::vector<std::string> internalAudioUnits();
    static std::shared_ptr<AVAudioUnit> createInternalEffect(const std::string& name);

    // The effects chain: fixed slots wired in order between input and output. Units created out of
    // process are put into their slot on the main queue, the thread the chain is changed on.
    const std::vector<std::shared_ptr<AVAudioUnit>>& effectsChain() const { return effectsChain_; }
    void setEffectsChain(const std::vector<std::shared_ptr<AVAudioUnit>>& newValue);
    std::vector<std::shared_ptr<AVAudioUnit>> loadedEffects() const;
    int effectsCount() const { return static_cast<int>(loadedEffects().size()); }
    double tailTime() const;
    void insertAudioUnit(const std::string& name, int index);
    void removeEffect(int index, bool reconnectChain = true);
    void removeEffects();
    void connectEffects(const std::shared_ptr<BRNode>& firstNode = nullptr,
                        const std::shared_ptr<BRNode>& lastNode = nullptr);
    void reset();
    void dispose();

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
    bool validIndex(int index) const { return index >= 0 && index < static_cast<int>(effectsChain_.size()); }
    void putIntoSlot(int index, std::shared_ptr<AVAudioUnit> unit, std::uint64_t generation);
    void detachUnit(const std::shared_ptr<AVAudioUnit>& unit);
    static std::vector<std::string>& internalAudioUnitsStorage();
    static std::mutex& internalAudioUnitsMutex();
    static void sortInternalAudioUnits();
    void stopObservingComponents();

    std::weak_ptr<BRAudioUnitManagerDelegate> delegate_;
    List effects_{"BRAudioUnitManager.availableEffectsAccessQueue"};
    List instruments_{"BRAudioUnitManager.availableInstrumentsAccessQueue"};
    List midiProcessors_{"BRAudioUnitManager.availableMIDIProcessorsAccessQueue"};
    std::vector<std::shared_ptr<AVAudioUnit>> effectsChain_;
    std::uint64_t chainGeneration_ = 0;  // bumped by dispose(): late creations find their slot gone
    NSNotificationToken registrationToken_, instanceToken_;
};
