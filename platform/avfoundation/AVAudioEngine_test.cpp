/*
 * Checks the audio engine by rendering graphs of small units whose output can be worked out by
 * hand: a source of a constant, a gain that pulls its input, and a unit that runs a second engine
 * inside itself. A typical test makes nodes with `make`, attaches and connects them, starts the
 * engine and compares samples with sums and products of the constants. Most engines render
 * manually, so a cycle runs just when the test asks for it and frame counts and sample times are
 * exact. The units publish their settings and counters through atomics, since render blocks may
 * run on another thread. Two tests start the engine on a device instead, and the last of them
 * replaces the global device factory for its duration.
 */
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioEnvironmentNode.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioUnitEffect.hpp"
#include "platform/avfoundation/AVAudioUnitGenerator.hpp"
#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"
#include "platform/foundation/NSException.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
constexpr OSType kManu = 0x54657374;  // 'Test'
constexpr AudioComponentDescription kGenDesc{kAudioUnitType_Generator, 0x64636767 /*dcgg*/, kManu, 0, 0};
constexpr AudioComponentDescription kFxDesc{kAudioUnitType_Effect, 0x6761696E /*gain*/, kManu, 0, 0};
constexpr AudioComponentDescription kHostDesc{kAudioUnitType_Effect, 0x686F7374 /*host*/, kManu, 0, 0};

// The buses start as 44100 Hz stereo whatever the test needs later; a connection in another format
// (mono, 18 channels) changes that afterwards. Render code should therefore take its channel count
// from the buffer list it is handed, as DCUnit does.
std::shared_ptr<AUAudioUnitBusArray> busArray(AUAudioUnit* u, AUAudioUnitBusType type, int count) {
    std::vector<std::shared_ptr<AUAudioUnitBus>> b;
    for (int i = 0; i < count; ++i) b.push_back(AUAudioUnitBus::create(AVAudioFormat::standard(44100, 2)));
    return std::make_shared<AUAudioUnitBusArray>(u, type, b);
}

// Memory of a unit's own, sized at allocation; points null output buffers at it.
struct OwnMemory {
    AudioBufferListPtr list;
    // Four bytes per frame, as each buffer holds one channel of float32: 512 frames take 2048
    // bytes per buffer.
    void allocate(AUAudioFrameCount frames) { list = AudioBufferListCreate(2, frames * 4); }
    // Fills in only the null pointers, so memory the host supplied is written directly. Two
    // buffers serve any channel count by sharing: with 18 channels, 0, 2, 4 and so on land in the
    // same buffer. That works only for a unit that writes the same samples to every channel.
    void provide(AudioBufferList* out) {
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c)
            if (!out->mBuffers[c].mData) out->mBuffers[c].mData = list->mBuffers[c % 2].mData;
    }
};

// Writes a constant; address 0 sets it. Counts its renders.
class DCUnit : public AUAudioUnit {
public:
    DCUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
        outputs_ = busArray(this, AUAudioUnitBusType::Output, 1);
        auto p = AUParameterTree::createParameter("value", "Value", 0, -10, 10, AudioUnitParameterUnit::Generic,
                                                  std::nullopt, 0xC2000000);
        auto tree = AUParameterTree::createTree({p});
        // The observer carries a parameter change into the atomic that the render block reads, so
        // a value set on the test's thread holds from the next render without a lock. Tests that
        // store to `value` directly bypass the tree. The lambda holds a bare `this`, so the tree
        // must not call it after the unit is gone.
        tree->setImplementorValueObserver([this](AUParameter*, AUValue v) { value.store(v); });
        setParameterTree(tree);
    }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    // Runs once the maximum frame count is settled, so the memory covers the largest cycle and the
    // render block has nothing to allocate.
    void allocateRenderResources() override {
        AUAudioUnit::allocateRenderResources();
        memory.allocate(maximumFramesToRender());
    }
    // The block captures a bare `this` and must not be called after the unit is destroyed. Of the
    // event list it only counts MIDI events; a parameter event passes through here without
    // touching `value`.
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent* events, const AURenderPullInputBlock&) {
            // Counting calls, not frames, lets a test prove that a source with several
            // destinations is rendered once per cycle.
            renders.fetch_add(1);
            for (auto* e = events; e; e = e->head.next)
                if (e->head.eventType == AURenderEventMIDI) notes.fetch_add(1);
            // Must come before the sample loop, which would otherwise write through the null
            // pointers of a host that gives no memory.
            memory.provide(out);
            // Read once, so a change that arrives in mid-cycle can't split the buffer into two
            // values.
            const float v = value.load();
            for (UInt32 c = 0; c < out->mNumberBuffers; ++c)
                for (UInt32 i = 0; i < frames; ++i) AudioBufferListChannel(out, c)[i] = v;
            return noErr;
        };
    }
    std::atomic<float> value{1.0f};
    std::atomic<int> renders{0}, notes{0};
    OwnMemory memory;

private:
    std::shared_ptr<AUAudioUnitBusArray> outputs_;
};

// Pulls its input and multiplies by `gain`; in place (into its pull memory) when the host gives no
// output memory, else into the host's memory. May keep its pull block for later.
class GainUnit : public AUAudioUnit {
public:
    GainUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
        inputs_ = busArray(this, AUAudioUnitBusType::Input, 1);
        outputs_ = busArray(this, AUAudioUnitBusType::Output, 1);
    }
    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override { return inputs_; }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    bool canProcessInPlace() const override { return true; }
    // `memory` is what the unit pulls into, and `in` is a list without memory whose buffers are
    // pointed at it in each render. Both are made here to keep allocation out of the render block.
    void allocateRenderResources() override {
        AUAudioUnit::allocateRenderResources();
        memory.allocate(maximumFramesToRender());
        in = AudioBufferListCreate(2);
    }
    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock& pull) {
            // Without an upstream there is nothing to scale, so the cycle fails with an error and
            // the output is left untouched.
            if (!pull) return kAudioUnitErr_NoConnection;
            // Keeps the first block it is given and ignores later ones. It is off by default, so
            // renders in the other tests make no copy.
            if (keepPull && !kept) kept = pull;
            // The list is set up afresh in each cycle, because the byte size has to match this
            // cycle's frames: 256 frames give 1024 bytes. The memory behind it has room for
            // maximumFramesToRender(), which `frames` must not exceed.
            for (UInt32 c = 0; c < 2; ++c) in->mBuffers[c] = {1, frames * 4, memory.list->mBuffers[c].mData};
            if (OSStatus s = pull(flags, ts, frames, 0, in.get()); s != noErr) return s;
            const float g = gain.load();
            for (UInt32 c = 0; c < out->mNumberBuffers; ++c) {
                // With no host memory the output is pointed at the pulled samples, so `o` and `s`
                // below are the same address and the loop multiplies in place. Reading s[i] before
                // writing o[i] makes that correct. `in` has two buffers, so the output may have at
                // most two channels.
                if (!out->mBuffers[c].mData) out->mBuffers[c].mData = in->mBuffers[c].mData;
                float* o = AudioBufferListChannel(out, c);
                const float* s = AudioBufferListChannel(in.get(), c);
                for (UInt32 i = 0; i < frames; ++i) o[i] = s[i] * g;
            }
            return noErr;
        };
    }
    std::atomic<float> gain{1.0f};
    bool keepPull = false;
    AURenderPullInputBlock kept;
    OwnMemory memory;
    AudioBufferListPtr in;

