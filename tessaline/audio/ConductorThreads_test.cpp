/*
 * Checks how parameter changes cross threads: those made on the render thread are readable at once
 * and reach the audio nodes later, on the control thread. The first test follows single changes
 * with no competition. The second runs a renderer, a MIDI sender, a host and the test's own thread
 * against one conductor, then holds the control lock while counting render cycles. Threads report
 * through atomics, and the final checks run after all have been joined.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/testing/AllocationCounter.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {
using P = BaseParameter;
class ConductorThreadsTest : public InstrumentTest {};
}  // namespace

TEST_F(ConductorThreadsTest, RenderThreadChangesReadAtOnceAndApplyOnTheControlThread) {
    makeConductor();
    conductor->setParameterFromRenderThread(P::delayMix, 0.2f);
    EXPECT_NEAR(get(P::delayMix), 0.2f, 1e-6);  // before or after the control thread applied it
    conductor->setParameterFromRenderThread(99, 1);  // no such parameter: ignored
    // Needed before the node is read: until the control thread has applied the change, only the
    // parameter's value is sure to be new. The mix is inverted on the node, so 0.2 becomes 0.8.
    conductor->applyPendingChanges();
    EXPECT_NEAR(conductor->instrument->delay->dryWetMix(), 0.8, 1e-6);
    PostedNotices posts;
    conductor->setParameterFromRenderThread(P::layer2Sound, 2);  // sound loads too, on the control thread
    // Polls for at most about 2 seconds and doesn't call applyPendingChanges, so the notice shows
    // that the control thread picks up the change unprompted.
    for (int i = 0; i < 1000 && posts.named("layer2Sound").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(posts.named("layer2Sound").size(), 1u);
    conductor->applyPendingChanges();  // waits for the control thread to finish
    EXPECT_EQ(conductor->instrument->core->layer2SFZ->id, 2);
}

// Screens, MIDI and a host change parameters and sounds while a render thread renders and feeds
// the render-safe entry: the render thread allocates nothing and never waits for the others.
TEST_F(ConductorThreadsTest, KnobsMIDILearnPresetsAndAutomationAtOnce) {
    makeConductor();
    // Both parameters get controller 20, which the MIDI thread sends below with values 0 to 118.
    conductor->setMIDIControllers(P::filterCutoff, {20});
    conductor->setMIDIControllers(P::layer1Pan, {20});
    BRManager::midi()->addListener(conductor);
    const MIDIEndpointRef keys = MIDIServer::shared().addSource("Keys");
    conductor->refreshMIDIInputs();
    startRendering(256);
    render(0.1, 256);  // resources made before the render thread takes over

    std::atomic<bool> done{false};
    std::atomic<std::size_t> renderAllocations{0}, cycles{0};
    std::thread renderer([&] {
        AllocationCounter counter;
        // Runs until told to stop, but for 200 cycles at least, so an early stop still leaves
        // enough renders to count allocations over.
        for (std::uint32_t i = 0; !done.load() || i < 200; ++i) {
            conductor->setParameterFromRenderThread(P::delayTime, float(i % 100) / 100);
            conductor->setParameterFromRenderThread(P::mainVolume, 0.5f + float(i % 10) / 40);
            // Asks for a sound every 50 cycles, in turn 20 (i = 0), 2 (i = 50), 20 (i = 100).
            if (i % 50 == 0) conductor->setParameterFromRenderThread(P::layer2Sound, i % 100 ? 2.0f : 20.0f);
            engine->renderOffline(256, *buffer);
            cycles.fetch_add(1);
        }
        renderAllocations = counter.count();
    });
    std::thread midi([&] {
        for (std::uint8_t i = 0; i < 60; ++i) {
            MIDIPacketListBuffer packets;
            packets.add(0, {0x90, std::uint8_t(48 + i % 24), 100});
            packets.add(0, {0xB0, 20, std::uint8_t(i * 2)});
            packets.add(0, {0xB0, 1, i});
            packets.add(0, {0xE0, 0, std::uint8_t(i)});
            packets.add(0, {0x80, std::uint8_t(48 + i % 24), 0});
            MIDIServer::shared().inject(keys, packets.list());
        }
        MIDIServer::shared().flush();
    });
    std::thread host([&] {
        for (int i = 0; i < 200; ++i) {
            conductor->filterRezControl.param->setValue(float(i % 10) / 10);
            (void)conductor->delayTimeControl.param->value();
            if (i % 40 == 0) conductor->layer1SoundControl.param->setValue(i % 80 ? 2.0f : 20.0f);
        }
    });
    InstrumentPreset preset;
    preset.parameterValues.push_back(std::make_shared<ParameterValuePair>("tessalinefilterRez", 0.4f));
    for (int i = 0; i < 20; ++i) {
        set(P::attack, float(i) / 20);
        conductor->applyPresetValues(preset);
        conductor->setModwheelDest(i % 2 ? ModwheelDestination::tremolo : ModwheelDestination::vibrato);
    }
    midi.join();
    host.join();

    // While the screens hold the control lock, the render thread goes on.
    bool rendered = false;
    // Runs inside the notification and so keeps the lock held while it waits, up to about 10
    // seconds, for 20 more cycles. If rendering needed that lock, the count would stand still and
    // rendered would stay false.
    auto token = LocalNotificationCenter::shared().center.addObserver("sustain", &conductor->uid, [&](const NSNotification&) {
        const std::size_t from = cycles.load();
        for (int i = 0; i < 5000 && !rendered; ++i) {
            rendered = cycles.load() >= from + 20;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    set(P::sustain, 0.5f);  // notified under the lock
    LocalNotificationCenter::shared().center.removeObserver(token);
    EXPECT_TRUE(rendered);

    // Set only now because the observer above needs a running renderer.
    done = true;
    renderer.join();
    EXPECT_EQ(renderAllocations.load(), 0u);
    conductor->applyPendingChanges();
    // Host and presets race for this parameter, so the node is compared with whatever the tree
    // holds, times 20, not with a fixed number.
    EXPECT_NEAR(conductor->instrument->core->sampler1->filterResonance(), get(P::filterRez) * 20, 1e-4);
}
