/*
 * Checks the audio unit manager against a handful of registered do-nothing units: scans by type,
 * requests that store and announce a list, crash and plug-in change notices, and the number of
 * effect slots. The fixture registers the units, rescans an empty plug-in folder and turns logging
 * on, and a recording delegate keeps what the manager tells it. Scans and requests answer through
 * the main run loop, so those tests pump it until the answer is in, whereas crash and rescan
 * notices are checked straight after they are sent.
 */
#include "brindle/hosting/BRAudioUnitManager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "brindle/internals/BRSettings.hpp"
#include "platform/audiotoolbox/LV2Plugins.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/LV2TestFolder.hpp"

namespace {
class Silent : public AUAudioUnit {
public:
    using AUAudioUnit::AUAudioUnit;
};

constexpr OSType kTestManufacturer = 0x4D677254;  // 'MgrT'

struct TestUnit {
    OSType type;
    OSType subtype;
    const char* name;
};
// The rows are out of order and mix upper and lower case, so a scan that skipped sorting or
// ignored case would give another list than the tests expect. The generator belongs to none of the
// expected lists.
const TestUnit kUnits[] = {
    {kAudioUnitType_Effect, 'z', "alpha"},          {kAudioUnitType_Effect, 'a', "Zeta"},
    {kAudioUnitType_MusicEffect, 'm', "Mixed"},     {kAudioUnitType_OfflineEffect, 'o', "Offline"},
    {kAudioUnitType_MusicDevice, 'i', "Keys"},      {kAudioUnitType_MIDIProcessor, 'p', "Arpeggio"},
    {kAudioUnitType_Generator, 'g', "Tone"},
};

// Keeps the order of the list and drops units of other manufacturers, so that units installed on
// the machine cannot upset an exact comparison.
std::vector<std::string> testNames(const BRAudioUnitComponents& list) {
    std::vector<std::string> names;
    for (const auto& c : list)
        if (c->audioComponentDescription().componentManufacturer == kTestManufacturer) names.push_back(c->name());
    return names;
}

template <class Pred>
bool pumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the loop, so a condition met during the last pass still counts when
    // the ten seconds are over.
    return done();
}

struct Recorder : BRAudioUnitManagerDelegate {
    std::vector<BRAudioUnitManagerNotification> seen;
    // Borrowed from the test and null by default; when set, it lets a test compare the moment of
    // the delegate call with that of a callback.
    std::vector<std::string>* order = nullptr;
    void handleAudioUnitManagerNotification(const BRAudioUnitManagerNotification& n, BRAudioUnitManager&) override {
        seen.push_back(n);
        if (order) order->push_back("delegate");
    }
    void audioUnitManagerDidAddEffectAtIndex(BRAudioUnitManager&, int) override {}
    void audioUnitManagerDidRemoveEffectAtIndex(BRAudioUnitManager&, int) override {}
};

class BRAudioUnitManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main();
        for (const auto& u : kUnits)
            AUAudioUnit::registerSubclass<Silent>({u.type, u.subtype, kTestManufacturer, 0, 0},
                                                  std::string("Tester: ") + u.name, 1);
        LV2PluginsRescan();  // an empty plug-in folder keeps the lists to the test units
        BRSettings::setEnableLogging(true);
    }
    // Logging as it was, for the tests that follow in the same process.
    void TearDown() override { BRSettings::setEnableLogging(wasLogging); }
    // Read while the fixture is constructed, which gtest does before SetUp, so it holds the
    // setting from before logging was turned on.
    const bool wasLogging = BRSettings::enableLogging();
    LV2TestFolder folder;
};
}  // namespace

TEST_F(BRAudioUnitManagerTest, ScansListByTypeNameSortedByCharacterCode) {
    struct Case {
        void (*scan)(BRAudioUnitManager::ComponentsHandler);
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{&BRAudioUnitManager::effectComponents, {"Mixed", "Offline", "Zeta", "alpha"}},
                          Case{&BRAudioUnitManager::instrumentComponents, {"Keys"}},
                          Case{&BRAudioUnitManager::midiProcessorComponents, {"Arpeggio"}}}) {
        // No value means no answer yet, which could not be told from an empty list otherwise.
        std::optional<BRAudioUnitComponents> got;
        bool onMain = false;
        c.scan([&](const BRAudioUnitComponents& list) {
            got = list;
            onMain = RunLoop::main().isMainThread();
        });
        ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
        EXPECT_TRUE(onMain);
        EXPECT_EQ(testNames(*got), c.names);
    }
}