private:
    std::shared_ptr<AUAudioUnitBusArray> inputs_, outputs_;
};

// A unit that hosts a whole engine in real-time manual rendering: its input feeds the inner
// engine's input node, and each of its renders renders the inner engine.
class EngineHostUnit : public AUAudioUnit {
public:
    EngineHostUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o) : AUAudioUnit(d, o) {
        inputs_ = busArray(this, AUAudioUnitBusType::Input, 1);
        outputs_ = busArray(this, AUAudioUnitBusType::Output, 1);
        // Made with the unit rather than at allocation, so that a test can build the inner graph
        // before the outer engine starts.
        engine = std::make_shared<AVAudioEngine>();
    }
    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override { return inputs_; }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    // The order matters: the inner engine can change mode only while stopped, so the mode and the
    // input node's format come before start(). The inner maximum is the outer one, so that any
    // cycle the outer engine asks for is within the inner limit.
    void allocateRenderResources() override {
        AUAudioUnit::allocateRenderResources();
        memory.allocate(maximumFramesToRender());
        in = AudioBufferListCreate(2);
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::realtime, AVAudioFormat::standard(44100, 2),
                                          maximumFramesToRender());
        // The callback hands over whatever `inputList` points to at that moment. The render block
        // sets the pointer just before it renders the inner engine.
        engine->inputNode()->setManualRenderingInputPCMFormat(AVAudioFormat::standard(44100, 2),
                                                              [this](AVAudioFrameCount) { return inputList; });
        engine->start();
        block = engine->manualRenderingBlock();
    }
    // Undoes the allocation in reverse: the inner engine has to stop before it may leave manual
    // rendering.
    void deallocateRenderResources() override {
        engine->stop();
        engine->disableManualRenderingMode();
        AUAudioUnit::deallocateRenderResources();
    }
    AUInternalRenderBlock internalRenderBlock() override {
        // Pulls the outer input first and then renders the inner engine, which reads that input
        // through its input node. A failed pull returns before the inner engine runs, so the inner
        // sample time doesn't advance for that cycle.
        return [this](AudioUnitRenderActionFlags* flags, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                      AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock& pull) {
            for (UInt32 c = 0; c < 2; ++c) in->mBuffers[c] = {1, frames * 4, memory.list->mBuffers[c].mData};
            if (OSStatus s = pull(flags, ts, frames, 0, in.get()); s != noErr) return s;
            inputList = in.get();
            OSStatus err = noErr;
            // `out` goes through as it came: where its pointers are null, the inner engine lends
            // its own memory, so this unit has no output buffer to provide.
            auto status = block(frames, out, &err);
            return status == AVAudioEngineManualRenderingStatus::success ? noErr : err;
        };
    }
    std::shared_ptr<AVAudioEngine> engine;
    AVAudioEngineManualRenderingBlock block;
    // Null until the first render, and it points into `in`, which the unit owns; the inner engine
    // borrows it during a cycle.
    const AudioBufferList* inputList = nullptr;
    OwnMemory memory;
    AudioBufferListPtr in;

private:
    std::shared_ptr<AUAudioUnitBusArray> inputs_, outputs_;
};

// Registers T under the description and then creates a node for it. Tests call this many times
// with the same description, so registering again has to be accepted. The lambda fills a local
// that is returned straight away, which relies on the completion handler having run before
// instantiate() returns. The component type in `desc`, not T, decides the class of the node.
template <class T>
std::shared_ptr<AVAudioUnit> make(const AudioComponentDescription& desc, const char* name) {
    AUAudioUnit::registerSubclass<T>(desc, name, 1);
    std::shared_ptr<AVAudioUnit> node;
    AVAudioUnit::instantiate(desc, 0, [&](std::shared_ptr<AVAudioUnit> n, std::optional<NSError>) { node = n; });
    return node;
}
// T must be the class the node was made with: for any other the cast gives null, which is
// dereferenced here. The reference doesn't keep the unit alive, so the node has to outlive it.
template <class T>
T& unitOf(const std::shared_ptr<AVAudioUnit>& n) {
    return *std::dynamic_pointer_cast<T>(n->auAudioUnit());
}

// Returned stopped, so the caller can build the graph and then start it. `max` limits the frames
// per render call and is also the frame count the units are allocated for.
std::shared_ptr<AVAudioEngine> offlineEngine(AVAudioFrameCount max = 512) {
    auto e = std::make_shared<AVAudioEngine>();
    e->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2), max);
    return e;
}

// Renders exactly one cycle and so moves the engine's sample time on by `frames`. The buffer's
// capacity equals the request, so a refusal can only come from the engine's state or its maximum.
// A wrong status fails the test but still returns the buffer.
std::shared_ptr<AVAudioPCMBuffer> renderBuffer(AVAudioEngine& e, AVAudioFrameCount frames) {
    auto b = AVAudioPCMBuffer::create(e.manualRenderingFormat(), frames);
    EXPECT_EQ(e.renderOffline(frames, *b), AVAudioEngineManualRenderingStatus::success);
    return b;
}
}  // namespace

TEST(AVAudioEngine, InstantiatedNodesAreTypedByComponentType) {
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    ASSERT_TRUE(gen);
    EXPECT_TRUE(std::dynamic_pointer_cast<AVAudioUnitGenerator>(gen));
    // The part of the registered name before the colon is not in the node's name: "Test: DC"
    // becomes "DC".
    EXPECT_EQ(gen->name(), "DC");
    // DCUnit doesn't override inputBusses(), so its node has no input.
    EXPECT_EQ(gen->numberOfInputs(), 0u);
    EXPECT_EQ(gen->numberOfOutputs(), 1u);
    EXPECT_EQ(gen->audioUnit()->unit, gen->auAudioUnit().get());
    auto fx = make<GainUnit>(kFxDesc, "Test: Gain");
    EXPECT_TRUE(std::dynamic_pointer_cast<AVAudioUnitEffect>(fx));
}

