/*
 * Checks which sample time a unit sees for an event sent through MusicDeviceMIDIEvent or
 * AudioUnitScheduleParameters, depending on where the call comes from. A Rig feeds a Recorder and
 * a Sender into the main mixer and renders offline, 512 frames a cycle, so cycle n starts at
 * sample n * 512. The Recorder stores the time of the MIDI and parameter events it is handed,
 * while the Sender makes its call from inside its own render. Each test renders some cycles,
 * schedules events at frame offsets, renders on and compares the recorded times with a cycle start
 * plus the offset.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <vector>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

namespace {
constexpr OSType kManu = 0x54657374;  // 'Test'
constexpr AudioComponentDescription kRecorderDesc{kAudioUnitType_MusicDevice, 0x6D726563 /*mrec*/, kManu, 0, 0};
constexpr AudioComponentDescription kSenderDesc{kAudioUnitType_Generator, 0x736E6472 /*sndr*/, kManu, 0, 0};

// Silent unit with one stereo output of its own memory.
class SilentUnit : public AUAudioUnit {
public:
    SilentUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
        outputs_ = std::make_shared<AUAudioUnitBusArray>(
            this, AUAudioUnitBusType::Output,
            std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(AVAudioFormat::standard(44100, 2))});
    }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    void allocateRenderResources() override {
        AUAudioUnit::allocateRenderResources();
        // Four bytes for each frame in each of the two buffers, one float sample: 512 frames need
        // 2048 bytes. The size depends on maximumFramesToRender, so it is settled here and not in
        // the constructor.
        memory_ = AudioBufferListCreate(2, maximumFramesToRender() * 4);
    }

protected:
    void silence(AudioBufferList* out, AUAudioFrameCount frames) {
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
            // A null mData asks the unit to supply the memory. The index modulo 2 stays within the
            // two buffers owned here, whatever the number of output channels.
            if (!out->mBuffers[c].mData) out->mBuffers[c].mData = memory_->mBuffers[c % 2].mData;
            for (UInt32 i = 0; i < frames; ++i) AudioBufferListChannel(out, c)[i] = 0;
        }
    }

private:
    std::shared_ptr<AUAudioUnitBusArray> outputs_;
    AudioBufferListPtr memory_;
};

// Records the sample time and type of every MIDI and parameter event it renders.
class Recorder : public SilentUnit {
public:
    using SilentUnit::SilentUnit;
    // The block captures the unit by pointer, so the unit must outlive it. It writes into fixed
    // arrays, which keeps allocation out of the render.
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent* events, const AURenderPullInputBlock&) {
            for (auto* e = events; e; e = e->head.next) {
                const bool kept = e->head.eventType == AURenderEventMIDI || e->head.eventType == AURenderEventParameter;
                // A full array skips the write but still walks the list to its end, so a 17th
                // event is left out and the first 16 stay.
                if (!kept || count == times.size()) continue;
                types[count] = e->head.eventType;
                times[count++] = e->head.eventSampleTime;
            }
            silence(out, frames);
            return noErr;
        };
    }
    // Parallel to types: entry i of both describes the same event, and only the first count
    // entries are valid.
    std::array<AUEventSampleTime, 16> times{};
    std::array<AURenderEventType, 16> types{};
    std::size_t count = 0;
};

// Sends one note to its target from inside its own render when armed.
class Sender : public SilentUnit {
public:
    using SilentUnit::SilentUnit;
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock&) {
            // Reading and disarming are one atomic step, so one arming sends one note however many
            // cycles follow. A negative value means not armed.
            const int offset = armed.exchange(-1);
            if (offset >= 0) MusicDeviceMIDIEvent(target, 0x90, 60, 100, static_cast<UInt32>(offset));
            silence(out, frames);
            return noErr;
        };
    }
    AudioUnit target = nullptr;
    std::atomic<int> armed{-1};
};

// Registers T under the description and then instantiates it through the public path. The callback
// writes to a local by reference, so the node is returned filled only if the callback has run by
// the time instantiate returns.
template <class T>
std::shared_ptr<AVAudioUnit> make(const AudioComponentDescription& desc) {
    AUAudioUnit::registerSubclass<T>(desc, "Test: unit", 1);
    std::shared_ptr<AVAudioUnit> node;
    AVAudioUnit::instantiate(desc, 0, [&](std::shared_ptr<AVAudioUnit> n, std::optional<NSError>) { node = n; });
    return node;
}

struct Rig {
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioUnit> recorderNode = make<Recorder>(kRecorderDesc);
    std::shared_ptr<AVAudioUnit> senderNode = make<Sender>(kSenderDesc);
    std::shared_ptr<AVAudioPCMBuffer> buffer;

    explicit Rig(bool senderFirst) {
        const auto format = AVAudioFormat::standard(44100, 2);
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, format, 512);
        engine->attach(recorderNode);
        engine->attach(senderNode);
        // The flag decides which unit gets mixer input 0 and which gets input 1, and with that the
        // order in which they are pulled.
        engine->connect(senderFirst ? senderNode : recorderNode, engine->mainMixerNode(), 0, 0, format);
        engine->connect(senderFirst ? recorderNode : senderNode, engine->mainMixerNode(), 0, 1, format);
        sender().target = recorderNode->audioUnit();
        engine->start();
        buffer = AVAudioPCMBuffer::create(format, 512);
    }
    // The cast holds because make registered Recorder for the description this node was built
    // from; the same goes for Sender below.
    Recorder& recorder() { return static_cast<Recorder&>(*recorderNode->auAudioUnit()); }
    Sender& sender() { return static_cast<Sender&>(*senderNode->auAudioUnit()); }
    void render(int cycles = 1) {
        for (int i = 0; i < cycles; ++i) engine->renderOffline(512, *buffer);
    }
    std::vector<AUEventSampleTime> times() {
        return {recorder().times.begin(), recorder().times.begin() + static_cast<std::ptrdiff_t>(recorder().count)};
    }
};