TEST_F(BRAudioUnitManagerTest, RequestsStoreTheListThenTellTheDelegateBeforeTheCallback) {
    auto manager = std::make_shared<BRAudioUnitManager>();
    auto recorder = std::make_shared<Recorder>();
    std::vector<std::string> order;
    recorder->order = &order;
    manager->setDelegate(recorder);
    manager->requestInstruments([&](const BRAudioUnitComponents& list) {
        order.push_back("callback");
        EXPECT_EQ(testNames(list), std::vector<std::string>{"Keys"});
    });
    // Two entries mean that both the delegate and the callback have run; waiting for one could end
    // the pump before their order is known.
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"delegate", "callback"}));
    ASSERT_EQ(recorder->seen.size(), 1u);
    EXPECT_EQ(recorder->seen[0].kind, BRAudioUnitManagerNotification::Kind::instrumentsAvailable);
    EXPECT_EQ(testNames(recorder->seen[0].components), std::vector<std::string>{"Keys"});

    // Neither delegate nor callback: the list is still stored.
    auto bare = std::make_shared<BRAudioUnitManager>();
    bare->requestMIDIProcessors();
    // With nobody to signal the end of the scan, the stored list itself is polled.
    ASSERT_TRUE(pumpUntil([&] { return !bare->availableMIDIProcessors().empty(); }));
    EXPECT_EQ(testNames(bare->availableMIDIProcessors()), std::vector<std::string>{"Arpeggio"});

    // The setter replaces the list and tells nobody.
    manager->setAvailableEffects(bare->availableMIDIProcessors());
    // Gives a notice that was queued after all the chance to arrive before the count is checked;
    // the one entry is still that of the instruments request.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(testNames(manager->availableEffects()), std::vector<std::string>{"Arpeggio"});
    EXPECT_EQ(recorder->seen.size(), 1u);
}

TEST_F(BRAudioUnitManagerTest, ForwardsCrashesWithAndWithoutAUnit) {
    auto manager = std::make_shared<BRAudioUnitManager>();
    auto recorder = std::make_shared<Recorder>();
    manager->setDelegate(recorder);
    auto unit = AUAudioUnit::instantiate({kAudioUnitType_Effect, 'a', kTestManufacturer, 0, 0});
    OSLogCapture capture;
    auto& center = NSNotificationCenter::defaultCenter();
    // This post carries the unit in its user info. The second has only a sender that is no audio
    // unit, so its notice must arrive with a null unit and its log line describes the notification
    // instead.
    center.post(kAudioComponentInstanceInvalidationNotification, unit.get(),
                {{kAudioComponentInstanceInvalidationUnitKey, unit}});
    int notAUnit = 0;
    center.post(kAudioComponentInstanceInvalidationNotification, &notAUnit);
    ASSERT_EQ(recorder->seen.size(), 2u);
    EXPECT_EQ(recorder->seen[0].kind, BRAudioUnitManagerNotification::Kind::crashed);
    EXPECT_EQ(recorder->seen[0].unit, unit);
    EXPECT_EQ(recorder->seen[1].kind, BRAudioUnitManagerNotification::Kind::crashed);
    EXPECT_EQ(recorder->seen[1].unit, nullptr);
    const auto lines = capture.messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("* Audio Unit Crashed: <AUAudioUnit: Tester: Zeta>"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("* Audio Unit Crashed: NSNotification name = " + kAudioComponentInstanceInvalidationNotification),
              std::string::npos)
        << lines[1];
}

TEST_F(BRAudioUnitManagerTest, RescanOfPluginFolderSendsChangedOnceHoweverOftenTheDelegateIsSet) {
    auto& center = NSNotificationCenter::defaultCenter();
    const auto before = center.observerCount();
    auto recorder = std::make_shared<Recorder>();
    {
        auto manager = std::make_shared<BRAudioUnitManager>();
        manager->setDelegate(recorder);
        manager->setDelegate(recorder);  // used to register both observations twice
        OSLogCapture capture;
        folder.link("mda.lv2");
        ASSERT_TRUE(LV2PluginsRescan());
        ASSERT_EQ(recorder->seen.size(), 1u);
        EXPECT_EQ(recorder->seen[0].kind, BRAudioUnitManagerNotification::Kind::changed);
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_NE(capture.messages()[0].find("* Audio Units available changed *"), std::string::npos);
        // Without a delegate the removal of the plug-in goes unreported, so the count stays at
        // one.
        manager->setDelegate(nullptr);
        folder.unlink("mda.lv2");
        ASSERT_TRUE(LV2PluginsRescan());
        EXPECT_EQ(recorder->seen.size(), 1u);
        // Set again so that the manager is destroyed while it still observes, which makes the
        // observer count after the scope a test of its clean-up.
        manager->setDelegate(recorder);
    }
    // The manager is gone; its observations went with it.
    EXPECT_EQ(center.observerCount(), before);
    folder.link("mda.lv2");
    ASSERT_TRUE(LV2PluginsRescan());
    EXPECT_EQ(recorder->seen.size(), 1u);
}

TEST_F(BRAudioUnitManagerTest, InsertsGiveTheChainItsSlots) {
    // Zero inserts are allowed and give an empty chain; a manager built without a number has six.
    for (int inserts : {0, 3}) EXPECT_EQ(BRAudioUnitManager(inserts).effectsChain().size(), static_cast<std::size_t>(inserts));
    EXPECT_EQ(BRAudioUnitManager().effectsChain().size(), 6u);
    const BRAudioUnitManager three(3);
    for (const auto& slot : three.effectsChain()) EXPECT_EQ(slot, nullptr);
}