TEST(AVAudioEngine, OfflineRenderPullsThroughUnitsAndMixers) {
    auto e = offlineEngine();
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    auto fx = make<GainUnit>(kFxDesc, "Test: Gain");
    unitOf<GainUnit>(fx).gain = 0.5f;
    e->attach(gen);
    e->attach(fx);
    e->connect(gen, fx, nullptr);
    e->connect(fx, e->mainMixerNode(), nullptr);
    e->start();
    EXPECT_TRUE(unitOf<GainUnit>(fx).renderResourcesAllocated());
    EXPECT_EQ(unitOf<GainUnit>(fx).maximumFramesToRender(), 512u);
    auto b = renderBuffer(*e, 256);
    EXPECT_EQ(b->frameLength(), 256u);
    // The constant 1.0 times the gain 0.5; the main mixer adds nothing at its default volume and
    // pan.
    EXPECT_FLOAT_EQ(b->floatChannelData()[0][0], 0.5f);
    EXPECT_FLOAT_EQ(b->floatChannelData()[1][255], 0.5f);
    EXPECT_EQ(e->manualRenderingSampleTime(), 256);
    ASSERT_TRUE(gen->lastRenderTime());
    // The render time is the start of the latest cycle, not its end: 0 after the first cycle of
    // 256 frames, although the engine's own sample time is already 256. After the next cycle of 64
    // frames it is 256.
    EXPECT_EQ(gen->lastRenderTime()->sampleTime(), 0);

    // Parameter changes from the tree reach the unit.
    unitOf<DCUnit>(gen).parameterTree()->parameterWithAddress(0)->setValue(2.0f);
    // The new constant 2.0 times the gain 0.5.
    EXPECT_FLOAT_EQ(renderBuffer(*e, 64)->floatChannelData()[0][10], 1.0f);
    EXPECT_EQ(gen->lastRenderTime()->sampleTime(), 256);

    // Misuse is refused.
    auto small = AVAudioPCMBuffer::create(e->manualRenderingFormat(), 16);
    // The requests fail for different reasons: 600 frames exceed the engine's maximum of 512,
    // while 32 frames are allowed but don't fit a buffer of 16.
    EXPECT_THROW(e->renderOffline(600, *small), NSError);
    EXPECT_THROW(e->renderOffline(32, *small), NSError);
    auto mono = AVAudioPCMBuffer::create(AVAudioFormat::standard(44100, 1), 64);
    EXPECT_THROW(e->renderOffline(32, *mono), NSError);
    e->stop();
    // 16 frames fit this buffer and its format matches, so what is refused here is rendering while
    // stopped.
    EXPECT_THROW(e->renderOffline(16, *small), NSError);
    // The engine is stopped, so a change of mode is allowed at this point, and the mono format is
    // accepted further down; it is the maximum of 0 frames that is refused.
    EXPECT_THROW(e->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 1), 0),
                 NSError);
}

TEST(AVAudioEngine, MixerSumsWithVolumePanAndChannelMapping) {
    struct Case {
        float volume, pan;
        AVAudioChannelCount sourceChannels;
        float left, right;
    };
    // Two sources of 1.0 (mono sources up-mix at unity) on a stereo mixer.
    const Case cases[] = {
        {1, 0, 2, 2, 2}, {0.5f, 0, 2, 1, 1}, {1, 1, 2, 0, 2}, {1, -0.5f, 2, 2, 1}, {1, 0, 1, 2, 2}, {1, 3, 2, 0, 2},
    };
    // Pan lowers the side it moves away from and leaves the other at full level. With two sources
    // of 1.0, pan -0.5 keeps the left at 2 and gives the right 2 * (1 - 0.5) = 1. A pan of 3 acts
    // as 1, so the left is 0 and the right 2.
    for (const auto& c : cases) {
        auto e = offlineEngine();
        auto mixer = std::make_shared<AVAudioMixerNode>();
        e->attach(mixer);
        for (int i = 0; i < 2; ++i) {
            auto gen = make<DCUnit>(kGenDesc, "Test: DC");
            e->attach(gen);
            e->connect(gen, mixer, AVAudioFormat::standard(44100, c.sourceChannels));
        }
        // No bus is named when connecting, so each source takes the mixer's next free bus: 0, then
        // 1, which leaves 2 as the next.
        EXPECT_EQ(mixer->numberOfInputs(), 2u);
        EXPECT_EQ(mixer->nextAvailableInputBus(), 2u);
        mixer->setOutputVolume(c.volume);
        mixer->setPan(c.pan);
        e->connect(mixer, e->mainMixerNode(), nullptr);
        e->start();
        auto b = renderBuffer(*e, 32);
        EXPECT_FLOAT_EQ(b->floatChannelData()[0][5], c.left) << c.volume << " " << c.pan;
        EXPECT_FLOAT_EQ(b->floatChannelData()[1][5], c.right) << c.volume << " " << c.pan;
    }

    // Down-mix: stereo into a mono output averages.
    auto e = std::make_shared<AVAudioEngine>();
    e->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 1), 64);
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    e->attach(gen);
    e->connect(gen, e->mainMixerNode(), nullptr);
    e->start();
    // (1 + 1) / 2 = 1; a down-mix that added the channels would give 2.
    EXPECT_FLOAT_EQ(renderBuffer(*e, 8)->floatChannelData()[0][0], 1.0f);
}

// A mixer's volume scales every channel, at any channel count; one input at unity passes as it is.
TEST(AVAudioEngine, AMixersVolumeScalesEveryChannelAtAnyChannelCount) {
    // The loops cover one input and two, at unity and below it, since one input at unity may be
    // passed on without mixing. The values are exact in binary floating point, so the samples are
    // compared with EXPECT_EQ: two inputs of 2.0 at volume 0.5 give 2 * 2 * 0.5 = 2.
    for (AVAudioChannelCount channels : {1u, 4u, 18u}) {
        for (int inputs : {1, 2}) {
            for (float volume : {1.0f, 0.5f}) {
                SCOPED_TRACE(testing::Message() << channels << " channels, " << inputs << " inputs, volume " << volume);
                auto e = std::make_shared<AVAudioEngine>();
                const auto format = AVAudioFormat::standard(44100, channels);
                e->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, format, 64);
                auto mixer = std::make_shared<AVAudioMixerNode>();
                e->attach(mixer);
                for (int i = 0; i < inputs; ++i) {
                    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
                    unitOf<DCUnit>(gen).value.store(2.0f);
                    e->attach(gen);
                    e->connect(gen, mixer, format);
                }
                mixer->setOutputVolume(volume);
                e->connect(mixer, e->mainMixerNode(), format);
                e->start();
                auto b = renderBuffer(*e, 32);
                ASSERT_EQ(b->format()->channelCount(), channels);
                for (AVAudioChannelCount c = 0; c < channels; ++c)
                    EXPECT_EQ(b->floatChannelData()[c][7], 2.0f * inputs * volume) << "channel " << c;
            }
        }
    }
}