TEST(MusicDeviceMIDIEvent, FromAnotherUnitsRenderItIsForTheNextCycleWhateverThePullOrder) {
    for (bool senderFirst : {true, false}) {
        SCOPED_TRACE(senderFirst ? "sender pulled first" : "recorder pulled first");
        Rig r(senderFirst);
        r.sender().armed = 5;  // in the first cycle, before the recorder has ever rendered
        r.render(3);
        r.sender().armed = 600;  // past the next cycle: waits for its own
        r.render(4);
        // The first note is sent in the cycle at 0 and counts from the next one: 512 + 5 = 517.
        // After three cycles the position is 1536, so the second counts from 2048 and lands at
        // 2648, inside the cycle that starts at 2560.
        EXPECT_EQ(r.times(), (std::vector<AUEventSampleTime>{512 + 5, 1536 + 512 + 600}));
    }
}

TEST(MusicDeviceMIDIEvent, InsideTheTargetsOwnRenderItIsForTheRenderInProgress) {
    Rig r(true);
    std::atomic<int> armed{-1};
    AudioUnit target = r.recorderNode->audioUnit();
    r.recorder().tokenByAddingRenderObserver([&](AudioUnitRenderActionFlags flags, const AudioTimeStamp*,
                                                 AUAudioFrameCount, NSInteger) {
        // The observer is told of both ends of a render. Only the call before it is used, so that
        // the event is scheduled ahead of the render block.
        if (!(flags & kAudioUnitRenderAction_PreRender)) return;
        const int offset = armed.exchange(-1);
        if (offset >= 0) MusicDeviceMIDIEvent(target, 0x80, 60, 0, static_cast<UInt32>(offset));
    });
    r.render();
    armed = 7;
    r.render();
    armed = 900;
    r.render(3);
    // The armed renders start at 512 and 1024, and the offset counts from the running cycle
    // itself. 1024 + 900 = 1924 is past that cycle's end at 1536 and so arrives in the following
    // one.
    EXPECT_EQ(r.times(), (std::vector<AUEventSampleTime>{512 + 7, 1024 + 900}));
}

TEST(MusicDeviceMIDIEvent, FromAnyOtherThreadItIsForTheTargetsNextRender) {
    Rig r(true);
    r.render(2);
    MusicDeviceMIDIEvent(r.recorderNode->audioUnit(), 0x90, 60, 100, 3);
    MusicDeviceMIDIEvent(r.recorderNode->audioUnit(), 0x90, 61, 100, 700);
    r.render(3);
    // Two cycles have been rendered, so the next starts at 1024. The event at 1027 falls in it,
    // the one at 1724 in the cycle from 1536.
    EXPECT_EQ(r.times(), (std::vector<AUEventSampleTime>{1024 + 3, 1024 + 700}));
    EXPECT_EQ(MusicDeviceMIDIEvent(nullptr, 0x90, 60, 100, 0), kAudio_ParamError);
}

// A parameter event scheduled at a frame of the next render lands there, in order with the notes
// scheduled beside it, and one past that render waits for its own.
TEST(AudioUnitScheduleParameters, ImmediateEventsArePlacedAsMusicDeviceEventsAre) {
    Rig r(true);
    r.render(2);
    const AudioUnit target = r.recorderNode->audioUnit();
    AudioUnitParameterEvent e;
    e.parameter = 1;
    e.eventValues.immediate = {3, 0.5f};
    ASSERT_EQ(AudioUnitScheduleParameters(target, &e, 1), noErr);
    MusicDeviceMIDIEvent(target, 0x90, 60, 100, 3);
    e.eventValues.immediate = {700, 0.25f};
    ASSERT_EQ(AudioUnitScheduleParameters(target, &e, 1), noErr);
    r.render(3);
    EXPECT_EQ(r.times(), (std::vector<AUEventSampleTime>{1024 + 3, 1024 + 3, 1024 + 700}));
    const auto& types = r.recorder().types;
    // The first two events share sample 1027 and come out in the order they were scheduled,
    // parameter before note.
    EXPECT_EQ(std::vector<AURenderEventType>(types.begin(), types.begin() + 3),
              (std::vector<AURenderEventType>{AURenderEventParameter, AURenderEventMIDI, AURenderEventParameter}));

    // Ramped events, a scope of input and a null unit are each refused with their own error code.
    AudioUnitParameterEvent ramp;
    ramp.eventType = kParameterEvent_Ramped;
    EXPECT_EQ(AudioUnitScheduleParameters(target, &ramp, 1), kAudio_ParamError);
    AudioUnitParameterEvent input;
    input.scope = kAudioUnitScope_Input;
    EXPECT_EQ(AudioUnitScheduleParameters(target, &input, 1), kAudioUnitErr_InvalidScope);
    EXPECT_EQ(AudioUnitScheduleParameters(nullptr, &e, 1), kAudio_ParamError);
}

}  // namespace
