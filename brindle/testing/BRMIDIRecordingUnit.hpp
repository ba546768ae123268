/*
 * Captures the MIDI events delivered to an instrument unit so that tests can compare their timing
 * and bytes. The rig registers and instantiates the recorder, pull connects it with the other
 * nodes to the mixer and starts the engine, and render advances time. During a render the unit
 * appends to a fixed array and then publishes the new count, which messages uses to copy the
 * filled part. Nodes have to be pulled before the first render, and the recorder records only if
 * it is among them.
 */
#pragma once
// A silent music device for tests that records every MIDI message of its renders with its
// absolute sample frame, into a fixed store (the render path allocates nothing), and an offline
// engine that renders it beside the units under test, each on its own main-mixer input.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

struct BRRecordedMIDI {
    std::int64_t frame = 0;
    std::uint8_t status = 0, data1 = 0, data2 = 0;
    friend bool operator==(const BRRecordedMIDI&, const BRRecordedMIDI&) = default;
    // The status is printed in hex and the data bytes in decimal, so frame 480 with 0x90, 60, 100
    // reads (480: 90 60 100). Switching back to dec keeps hex from leaking into later output.
    friend std::ostream& operator<<(std::ostream& os, const BRRecordedMIDI& m) {
        return os << "(" << m.frame << ": " << std::hex << int(m.status) << " " << std::dec << int(m.data1) << " "
                  << int(m.data2) << ")";
    }
    // Sorts by frame first, then by the bytes, which gives messages on the same frame a fixed
    // order. A note-off (0x80) sorts before a note-on (0x90) there, whatever order they arrived
    // in.
    friend bool operator<(const BRRecordedMIDI& a, const BRRecordedMIDI& b) {
        return std::tie(a.frame, a.status, a.data1, a.data2) < std::tie(b.frame, b.status, b.data1, b.data2);
    }
};

class BRMIDIRecordingUnit : public BRAudioUnit {
public:
    static constexpr std::size_t kCapacity = 16384;

    static AudioComponentDescription description() { return BRComponentDescription::instrument("mrec"); }
    static void registerUnit() {
        AUAudioUnit::registerSubclass<BRMIDIRecordingUnit>(description(), "Local BRMIDIRecordingUnit",
                                                           BRComponentVersion);
    }

    explicit BRMIDIRecordingUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o = 0)
        : BRAudioUnit(d, o) {
        bus_.init(defaultFormat, 2);
        outputBusArray = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output,
                                                               std::vector<std::shared_ptr<AUAudioUnitBus>>{bus_.bus});
        outputBus = bus_.bus;
    }
    void allocateRenderResources() override {
        BRAudioUnit::allocateRenderResources();
        // The bus buffer is sized for the largest render, after the base class has done its own
        // allocation.
        bus_.allocateRenderResources(maximumFramesToRender());
    }
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent* events,
                      const AURenderPullInputBlock&) -> AUAudioUnitStatus {
            bus_.prepareOutputBufferList(out, frames, true);
            renders_.fetch_add(1, std::memory_order_relaxed);
            // The events form a linked list; those of other types, such as parameter changes, are
            // passed over.
            for (const AURenderEvent* e = events; e; e = e->head.next) {
                if (e->head.eventType != AURenderEventMIDI) continue;
                // A relaxed load is enough because the render block is the only code that adds to
                // the count.
                const auto n = count_.load(std::memory_order_relaxed);
                // Once 16384 messages are stored, further ones are dropped and the earlier ones
                // stay intact.
                if (n == kCapacity) continue;
                store_[n] = {e->head.eventSampleTime, e->MIDI.data[0], e->MIDI.data[1], e->MIDI.data[2]};
                // The entry is written before the count is released, so a reader that acquires the
                // new count also sees the complete entry.
                count_.store(n + 1, std::memory_order_release);
            }
            return noErr;
        };
    }

    // Between renders.
    std::vector<BRRecordedMIDI> messages() const {
        return {store_.begin(), store_.begin() + static_cast<std::ptrdiff_t>(count_.load(std::memory_order_acquire))};
    }
    // Only the count goes back to zero; old entries stay in the array until overwritten. During a
    // render the block could store its own n + 1 over the zero, so call this between renders.
    void clearMessages() { count_.store(0); }
    // Render calls so far (any thread).
    int renders() const { return renders_.load(std::memory_order_relaxed); }

private:
    BufferedBus bus_;
    std::array<BRRecordedMIDI, kCapacity> store_{};
    std::atomic<std::size_t> count_{0};
    std::atomic<int> renders_{0};
};

// An offline engine at 44100 Hz whose main mixer pulls each given node on its own input, in order.
struct BRMIDIRecordingRig {
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioFormat> format = AVAudioFormat::standard(44100, 2);
    std::shared_ptr<AVAudioPCMBuffer> output;
    std::shared_ptr<AVAudioUnit> recorderNode;

    BRMIDIRecordingRig() {
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, format, 4096);
        output = AVAudioPCMBuffer::create(format, 4096);
        // Registration has to come first, since the description is resolved to this class when the
        // unit is instantiated.
        BRMIDIRecordingUnit::registerUnit();
        AVAudioUnit::instantiate(BRMIDIRecordingUnit::description(), 0,
                                 [&](std::shared_ptr<AVAudioUnit> u, std::optional<NSError>) { recorderNode = u; });
    }
    // The cast holds because the node was instantiated from the description registered for this
    // class. recorderNode must be set, so the callback above has to have run by now.
    BRMIDIRecordingUnit& recorder() const { return static_cast<BRMIDIRecordingUnit&>(*recorderNode->auAudioUnit()); }
    void pull(const std::vector<std::shared_ptr<AVAudioNode>>& nodes) {
        AVAudioNodeBus bus = 0;
        for (const auto& n : nodes) {
            // A node that already belongs to an engine is not attached again. Bus numbers follow
            // the order of the vector and start from 0 on each call.
            if (!n->engine()) engine->attach(n);
            engine->connect(n, engine->mainMixerNode(), 0, bus++, format);
        }
        engine->start();
    }
    // Each cycle renders into the same buffer, so afterwards output holds only the last one. A
    // cycle may have at most the 4096 frames the engine was set up for.
    void render(AVAudioFrameCount frames, int cycles = 1) {
        for (int i = 0; i < cycles; ++i) engine->renderOffline(frames, *output);
    }
};