// The environment's listener two units ahead of its source hears it at half its level: panned on
// a stereo output, the level itself on every channel of any other.
TEST(AVAudioEngine, TheEnvironmentAttenuatesEveryChannelAtAnyChannelCount) {
    for (AVAudioChannelCount channels : {1u, 2u, 18u}) {
        SCOPED_TRACE(channels);
        auto e = std::make_shared<AVAudioEngine>();
        const auto format = AVAudioFormat::standard(44100, channels);
        e->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, format, 64);
        auto environment = std::make_shared<AVAudioEnvironmentNode>();
        auto gen = make<DCUnit>(kGenDesc, "Test: DC");
        e->attach(environment);
        e->attach(gen);
        // The source goes in as mono whatever the output's channel count; only the environment's
        // output format varies between rounds.
        e->connect(gen, environment, AVAudioFormat::standard(44100, 1));
        e->connect(environment, e->mainMixerNode(), format);
        environment->setListenerPosition({0, 0, 2});
        e->start();
        auto b = renderBuffer(*e, 32);
        // A source straight ahead is shared equally between the two sides of a stereo output: 0.5
        // * cos(45 degrees) is about 0.354 per side. The cosine is rounded, hence the tolerance in
        // the comparison.
        const float expected = channels == 2 ? 0.5f * std::cos(static_cast<float>(M_PI) / 4) : 0.5f;
        for (AVAudioChannelCount c = 0; c < channels; ++c)
            EXPECT_NEAR(b->floatChannelData()[c][7], expected, 1e-6f) << "channel " << c;
    }
}

// A mixer of one input at unity gain hands on the input's own samples; any other gain, or a gain
// changed back, mixes again from the next render on. The input feeds a second destination too.
TEST(AVAudioEngine, AMixerOfOneInputMixesAtEveryGainAndLeavesItsInputAsItWas) {
    // The mixer and the tripling unit both read the generator's samples, and GainUnit may multiply
    // in place. If either wrote into shared memory, the other would show it: a mixer reading
    // tripled samples would add 3 where 1 is expected.
    auto e = offlineEngine();
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    auto tripled = make<GainUnit>(kFxDesc, "Test: Gain");
    unitOf<GainUnit>(tripled).gain = 3.0f;
    auto mixer = std::make_shared<AVAudioMixerNode>();
    for (auto n : std::vector<std::shared_ptr<AVAudioNode>>{gen, tripled, mixer}) e->attach(n);
    e->connect(gen, {AVAudioConnectionPoint::create(mixer, 0), AVAudioConnectionPoint::create(tripled, 0)}, 0, nullptr);
    e->connect(mixer, e->mainMixerNode(), nullptr);
    e->connect(tripled, e->mainMixerNode(), nullptr);
    e->start();
    struct Case {
        float volume, pan, left, right;  // the mixer's share of the output: the tripled input adds 3
    };
    // Unity comes back after a changed volume and again after a changed pan, so the mixer has to
    // switch between passing on and mixing in both directions. At volume 0.5 the output is 3 + 0.5
    // = 3.5; at pan 1 it is 3 on the left and 4 on the right.
    const Case cases[] = {{1, 0, 1, 1}, {0.5f, 0, 0.5f, 0.5f}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, -1, 1, 0}, {1, 0, 1, 1}};
    int renders = 0;
    for (const auto& c : cases) {
        mixer->setOutputVolume(c.volume);
        mixer->setPan(c.pan);
        auto b = renderBuffer(*e, 48);
        ++renders;
        // One more render per cycle, although the generator has two destinations.
        EXPECT_EQ(unitOf<DCUnit>(gen).renders.load(), renders);
        for (AVAudioFrameCount i : {0u, 47u}) {
            EXPECT_EQ(b->floatChannelData()[0][i], 3.0f + c.left) << c.volume << " " << c.pan;
            EXPECT_EQ(b->floatChannelData()[1][i], 3.0f + c.right) << c.volume << " " << c.pan;
        }
    }
}

