/*
 * Drives the effects chain of a BRAudioUnitManager with small gain-scaling units registered in the
 * test process, then checks slots, wiring, tail time, delegate calls, log lines and rendered
 * peaks. The fixture registers the units, and a test scans before asking for one by name, because
 * names are looked up in the scanned list. Creation finishes through the main queue, so tests that
 * wait for it run the main loop themselves until a condition holds. Peaks reveal which units are
 * wired: each unit multiplies a 0.8 sine by its own gain. The recorder and the manager are shared
 * by a test's steps, so later expectations build on earlier insertions and removals.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/hosting/BRAudioUnitManager.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/audiotoolbox/LV2Plugins.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/LV2TestFolder.hpp"

namespace {
// Also what tells the test's "BRPhaser" from the framework effect of the same name, since the
// names alone can't.
constexpr OSType kChainManufacturer = 0x43686E54;  // 'ChnT'

// Builds an array holding a single 44100 Hz bus; the unit passed in is the array's owner and must
// already be under construction or alive.
std::shared_ptr<AUAudioUnitBusArray> stereoBuses(AUAudioUnit* u, AUAudioUnitBusType type, int channels = 2) {
    return std::make_shared<AUAudioUnitBusArray>(
        u, type, std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(AVAudioFormat::standard(44100, channels))});
}

// Scales its input in place by a gain and reports a tail, both chosen by its subtype.
class ScalingUnit : public AUAudioUnit {
public:
    // Only 'half' gets gain 0.5 and a 0.5 s tail. Any other subtype, 'phsr' and 'rout' included,
    // falls through to 0.25 and 2 s, so a new subtype needs its own case here to sound different.
    ScalingUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o)
        : AUAudioUnit(d, o), gain_(d.componentSubType == 'half' ? 0.5f : 0.25f),
          tail_(d.componentSubType == 'half' ? 0.5 : 2.0) {
        inputs_ = stereoBuses(this, AUAudioUnitBusType::Input);
        outputs_ = stereoBuses(this, AUAudioUnitBusType::Output);
    }
    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override { return inputs_; }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    bool canProcessInPlace() const override { return true; }
    double tailTime() const override { return tail_; }
    void allocateRenderResources() override {
        AUAudioUnit::allocateRenderResources();
        // Two channels at four bytes a frame, the size of one float sample. The render block can't
        // allocate, so the room for the largest permitted render is taken here.
        memory_ = AudioBufferListCreate(2, maximumFramesToRender() * 4);
    }
    AUInternalRenderBlock internalRenderBlock() override {
        // Captures the unit by raw pointer, so the block must not be run after the unit is gone.
        // The input is pulled straight into the output buffers and scaled there, with no second
        // copy.
        return [this](AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock& pull) {
            if (!pull) return kAudioUnitErr_NoConnection;
            // A caller may pass null data pointers and leave the storage to the unit. They must be
            // filled before the pull, which writes through them; the modulo keeps the index within
            // the two channels allocated.
            for (UInt32 c = 0; c < out->mNumberBuffers; ++c)
                if (!out->mBuffers[c].mData) out->mBuffers[c].mData = memory_->mBuffers[c % 2].mData;
            if (OSStatus s = pull(flags, ts, frames, 0, out); s != noErr) return s;
            for (UInt32 c = 0; c < out->mNumberBuffers; ++c)
                for (UInt32 i = 0; i < frames; ++i) AudioBufferListChannel(out, c)[i] *= gain_;
            return noErr;
        };
    }

private:
    float gain_;
    double tail_;
    AudioBufferListPtr memory_;
    std::shared_ptr<AUAudioUnitBusArray> inputs_, outputs_;
};

// Runs queued main-queue work between checks, sleeping 1 ms to leave other threads time to finish
// theirs. After ten seconds it gives up instead of hanging, and the condition is asked once more
// so that success in the last turn still counts.
template <class Pred>
bool pumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

struct ChainRecorder : BRAudioUnitManagerDelegate {
    std::vector<int> added, removed;
    // Sticks at false once an addition arrives off the main thread; later ones can't reset it.
    bool addedOnMain = true;
    void handleAudioUnitManagerNotification(const BRAudioUnitManagerNotification&, BRAudioUnitManager&) override {}
    void audioUnitManagerDidAddEffectAtIndex(BRAudioUnitManager&, int index) override {
        added.push_back(index);
        addedOnMain = addedOnMain && RunLoop::main().isMainThread();
    }
    void audioUnitManagerDidRemoveEffectAtIndex(BRAudioUnitManager&, int index) override { removed.push_back(index); }
};

// Matches any part of a captured line, so callers may give just the telling fragment of a message.
bool logged(const OSLogCapture& capture, const std::string& text) {
    for (const auto& line : capture.messages())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class BRAudioUnitManagerChainTest : public BREffectTest {
protected:
    bool wasLogging = true;
    void SetUp() override {
        BREffectTest::SetUp();
        AUAudioUnit::registerSubclass<ScalingUnit>({kAudioUnitType_Effect, 'half', kChainManufacturer, 0, 0}, "Halver", 1);
        AUAudioUnit::registerSubclass<ScalingUnit>({kAudioUnitType_Effect, 'qrtr', kChainManufacturer, 0, 0}, "Quarter", 1);
        // A scanned effect bearing a framework effect's name.
        AUAudioUnit::registerSubclass<ScalingUnit>({kAudioUnitType_Effect, 'phsr', kChainManufacturer, 0, 0}, "BRPhaser", 1);
        AUAudioUnit::registerSubclass<ScalingUnit>({kAudioUnitType_MIDIProcessor, 'rout', kChainManufacturer, 0, 0},
                                                   "Router", 1);
        LV2PluginsRescan();
        // The setting outlives the fixture, so the old value is kept for TearDown. Logging is on
        // because several tests recognise an outcome by its log line.
        wasLogging = BRSettings::enableLogging();
        BRSettings::setEnableLogging(true);
        manager = std::make_shared<BRAudioUnitManager>();
        manager->setDelegate(recorder);
    }
    void TearDown() override {
        BRSettings::setEnableLogging(wasLogging);
        manager.reset();
        BREffectTest::TearDown();
    }
    // The scan answers on the main queue, so the loop has to be pumped here; the handler writes to
    // a local, which is why the wait happens before returning.
    void scanEffects() {
        bool done = false;
        manager->requestEffects([&](const BRAudioUnitComponents&) { done = true; });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
    }
    // Inserts and waits for the delegate to hear of it.
    void insert(const std::string& name, int index) {
        // Counted before the call, so a unit placed before insertAudioUnit returns is noticed too.
        // Comparing the count rather than the index lets the same slot be filled twice.
        const auto before = recorder->added.size();
        manager->insertAudioUnit(name, index);
        ASSERT_TRUE(pumpUntil([&] { return recorder->added.size() > before; })) << name;
    }
    // Wires sine → chain → main mixer and measures the settled peak.
    float chainPeak() {
        // Needs wire() first: the manager's output is null until the chain has been given its end
        // nodes.
        engine()->connect(manager->output->avAudioUnitOrNode(), engine()->mainMixerNode(), BRSettings::audioFormat());
        if (!engine()->isRunning()) engine()->start();
        return peak(render(8 * kCycle)[0], 4 * kCycle);
    }
    void wire() {
        // At 44100 Hz a 441 Hz sine takes exactly 100 frames a cycle, so its crest falls on a
        // sample and the measured peak is the true amplitude.
        source = sine(441, 0.8f);
        sink = std::make_shared<BRNode>(std::make_shared<AVAudioMixerNode>(), true);
        manager->connectEffects(source, sink);
    }
    LV2TestFolder folder;
    // The manager holds its delegate weakly, so the fixture has to own the recorder for calls to
    // arrive.
    std::shared_ptr<ChainRecorder> recorder = std::make_shared<ChainRecorder>();
    std::shared_ptr<BRAudioUnitManager> manager;
    std::shared_ptr<BRNode> source, sink;
};
}  // namespace

TEST_F(BRAudioUnitManagerChainTest, InsertsWireTheChainInSlotOrderAndDetachWhatTheyReplace) {
    scanEffects();
    wire();
    EXPECT_NEAR(chainPeak(), 0.8f, 0.01f);  // no units: input straight to output
    EXPECT_EQ(manager->tailTime(), 0.0);

    // Filled in descending order on purpose: Quarter comes second but must be listed first, which
    // shows that the slot decides and not the time of insertion.
    insert("Halver", 4);
    insert("Quarter", 1);
    EXPECT_EQ(recorder->added, (std::vector<int>{4, 1}));
    EXPECT_TRUE(recorder->addedOnMain);
    ASSERT_EQ(manager->effectsCount(), 2);
    EXPECT_EQ(manager->loadedEffects()[0]->name(), "Quarter");
    // The longest tail counts, not the sum: Quarter's 2.0 against Halver's 0.5, where adding would
    // give 2.5.
    EXPECT_EQ(manager->tailTime(), 2.0);
    EXPECT_NEAR(chainPeak(), 0.8f * 0.5f * 0.25f, 0.01f);
    // Slot order: source → Quarter → Halver → output.
    const auto first = manager->effectsChain()[1];
    // Gains multiply to the same 0.1 in either order, so the peak can't prove the order; the node
    // feeding Quarter can.
    EXPECT_EQ(engine()->inputConnectionPoint(first, 0)->node(), source->avAudioUnitOrNode());

    // Replacing a slot's unit detaches the old one once the new one is wired.
    insert("Halver", 1);
    EXPECT_EQ(first->engine(), nullptr);
    // Two Halvers now: 0.5 × 0.5 = 0.25, hence a peak of 0.2.
    EXPECT_NEAR(chainPeak(), 0.8f * 0.25f, 0.01f);

    // Removing, also from an empty slot, tells the delegate at once.
    manager->removeEffect(1, true);
    manager->removeEffect(0, true);
    // Exactly these two entries also show that replacing slot 1 earlier was not reported as a
    // removal.
    EXPECT_EQ(recorder->removed, (std::vector<int>{1, 0}));
    EXPECT_EQ(manager->effectsCount(), 1);
    EXPECT_EQ(manager->tailTime(), 0.5);
    EXPECT_NEAR(chainPeak(), 0.8f * 0.5f, 0.01f);
}

TEST_F(BRAudioUnitManagerChainTest, RefusesIndicesOutsideTheSlotsAndChainsOfAnotherLength) {
    scanEffects();
    OSLogCapture capture;
    // The chain has six slots, 0 to 5, so these are the nearest indices outside either end.
    for (int index : {6, -1}) {
        manager->insertAudioUnit("Halver", index);
        manager->removeEffect(index, true);  // used to read past the chain
        EXPECT_TRUE(logged(capture, std::to_string(index) + " index is invalid.")) << index;
    }
    // Gives any insertion that was wrongly queued its turn; without this the empty lists below
    // would prove little.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(recorder->added.empty());
    EXPECT_TRUE(recorder->removed.empty());

    manager->setEffectsChain(std::vector<std::shared_ptr<AVAudioUnit>>(3));
    EXPECT_TRUE(logged(capture, "number of newValues doesn't match number of inserts"));
    EXPECT_EQ(manager->effectsChain().size(), 6u);
}

TEST_F(BRAudioUnitManagerChainTest, AssignedChainTakesFreshInstancesOfTheGivenUnits) {
    scanEffects();
    wire();
    insert("Halver", 0);
    const auto halver = manager->effectsChain()[0];
    std::shared_ptr<AVAudioUnit> quarter;
    manager->createEffect("Quarter", [&](std::shared_ptr<AVAudioUnit> unit) { quarter = unit; });
    ASSERT_TRUE(pumpUntil([&] { return quarter != nullptr; }));

    std::vector<std::shared_ptr<AVAudioUnit>> chain(6);
    chain[2] = quarter;  // slot 0 emptied, slot 2 filled
    manager->setEffectsChain(chain);
    // Reported before setEffectsChain returns, and only for slot 0: slots empty both before and
    // after stay silent.
    EXPECT_EQ(recorder->removed, std::vector<int>{0});
    EXPECT_EQ(halver->engine(), nullptr);
    // The slot is filled later, since the given unit serves as a description from which a new
    // instance is created.
    ASSERT_TRUE(pumpUntil([&] { return manager->effectsChain()[2] != nullptr; }));
    EXPECT_NE(manager->effectsChain()[2], quarter);
    EXPECT_EQ(manager->effectsChain()[2]->name(), "Quarter");
    EXPECT_NEAR(chainPeak(), 0.8f * 0.25f, 0.01f);
}

TEST_F(BRAudioUnitManagerChainTest, ByNameScannedEffectsWinAndFrameworkEffectsNeedNoScan) {
    // No scan yet: the framework effects are still reachable.
    insert("BRPhaser", 0);
    EXPECT_NE(manager->effectsChain()[0]->audioComponentDescription().componentManufacturer, kChainManufacturer);
    std::shared_ptr<AVAudioUnit> created;
    manager->createEffect("Local BRPhaser", [&](std::shared_ptr<AVAudioUnit> unit) { created = unit; });
    EXPECT_NE(created, nullptr);  // answered before returning

    // Unknown names are always answered, with none and a log line.
    struct Case {
        const char* name;
        bool scanned;
        const char* message;
    };
    // The unscanned case has to come first, because a scan fills the list for the rest of the
    // test. Only effects are scanned; the other two lists are asked unscanned both times.
    for (const Case& c : {Case{"Nowhere", false, "You must call requestEffects before using this function."},
                          Case{"Nowhere", true, "Error: Unable to find Nowhere in availableEffects."}}) {
        if (c.scanned) scanEffects();
        OSLogCapture capture;
        int answers = 0;
        // Three calls answered once each with none add up to 3. A missing answer leaves 2, and a
        // delivered unit adds 10. Nothing is pumped in between, so the answers must come before
        // the calls return.
        manager->createEffect(c.name, [&](std::shared_ptr<AVAudioUnit> unit) { answers += unit ? 10 : 1; });
        manager->createInstrument(c.name, [&](std::shared_ptr<AVAudioUnitMIDIInstrument> unit) { answers += unit ? 10 : 1; });
        manager->createMIDIProcessor(c.name, [&](std::shared_ptr<AVAudioUnit> unit) { answers += unit ? 10 : 1; });
        EXPECT_EQ(answers, 3) << c.scanned;
        EXPECT_TRUE(logged(capture, c.message)) << c.message;
    }

    // After the scan the scanned "BRPhaser" is taken over the framework's.
    insert("BRPhaser", 1);
    EXPECT_EQ(manager->effectsChain()[1]->audioComponentDescription().componentManufacturer, kChainManufacturer);
}

TEST_F(BRAudioUnitManagerChainTest, DisposeEmptiesTheChainAndDropsLateCreations) {
    scanEffects();
    bool processors = false;
    manager->requestMIDIProcessors([&](const BRAudioUnitComponents&) { processors = true; });
    ASSERT_TRUE(pumpUntil([&] { return processors; }));
    const auto midiProcessors = manager->availableMIDIProcessors().size();
    wire();
    insert("Halver", 0);
    const auto inserted = manager->effectsChain()[0];

    OSLogCapture capture;
    // The main loop isn't run between these two calls, so the unit can't reach its slot before the
    // chain is disposed of.
    manager->insertAudioUnit("Quarter", 5);  // completes after dispose
    manager->dispose();
    EXPECT_EQ(inserted->engine(), nullptr);
    EXPECT_TRUE(manager->effectsChain().empty());
    EXPECT_TRUE(manager->availableEffects().empty());
    // Keeps the next comparison from passing as zero equals zero; the registered "Router" ensures
    // there is something to find. Unlike the effects list, this one survives dispose().
    EXPECT_GT(midiProcessors, 0u);
    EXPECT_EQ(manager->availableMIDIProcessors().size(), midiProcessors);
    EXPECT_EQ(manager->input, nullptr);
    EXPECT_EQ(manager->delegate(), nullptr);

    // The late unit finds its slot gone: dropped, never attached.
    ASSERT_TRUE(pumpUntil([&] { return logged(capture, "5 index is invalid."); }));
    EXPECT_TRUE(manager->effectsChain().empty());
    for (const auto& node : engine()->attachedNodes())
        if (auto unit = std::dynamic_pointer_cast<AVAudioUnit>(node)) EXPECT_NE(unit->name(), "Quarter");
    // With no slots left even index 0 is refused, and at once: the log is checked without pumping.
    manager->insertAudioUnit("Halver", 0);
    EXPECT_TRUE(logged(capture, "0 index is invalid."));
}