// Mixers of one input in a row scale what they pass as each would alone: into a mixer that sums
// them with another input, into a unit that pulls them, and alone into the output. A gain changed
// between renders holds from the next one, and each mixer keeps its render time.
TEST(AVAudioEngine, MixersOfOneInputInARowScaleAsTheyWouldAloneForEveryReader) {
    enum class Reader { sum, unit, alone };
    struct Case {
        AVAudioChannelCount channels;  // of the row (a mono row reaches the stereo readers at unity)
        float v1, p1, v2, p2;
    };
    const Case cases[] = {{2, 1, 0, 1, 0},    {2, 0.5f, 0, 1, 0.5f}, {2, 1, -0.5f, 0.25f, 0}, {2, 0, 0, 1, 0},
                          {2, 1, 1, 0.5f, -1}, {1, 0.5f, 1, 0.5f, 0}, {1, 1, 0, 1, 0}};
    // Calculates the expected sample without the engine. The second mixer's gain multiplies the
    // first one's, and pan counts only in a stereo row. For {2, 1, -0.5, 0.25, 0} the left is 2 *
    // 1 * 0.25 = 0.5 and the right 2 * 0.5 * 0.25 = 0.25. For the mono row with volumes of 0.5
    // both sides are 0.5, and the pan of 1 has no effect.
    auto share = [](const Case& c, int channel) {  // of a source of 2
        auto gain = [&](float v, float p) {
            if (c.channels != 2) return v;
            return channel == 0 ? (p > 0 ? v * (1 - p) : v) : (p < 0 ? v * (1 + p) : v);
        };
        return 2.0f * gain(c.v1, c.p1) * gain(c.v2, c.p2);
    };
    for (Reader reader : {Reader::sum, Reader::unit, Reader::alone}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "reader " << static_cast<int>(reader) << ", " << c.channels << " channels, "
                                            << c.v1 << " " << c.p1 << " " << c.v2 << " " << c.p2);
            auto e = offlineEngine();
            auto gen = make<DCUnit>(kGenDesc, "Test: DC");
            unitOf<DCUnit>(gen).value.store(2.0f);
            auto m1 = std::make_shared<AVAudioMixerNode>(), m2 = std::make_shared<AVAudioMixerNode>();
            for (auto n : std::vector<std::shared_ptr<AVAudioNode>>{gen, m1, m2}) e->attach(n);
            const auto row = AVAudioFormat::standard(44100, c.channels);
            e->connect(gen, m1, row);
            e->connect(m1, m2, row);
            float extra = 0.0f;
            if (reader == Reader::unit) {
                auto unit = make<GainUnit>(kFxDesc, "Test: Gain");
                e->attach(unit);
                e->connect(m2, unit, row);
                e->connect(unit, e->mainMixerNode(), nullptr);
            } else {
                // Bus 0 is named so that, with the `sum` reader, the second source can take bus 1
                // of the same mixer. Without that source the main mixer has a single input as well
                // and lengthens the row.
                e->connect(m2, e->mainMixerNode(), 0, 0, row);
            }
            if (reader == Reader::sum) {
                auto other = make<DCUnit>(kGenDesc, "Test: DC");
                e->attach(other);
                e->connect(other, e->mainMixerNode(), 0, 1, nullptr);
                extra = 1.0f;
            }
            m1->setOutputVolume(c.v1), m1->setPan(c.p1), m2->setOutputVolume(c.v2), m2->setPan(c.p2);
            e->start();
            auto b = renderBuffer(*e, 48);
            for (AVAudioFrameCount i : {0u, 47u}) {
                EXPECT_EQ(b->floatChannelData()[0][i], share(c, 0) + extra);
                EXPECT_EQ(b->floatChannelData()[1][i], share(c, 1) + extra);
            }
            // The gains change while the engine runs and no graph change follows, so the next
            // render has to notice them by itself. At unity everywhere the source's 2.0 arrives
            // unscaled.
            m1->setOutputVolume(1), m1->setPan(0), m2->setOutputVolume(1), m2->setPan(0);
            b = renderBuffer(*e, 48);
            EXPECT_EQ(b->floatChannelData()[0][10], 2.0f + extra);
            EXPECT_EQ(b->floatChannelData()[1][10], 2.0f + extra);
            for (const auto& m : {m1, m2}) {
                ASSERT_TRUE(m->lastRenderTime());
                // The start of the second cycle of 48 frames. It must be recorded even when a
                // mixer at unity has nothing to calculate.
                EXPECT_EQ(m->lastRenderTime()->sampleTime(), 48);
            }
        }
    }
}

TEST(AVAudioEngine, FanOutRendersTheSourceOnceAndFeedsEveryDestination) {
    auto e = offlineEngine();
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    auto a = make<GainUnit>(kFxDesc, "Test: Gain");
    auto b = make<GainUnit>(kFxDesc, "Test: Gain");
    unitOf<GainUnit>(b).gain = 3.0f;
    for (auto& n : {gen, a, b}) e->attach(n);
    auto mixer = e->mainMixerNode();
    // Four points are listed, but the one without a node is skipped and the second mention of `a`
    // is dropped, which leaves `a` and `b` in list order.
    e->connect(gen, {AVAudioConnectionPoint::create(a, 0), AVAudioConnectionPoint::create(b, 0),
                     AVAudioConnectionPoint::create(nullptr, 0), AVAudioConnectionPoint::create(a, 0)},
               0, nullptr);
    auto points = e->outputConnectionPoints(gen, 0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->node(), a);
    EXPECT_EQ(points[1]->node(), b);
    e->connect(a, mixer, nullptr);
    e->connect(b, mixer, nullptr);
    e->start();
    auto out = renderBuffer(*e, 128);
    // A single cycle with two readers gives one render; pulling once per destination would give 2.
    EXPECT_EQ(unitOf<DCUnit>(gen).renders.load(), 1);
    EXPECT_FLOAT_EQ(out->floatChannelData()[0][100], 4.0f);  // 1 + 3: both read the same samples
}

TEST(AVAudioEngine, AGraphThatFeedsItselfReadsSilenceAroundTheLoop) {
    auto e = offlineEngine();
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    auto fx = make<GainUnit>(kFxDesc, "Test: Gain");
    auto inner = std::make_shared<AVAudioMixerNode>();
    for (auto n : std::vector<std::shared_ptr<AVAudioNode>>{gen, fx, inner}) e->attach(n);
    // The loop is inner, fx, and back into inner's bus 1. The output pulls fx, fx pulls inner, and
    // inner asks for fx again while fx is still being rendered; that input reads silence, so inner
    // gives 1 + 0.
    e->connect(gen, inner, 0, 0, nullptr);
    e->connect(inner, fx, 0, 0, nullptr);
    e->connect(fx, {AVAudioConnectionPoint::create(e->mainMixerNode(), 0), AVAudioConnectionPoint::create(inner, 1)}, 0,
               nullptr);
    e->start();
    // Several cycles are needed to tell silence from a delayed loop: feeding back the previous
    // cycle's output would give 1, 2, 3 instead of 1 each time.
    for (int cycle = 0; cycle < 3; ++cycle) {  // every cycle: the DC, once; fx's own output comes back as silence
        auto out = renderBuffer(*e, 64);
        EXPECT_FLOAT_EQ(out->floatChannelData()[0][10], 1.0f) << cycle;
        EXPECT_FLOAT_EQ(out->floatChannelData()[1][63], 1.0f) << cycle;
    }
    EXPECT_EQ(unitOf<DCUnit>(gen).renders.load(), 3);
}

TEST(AVAudioEngine, ConnectionsReplaceDisconnectAndRefuseMisuse) {
    auto e = std::make_shared<AVAudioEngine>();
    auto g1 = make<DCUnit>(kGenDesc, "Test: DC"), g2 = make<DCUnit>(kGenDesc, "Test: DC");
    auto fx = make<GainUnit>(kFxDesc, "Test: Gain");
    auto mixer = std::make_shared<AVAudioMixerNode>();
    for (auto n : std::vector<std::shared_ptr<AVAudioNode>>{g1, g2, fx, mixer}) e->attach(n);
    EXPECT_EQ(g1->engine(), e);

    e->connect(g1, fx, 0, 0, nullptr);
    e->connect(g2, fx, 0, 0, nullptr);  // the input bus takes its new source
    EXPECT_EQ(e->inputConnectionPoint(fx, 0)->node(), g2);
    EXPECT_TRUE(e->outputConnectionPoints(g1, 0).empty());
    e->connect(g2, mixer, 0, 0, nullptr);  // and the single form breaks g2's earlier destination
    EXPECT_EQ(e->inputConnectionPoint(fx, 0), nullptr);

    // Asking for bus 5 creates buses 0 to 5, hence six inputs. g2 holds bus 0 and g1 holds bus 5,
    // so the lowest free bus is 1; once bus 0 is disconnected it is 0.
    e->connect(g1, mixer, 0, 5, nullptr);  // a mixer grows to the bus asked for
    EXPECT_EQ(mixer->numberOfInputs(), 6u);
    EXPECT_EQ(mixer->nextAvailableInputBus(), 1u);
    e->disconnectNodeInput(mixer, 0);
    EXPECT_EQ(mixer->nextAvailableInputBus(), 0u);
    e->disconnectNodeOutput(g1);
    EXPECT_EQ(e->inputConnectionPoint(mixer, 5), nullptr);

    auto stranger = make<GainUnit>(kFxDesc, "Test: Gain");
    EXPECT_THROW(e->connect(g1, stranger, 0, 0, nullptr), NSException);
    // The units have a single bus per side, so bus 1 doesn't exist as an output of g1, nor, in the
    // next call, as an input of fx.
    EXPECT_THROW(e->connect(g1, fx, 1, 0, nullptr), NSException);
    EXPECT_THROW(e->connect(g1, fx, 0, 1, nullptr), NSException);
    EXPECT_THROW(e->connect(e->outputNode(), mixer, 0, 0, nullptr), NSException);
    EXPECT_THROW(e->connect(g1, fx, 0, 0, AVAudioFormat::make(AVAudioCommonFormat::pcmFormatInt16, 44100, 2, true)),
                 NSException);
    EXPECT_THROW(e->detach(e->outputNode()), NSException);
    auto other = std::make_shared<AVAudioEngine>();
    // A node belongs to one engine at a time. Detaching, as is done with fx below, clears its
    // engine and lets another one take it.
    EXPECT_THROW(other->attach(g1), NSException);

    e->detach(fx);
    EXPECT_EQ(fx->engine(), nullptr);
    other->attach(fx);
    EXPECT_EQ(fx->engine(), other);
}

TEST(AVAudioEngine, RealtimeManualRenderingBlockAndInputNode) {
    auto e = std::make_shared<AVAudioEngine>();
    e->enableManualRenderingMode(AVAudioEngineManualRenderingMode::realtime, AVAudioFormat::standard(44100, 2), 256);
    auto in = AudioBufferListCreate(2, 256 * 4);
    // Only the right channel gets a signal, so swapped or merged channels would show up in the
    // output.
    for (int i = 0; i < 256; ++i) AudioBufferListChannel(in.get(), 1)[i] = 0.25f;
    bool give = true;
    ASSERT_TRUE(e->inputNode()->setManualRenderingInputPCMFormat(
        AVAudioFormat::standard(44100, 2), [&](AVAudioFrameCount) { return give ? in.get() : nullptr; }));
    // An integer format is turned down with a return value of false, not an exception. The format
    // and block set before it stay in force, as the renders below still read them.
    EXPECT_FALSE(e->inputNode()->setManualRenderingInputPCMFormat(AVAudioFormat::make(AVAudioCommonFormat::pcmFormatInt16, 44100, 2, true), nullptr));
    e->connect(e->inputNode(), e->mainMixerNode(), nullptr);
    const auto& block = e->manualRenderingBlock();
    auto out = AudioBufferListCreate(2);  // no memory: the engine lends its own
    OSStatus err = noErr;
    // The block reports misuse through its status and error code instead of throwing, unlike
    // renderOffline().
    EXPECT_EQ(block(128, out.get(), &err), AVAudioEngineManualRenderingStatus::error);
    EXPECT_EQ(err, AVAudioEngineManualRenderingErrorNotRunning);
    e->start();
    EXPECT_EQ(block(128, out.get(), &err), AVAudioEngineManualRenderingStatus::success);
    ASSERT_NE(out->mBuffers[1].mData, nullptr);
    EXPECT_FLOAT_EQ(AudioBufferListChannel(out.get(), 1)[127], 0.25f);
    EXPECT_FLOAT_EQ(AudioBufferListChannel(out.get(), 0)[0], 0.0f);
    // One frame over the maximum of 256. The refused call leaves the sample time where it was.
    EXPECT_EQ(block(257, out.get(), &err), AVAudioEngineManualRenderingStatus::error);
    EXPECT_EQ(err, kAudioUnitErr_TooManyFramesToProcess);
    give = false;
    auto withMemory = AudioBufferListCreate(2, 256 * 4);
    // Missing input doesn't cancel the cycle: the output is rendered with silence for that input,
    // and the time moves on. That makes 128 + 64 = 192 frames below, with the two refused calls
    // adding nothing.
    EXPECT_EQ(block(64, withMemory.get(), &err), AVAudioEngineManualRenderingStatus::insufficientDataFromInputNode);
    EXPECT_FLOAT_EQ(AudioBufferListChannel(withMemory.get(), 1)[3], 0.0f);
    EXPECT_EQ(e->manualRenderingSampleTime(), 192);
    // Offline rendering is refused in real-time mode.
    auto b = AVAudioPCMBuffer::create(e->manualRenderingFormat(), 64);
    EXPECT_THROW(e->renderOffline(64, *b), NSError);
}

TEST(AVAudioEngine, MIDIEventsReachAnInstrumentInItsNextRender) {
    // The music device type is what makes `make` return a MIDI instrument node here, although the
    // unit class is still DCUnit.
    constexpr AudioComponentDescription inst{kAudioUnitType_MusicDevice, 0x696E7374, kManu, 0, 0};
    auto e = offlineEngine();
    auto node = make<DCUnit>(inst, "Test: Instrument");
    auto midi = std::dynamic_pointer_cast<AVAudioUnitMIDIInstrument>(node);
    ASSERT_TRUE(midi);
    e->attach(node);
    e->connect(node, e->mainMixerNode(), nullptr);
    e->start();
    // One event goes in through the node and one through the C call. Both wait until the next
    // cycle, where DCUnit finds them in its event list and counts 2. The offset of 12 lies within
    // the 64 frames rendered.
    midi->startNote(60, 100, 0);
    MusicDeviceMIDIEvent(node->audioUnit(), 0x80, 60, 0, 12);
    renderBuffer(*e, 64);
    EXPECT_EQ(unitOf<DCUnit>(node).notes.load(), 2);
}

TEST(AVAudioEngine, TapsDeliverWholeBuffersOnTheTapThreadAndMayRemoveThemselves) {
    auto e = offlineEngine();
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    e->attach(gen);
    e->connect(gen, e->mainMixerNode(), nullptr);
    // Atomic because the tap block writes these on the tap thread while the test reads them on its
    // own.
    std::atomic<int> calls{0};
    std::atomic<bool> otherThread{true};
    std::atomic<std::int64_t> lastTime{-1};
    const auto testThread = std::this_thread::get_id();
    // The tap's 100 frames don't line up with cycles of 64, so buffers are assembled across
    // cycles: the first is full during the second cycle, at 128 frames rendered.
    gen->installTap(0, 100, nullptr, [&](const std::shared_ptr<AVAudioPCMBuffer>& b, const std::shared_ptr<AVAudioTime>& t) {
        if (std::this_thread::get_id() == testThread) otherThread = false;
        EXPECT_EQ(b->frameLength(), 100u);
        EXPECT_FLOAT_EQ(b->floatChannelData()[0][99], 1.0f);
        lastTime = t->sampleTime();
        // Removes the tap from inside its own block, which must not deadlock. Whole buffers that
        // are still waiting are then dropped, so the count stays at 3 and the last time seen is
        // the start of the third buffer, 200.
        if (++calls == 3) gen->removeTap(0);
    });
    // A bus takes one tap at a time; a second one is refused while the first is installed.
    EXPECT_THROW(gen->installTap(0, 100, nullptr, [](auto&, auto&) {}), NSException);
    e->start();
    for (int i = 0; i < 10; ++i) renderBuffer(*e, 64);  // 640 frames: six whole buffers waiting
    // Delivery runs on another thread and lags behind rendering, so the counters mean nothing
    // until this returns.
    e->waitForTapDeliveries();
    EXPECT_EQ(calls.load(), 3);
    EXPECT_TRUE(otherThread.load());
    EXPECT_EQ(lastTime.load(), 200);
    for (int i = 0; i < 4; ++i) renderBuffer(*e, 64);
    e->waitForTapDeliveries();
    EXPECT_EQ(calls.load(), 3);
}

TEST(AVAudioEngine, AUnitHostingAnEngineRendersInsideAnotherEngine) {
    auto outer = offlineEngine(256);
    auto source = make<DCUnit>(kGenDesc, "Test: DC");
    auto host = make<EngineHostUnit>(kHostDesc, "Test: Host");
    auto& inner = *unitOf<EngineHostUnit>(host).engine;
    // Inside: input node → gain 2 → main mixer, and a second generator of 0.5 added.
    auto innerGain = make<GainUnit>(kFxDesc, "Test: Gain");
    unitOf<GainUnit>(innerGain).gain = 2.0f;
    auto innerGen = make<DCUnit>(kGenDesc, "Test: DC");
    unitOf<DCUnit>(innerGen).value = 0.5f;
    inner.attach(innerGain);
    inner.attach(innerGen);
    // Manual rendering is on while the inner graph is connected and off again afterwards. The host
    // unit turns it on itself when the outer engine starts, and the connections made here have to
    // survive both changes.
    inner.enableManualRenderingMode(AVAudioEngineManualRenderingMode::realtime, AVAudioFormat::standard(44100, 2), 256);
    inner.connect(inner.inputNode(), innerGain, nullptr);
    inner.connect(innerGain, inner.mainMixerNode(), nullptr);
    inner.connect(innerGen, inner.mainMixerNode(), nullptr);
    inner.disableManualRenderingMode();

    for (auto& n : {source, host}) outer->attach(n);
    outer->connect(source, host, nullptr);
    outer->connect(host, outer->mainMixerNode(), nullptr);
    // Starting the outer engine allocates the host unit, which in turn starts the inner engine.
    outer->start();
    auto b = renderBuffer(*outer, 200);
    // The outer constant 1.0 doubled by the inner gain, plus 0.5 from the inner generator.
    EXPECT_FLOAT_EQ(b->floatChannelData()[0][0], 2.5f);
    EXPECT_FLOAT_EQ(b->floatChannelData()[1][199], 2.5f);
    // The inner engine renders the same number of frames as the outer one, so their times stay in
    // step.
    EXPECT_EQ(inner.manualRenderingSampleTime(), 200);
}

TEST(AVAudioEngine, AKeptPullBlockRendersUpstreamFromAnotherThread) {
    auto e = offlineEngine(256);
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    auto fx = make<GainUnit>(kFxDesc, "Test: Gain");
    unitOf<GainUnit>(fx).keepPull = true;
    e->attach(gen);
    e->attach(fx);
    e->connect(gen, fx, nullptr);
    e->connect(fx, e->mainMixerNode(), nullptr);
    e->start();
    // The unit keeps the pull block during a render, so one cycle has to run before there is a
    // block to take.
    renderBuffer(*e, 64);
    auto pull = unitOf<GainUnit>(fx).kept;
    ASSERT_TRUE(pull);
    unitOf<DCUnit>(gen).value = 0.75f;
    float result = 0;
    // Calls the block outside any cycle of the engine and with twice the frames of the last one.
    // The join ends the thread before `result` is read. The sample is the generator's new
    // constant, since the block reads upstream of the gain.
    std::thread([&] {
        auto list = AudioBufferListCreate(2, 128 * 4);
        AudioTimeStamp ts;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        AudioUnitRenderActionFlags flags = 0;
        EXPECT_EQ(pull(&flags, &ts, 128, 0, list.get()), noErr);
        result = AudioBufferListChannel(list.get(), 0)[127];
    }).join();
    EXPECT_FLOAT_EQ(result, 0.75f);
    // The kept block outlives the connection. After the detach it must still be callable and
    // report that nothing is connected, instead of reaching into the old graph.
    e->detach(fx);
    auto list = AudioBufferListCreate(2, 64 * 4);
    AudioTimeStamp ts;
    EXPECT_EQ(pull(nullptr, &ts, 64, 0, list.get()), kAudioUnitErr_NoConnection);
}

TEST(AVAudioEngine, RenderingAllocatesNothingAndTakesNoLock) {
    auto e = offlineEngine(512);
    auto mixer = e->mainMixerNode();
    std::vector<std::shared_ptr<AVAudioUnit>> units;
    for (int chain = 0; chain < 3; ++chain) {
        auto sub = std::make_shared<AVAudioMixerNode>();
        e->attach(sub);
        for (int i = 0; i < 3; ++i) {
            auto gen = make<DCUnit>(kGenDesc, "Test: DC");
            auto fx = make<GainUnit>(kFxDesc, "Test: Gain");
            e->attach(gen);
            e->attach(fx);
            e->connect(gen, fx, nullptr);
            e->connect(fx, sub, nullptr);
            units.push_back(gen);
        }
        e->connect(sub, mixer, nullptr);
    }
    // Having a tap in place puts the copying of samples for it into the measured cycles too.
    mixer->installTap(0, 256, nullptr, [](auto&, auto&) {});
    e->start();
    auto buffer = AVAudioPCMBuffer::create(e->manualRenderingFormat(), 512);
    // One cycle runs before counting starts, so whatever happens only in the first render stays
    // out of the result.
    e->renderOffline(512, *buffer);
    const auto& block = e->manualRenderingBlock();
    auto out = AudioBufferListCreate(2, 512 * 4);
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 20; ++i) {
            // Goes round the nine generators with parameter events, and with a MIDI event for the
            // first, so scheduling is measured as well as rendering. The value sent is the 1.0 the
            // generators already have, which leaves the sum alone.
            units[i % units.size()]->auAudioUnit()->scheduleParameterBlock()(AUEventSampleTimeImmediate + i, 0, 0, 1.0f);
            MusicDeviceMIDIEvent(units[0]->audioUnit(), 0x90, 60, 100, 3);
            OSStatus err;
            block(512, out.get(), &err);
        }
        // Read inside the block, before the counter is destroyed. The buffers used in the loop
        // were made before it.
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    // Three chains of three generators, each 1.0 at unity gain: nine in all.
    EXPECT_FLOAT_EQ(AudioBufferListChannel(out.get(), 0)[0], 9.0f);
}

TEST(AVAudioEngine, StartedEngineRunsOnTheNullDeviceWhileTheGraphChanges) {
    auto e = std::make_shared<AVAudioEngine>();
    auto gen = make<DCUnit>(kGenDesc, "Test: DC");
    e->attach(gen);
    e->connect(gen, e->mainMixerNode(), nullptr);
    EXPECT_EQ(e->outputNode()->outputFormat(0)->sampleRate(), 44100);
    EXPECT_FALSE(gen->lastRenderTime());
    e->start();
    EXPECT_TRUE(e->isRunning());
    // Each round adds a second path from the generator, lets the render thread use it for a moment
    // and takes it away again. Detaching fx drops its connections, while the generator stays
    // connected to the main mixer.
    for (int i = 0; i < 20; ++i) {  // the render thread keeps going while plans are swapped
        auto fx = make<GainUnit>(kFxDesc, "Test: Gain");
        e->attach(fx);
        e->connect(gen, {AVAudioConnectionPoint::create(e->mainMixerNode(), 0), AVAudioConnectionPoint::create(fx, 0)}, 0,
                   nullptr);
        e->connect(fx, e->mainMixerNode(), 0, 1, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        e->detach(fx);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    auto t = gen->lastRenderTime();
    ASSERT_TRUE(t);
    // The device sets the pace here, so the checks are lower bounds, not exact counts.
    EXPECT_GT(t->sampleTime(), 0);
    EXPECT_GT(unitOf<DCUnit>(gen).renders.load(), 3);
    e->stop();
    EXPECT_FALSE(e->isRunning());
    // Stopping clears the render time, so a node of a stopped engine reports none, as before the
    // first start.
    EXPECT_FALSE(gen->lastRenderTime());
}

namespace {
// A device that a test makes go away: its own thread stops it and runs the change handler, as a
// backend's watchdog does.
class VanishingDevice : public AVAudioIODevice {
public:
    // Differs from the 44100 Hz of the null device, so a test can tell which device the engine
    // took.
    std::shared_ptr<AVAudioFormat> outputFormat() const override { return AVAudioFormat::standard(48000, 2); }
    std::shared_ptr<AVAudioFormat> inputFormat() const override { return nullptr; }
    AUAudioFrameCount framesPerCycle() const override { return 256; }
    // Drops the callback, so no cycles run on this device; it only keeps track of started and
    // stopped.
    void start(RenderCallback) override { running_.store(true); }
    void stop() override { running_.store(false); }
    bool isRunning() const override { return running_.load(); }
    // The device stops before it reports the change, so the handler finds it already stopped. The
    // join makes the call synchronous: when it returns, the handler has finished, and a deadlock
    // in the handler would hang here.
    void vanish() {
        std::thread([this] {
            stop();
            configurationChanged();
        }).join();
    }

private:
    std::atomic<bool> running_{false};
};
}  // namespace

// The handler stops the engine, taking the engine's lock on the device's thread, while the engine
// set that handler under its own lock: the two locks must never be held in both orders.
TEST(AVAudioEngine, ADeviceThatGoesAwayStopsTheEngineFromItsOwnThread) {
    auto device = std::make_shared<VanishingDevice>();
    // `auto` takes a copy of the factory, which is needed because the next line assigns through
    // the reference that factory() returns.
    auto saved = AVAudioIODevice::factory();
    AVAudioIODevice::factory() = [device] { return device; };
    {
        auto e = std::make_shared<AVAudioEngine>();
        auto gen = make<DCUnit>(kGenDesc, "Test: DC");
        e->attach(gen);
        e->connect(gen, e->mainMixerNode(), nullptr);
        EXPECT_EQ(e->outputNode()->outputFormat(0)->sampleRate(), 48000);
        std::atomic<int> changes{0};
        auto& centre = NSNotificationCenter::defaultCenter();
        auto token = centre.addObserver(AVAudioEngineConfigurationChangeNotification, e.get(),
                                        [&](const NSNotification&) { changes.fetch_add(1); });
        // The second round shows that the engine can start again on the same device after a
        // change, and that its handler is still in place.
        for (int round = 1; round <= 2; ++round) {
            e->start();
            EXPECT_TRUE(device->isRunning());
            // Runs the handler to its end on the device's thread, so the engine's state and the
            // notification count can be checked right after it.
            device->vanish();
            EXPECT_FALSE(e->isRunning());
            EXPECT_EQ(changes.load(), round);
        }
        // The observer refers to the local `changes`, so it has to go before that variable does.
        centre.removeObserver(token);
    }
    device->vanish();  // the engine is gone and its handler with it
    // The factory is shared by the whole process; left replaced, it would hand this device to
    // engines made in later tests.
    AVAudioIODevice::factory() = saved;
}
