#include "brindle/samplers/sampler/BRSamplerDSP.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "brindle/samplers/core/MappedSample.hpp"
#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"
#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "brindle/samplers/testing/VoiceScenes.hpp"
#include "brindle/testing/BRSampleTestFiles.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// A kernel at 44100 Hz with a stereo output of `frames` frames exactly.
struct KernelRig {
    BRSamplerDSP dsp;
    std::uint32_t frames;
    AudioBufferListPtr out;
    std::int64_t time = 0;

    explicit KernelRig(std::uint32_t n = 64) : frames(n), out(AudioBufferListCreate(2, n * sizeof(float))) {
        dsp.init(2, 44100);
    }
    // One cycle with an optional MIDI event; returns the left channel.
    const float* render(const AURenderEvent* events = nullptr) {
        for (std::uint32_t c = 0; c < 2; ++c) std::fill_n(AudioBufferListChannel(out.get(), c), frames, 0.0f);
        AudioTimeStamp ts{};
        ts.mSampleTime = static_cast<double>(time);
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        dsp.setBuffers(nullptr, out.get());
        dsp.processWithEvents(&ts, frames, events);
        time += frames;
        return AudioBufferListChannel(out.get(), 0);
    }
    float peak() const {
        float p = 0;
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < frames; ++i) p = std::max(p, std::fabs(AudioBufferListChannel(out.get(), c)[i]));
        return p;
    }
};

// A looping mono sample of constant level for keys lo…hi, root 60.
void loadConstant(BRSamplerDSP& dsp, float level, int lo = 0, int hi = 127, int frames = 1000) {
    std::vector<float> data(static_cast<std::size_t>(frames), level);
    BRSampleDataDescriptor d{};
    d.sampleDescriptor = {60, 261.6256f, lo, hi, 0, 127, true, 0, 0, 0, 0};
    d.sampleRate = 44100;
    d.channelCount = 1;
    d.sampleCount = frames;
    d.data = data.data();
    doBRSamplerLoadData(&dsp, &d);
}

// A one-second sine of 440 Hz, not looped, mapped as note 69 for every key.
void loadSine(BRSamplerDSP& dsp) {
    std::vector<float> data(44100);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = 0.5f * std::sin(2.0 * M_PI * 440.0 * double(i) / 44100.0);
    BRSampleDataDescriptor d{};
    d.sampleDescriptor = {69, 440.0f, 0, 127, 0, 127, false, 0, 0, 0, 0};
    d.sampleRate = 44100;
    d.channelCount = 1;
    d.sampleCount = static_cast<std::int32_t>(data.size());
    d.data = data.data();
    doBRSamplerLoadData(&dsp, &d);
}

using voice_scenes::midi;

int soundingVoices(const BRSamplerDSP& dsp) {
    int n = 0;
    for (int v = 0; v < BRCoreSampler::voiceCount; ++v) n += dsp.sampler.voiceNoteNumber(v) >= 0;
    return n;
}

}  // namespace

TEST(BRSamplerDSP, PlaysAtVelocityTimesMasterVolumeAndStopsNotes) {
    KernelRig rig;
    loadConstant(rig.dsp, 1.0f);
    doBRSamplerBuildKeyMap(&rig.dsp);
    rig.dsp.setParameter(0, 0.5f, true);
    doBRSamplerPlayNote(&rig.dsp, 60, 127, 0);
    rig.render();
    EXPECT_NEAR(AudioBufferListChannel(rig.out.get(), 0)[rig.frames - 1], 0.5f, 1e-3f);
    EXPECT_NEAR(AudioBufferListChannel(rig.out.get(), 1)[rig.frames - 1], 0.5f, 1e-3f);
    doBRSamplerStopNote(&rig.dsp, 60, true);
    rig.render();
    EXPECT_EQ(rig.peak(), 0.0f);
}

TEST(BRSamplerDSP, ParametersReadBackAsSetAndReachTheCore) {
    KernelRig rig;
    struct Case {
        AUParameterAddress address;
        float value, readBack;
    } cases[] = {
        {8, 6.0f, 6.0f},      {36, 442.9f, 442.0f}, {31, -3.0f, 0.0f},   {28, 0.6f, 1.0f},
        {20, 0.5f, 0.0f},     {39, 0.02f, 0.02f},   {10, 1.5f, 1.5f},    {40, 3.0f, 0.0f},
    };
    for (const auto& c : cases) {
        rig.dsp.setParameter(c.address, c.value, false);
        EXPECT_NEAR(rig.dsp.getParameter(c.address), c.readBack, 1e-4f) << c.address;
    }
    rig.dsp.setParameter(39, 0, false);
    rig.render();
    EXPECT_NEAR(rig.dsp.sampler.filterResonance, 0.501f, 1e-3f);
    EXPECT_EQ(rig.dsp.sampler.keyATuning, 442u);
    EXPECT_TRUE(rig.dsp.sampler.isMonophonic);
    EXPECT_NEAR(rig.dsp.sampler.getADSRAttackDurationSeconds(), 1.5f, 1e-3f);
}

TEST(BRSamplerDSP, RampDurationSpreadsAChangeOverItsSamples) {
    KernelRig rig(882);
    loadConstant(rig.dsp, 1.0f);
    doBRSamplerBuildKeyMap(&rig.dsp);
    rig.dsp.setParameter(39, 0.02f, false);  // 882 samples at 44100 Hz
    rig.dsp.setParameter(0, 0.0f, true);
    doBRSamplerPlayNote(&rig.dsp, 60, 127, 0);
    rig.dsp.setParameter(0, 1.0f, false);
    const float* left = rig.render();
    // Read once per 16-frame chunk: halfway through, about half the gain.
    EXPECT_NEAR(left[441], 0.5f, 0.03f);
    rig.render();
    // The last chunk read before the ramp's end (at 880) runs to 896.
    EXPECT_NEAR(left[13], 1.0f - 2.0f / 882.0f, 1e-4f);
    EXPECT_NEAR(left[14], 1.0f, 1e-4f);
}

TEST(BRSamplerDSP, AFortyFrameRenderAfterAnotherEndsTheChunkItBeganThenRunsTwo) {
    KernelRig rig(40);
    loadConstant(rig.dsp, 1.0f);
    doBRSamplerBuildKeyMap(&rig.dsp);
    doBRSamplerPlayNote(&rig.dsp, 60, 127, 0);
    rig.render();
    rig.dsp.setParameter(39, 0.02f, false);  // 882 samples
    rig.dsp.setParameter(0, 0.0f, false);
    const float* left = rig.render();
    // The volume is read at the start of each chunk of the engine's 16-frame grid: the render ends
    // the chunk the last one began (frames 32-47), then the ramp starts with the chunk at 48 and is
    // read again at 64.
    const int starts[] = {0, 8, 24, 40};
    const float levels[] = {1.0f, 1.0f, 1.0f - 16.0f / 882.0f};
    for (int c = 0; c < 3; ++c)
        for (int i = starts[c]; i < starts[c + 1]; ++i) ASSERT_NEAR(left[i], levels[c], 1e-4f) << i;
}

TEST(BRSamplerDSP, NoteSixtyNineSoundsAtTheTunedA) {
    KernelRig rig(512);
    loadSine(rig.dsp);
    doBRSamplerBuildKeyMap(&rig.dsp);
    rig.dsp.setParameter(26, 0, true);        // no pitch envelope (the kernel starts at 1 semitone)
    rig.dsp.setParameter(36, 442.9f, false);  // whole hertz: 442
    doBRSamplerPlayNote(&rig.dsp, 69, 127, 0);
    std::vector<float> out;
    for (int cycle = 0; cycle < 43; ++cycle) {
        const float* left = rig.render();
        out.insert(out.end(), left, left + rig.frames);
    }
    EXPECT_NEAR(BRSamplerGraphRig::frequency(out), 442.0, 0.1);
}

TEST(BRSamplerDSP, MidiNotesVelocityZeroAndAllNotesOff) {
    KernelRig rig;
    loadConstant(rig.dsp, 1.0f);
    doBRSamplerBuildKeyMap(&rig.dsp);
    rig.dsp.setParameter(15, 0.01f, false);  // short release
    AURenderEvent on = midi(0, 0x91, 60, 100);
    rig.render(&on);
    EXPECT_EQ(soundingVoices(rig.dsp), 1);
    AURenderEvent off = midi(rig.time, 0x91, 60, 0);  // note-on of velocity 0 ends the note
    rig.render(&off);
    for (int i = 0; i < 40; ++i) rig.render();
    EXPECT_EQ(soundingVoices(rig.dsp), 0);

    // All Notes Off lets the notes release and leaves the sampler playable.
    AURenderEvent chord[2] = {midi(rig.time, 0x90, 60, 100), midi(rig.time, 0x90, 64, 100)};
    chord[0].head.next = &chord[1];
    rig.render(chord);
    EXPECT_EQ(soundingVoices(rig.dsp), 2);
    AURenderEvent allOff = midi(rig.time, 0xB0, 123, 0);
    rig.render(&allOff);
    for (int i = 0; i < 40; ++i) rig.render();
    EXPECT_EQ(soundingVoices(rig.dsp), 0);
    EXPECT_EQ(rig.peak(), 0.0f);
    AURenderEvent again = midi(rig.time, 0x90, 67, 100);
    rig.render(&again);
    EXPECT_GT(rig.peak(), 0.5f);
}

// The pedal and the channel-mode controllers from the render call, each at its frame: a chord is
// struck (pedal first when `pedal`), its keys released or not, then `message` comes 20 frames into
// a cycle; `sounding` voices are left 40 cycles later, and the pedal's lifting ends what is left.
TEST(BRSamplerDSP, PedalAndChannelModeControllersActAtTheirFrame) {
    struct Case {
        const char* what;
        bool pedal;
        bool keysUp;  // note-offs before the message
        std::uint8_t controller, value;
        int sounding;
        bool cutAtItsFrame;  // silent from the message's frame on
    } cases[] = {
        {"pedal holds released keys", true, true, 1, 0, 2, false},
        {"lifting the pedal releases the held notes", true, true, 64, 0, 0, false},
        {"All Notes Off releases held keys", false, false, 123, 0, 0, false},
        {"All Notes Off under the pedal: they sound on", true, false, 123, 0, 2, false},
        {"All Sound Off stops at once, pedal or not", true, false, 120, 0, 0, true},
        {"All Sound Off with keys held", false, false, 120, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KernelRig rig;
        loadConstant(rig.dsp, 1.0f);
        doBRSamplerBuildKeyMap(&rig.dsp);
        rig.dsp.setParameter(15, 0.01f, false);  // short release
        AURenderEvent down = midi(rig.time, 0xB0, 64, c.pedal ? 127 : 0);
        rig.render(&down);
        AURenderEvent chord[2] = {midi(rig.time, 0x90, 60, 100), midi(rig.time, 0x90, 64, 100)};
        chord[0].head.next = &chord[1];
        rig.render(chord);
        if (c.keysUp) {
            AURenderEvent up[2] = {midi(rig.time, 0x80, 60, 0), midi(rig.time, 0x80, 64, 0)};
            up[0].head.next = &up[1];
            rig.render(up);
        }
        ASSERT_EQ(soundingVoices(rig.dsp), 2);
        AURenderEvent message = midi(rig.time + 20, 0xB0, c.controller, c.value);
        const float* left = rig.render(&message);
        const float level = 2 * 100 / 127.0f;  // two notes of velocity 100
        EXPECT_NEAR(left[19], level, 1e-3f);
        if (c.cutAtItsFrame) EXPECT_EQ(left[20], 0.0f);
        else EXPECT_NEAR(left[20], level, 1e-3f);  // a release moves from the next chunk on
        for (int i = 0; i < 40; ++i) rig.render();
        EXPECT_EQ(soundingVoices(rig.dsp), c.sounding);
        AURenderEvent lift = midi(rig.time, 0xB0, 64, 0);
        rig.render(&lift);
        for (int i = 0; i < 40; ++i) rig.render();
        EXPECT_EQ(soundingVoices(rig.dsp), 0);
        AURenderEvent again = midi(rig.time, 0x90, 67, 100);
        rig.render(&again);
        EXPECT_GT(rig.peak(), 0.5f);  // still playable
    }
}

TEST(BRSamplerDSP, EventStampedPastTheBufferIsAppliedAtItsEnd) {
    KernelRig rig(40);  // 16 + 16 + 8 frames
    loadConstant(rig.dsp, 1.0f);
    doBRSamplerBuildKeyMap(&rig.dsp);
    AURenderEvent late = midi(1000, 0x90, 60, 127);
    rig.render(&late);
    EXPECT_EQ(rig.peak(), 0.0f);  // nothing written in this cycle (ASan guards the buffer end)
    EXPECT_EQ(soundingVoices(rig.dsp), 1);
    AURenderEvent middle = midi(rig.time + 20, 0x80, 60, 0);
    const float* left = rig.render(&middle);
    EXPECT_NEAR(left[19], 1.0f, 1e-3f);
}

TEST(BRSamplerDSP, MonoOutputGetsTheLeftSideOnly) {
    BRSamplerDSP dsp;
    dsp.init(1, 44100);
    loadConstant(dsp, 1.0f);
    doBRSamplerBuildKeyMap(&dsp);
    doBRSamplerPlayNote(&dsp, 60, 127, 0);
    auto out = AudioBufferListCreate(1, 64 * sizeof(float));
    AudioTimeStamp ts{};
    dsp.setBuffers(nullptr, out.get());
    dsp.processWithEvents(&ts, 64, nullptr);
    EXPECT_NEAR(AudioBufferListChannel(out.get(), 0)[63], 1.0f, 1e-3f);
}

// Loading, key maps and notes from a control thread while the render thread renders: no sample
// is read after it was freed (ASan), and a cycle allocates nothing even while sets are swapped.
TEST(BRSamplerDSP, LoadingWhileRenderingIsSafeAndCyclesDoNotAllocate) {
    KernelRig rig(256);
    loadConstant(rig.dsp, 0.25f);
    doBRSamplerBuildKeyMap(&rig.dsp);
    std::atomic<bool> done{false};
    std::atomic<std::size_t> allocations{0};
    std::thread render([&] {
        while (!done) {
            AllocationCounter counter;
            rig.render();
            allocations += counter.count();
        }
    });
    for (int round = 0; round < 200; ++round) {
        doBRSamplerPlayNote(&rig.dsp, static_cast<std::uint32_t>(40 + round % 40), 100, 0);
        doBRSamplerStopAllVoices(&rig.dsp);
        doBRSamplerUnloadAllSamples(&rig.dsp);
        loadConstant(rig.dsp, 0.25f, 0, 63, 500 + round);
        loadConstant(rig.dsp, 0.5f, 64, 127, 700 + round);
        round % 2 ? doBRSamplerBuildKeyMap(&rig.dsp) : doBRSamplerBuildSimpleKeyMap(&rig.dsp);
        doBRSamplerRestartVoices(&rig.dsp);
        doBRSamplerPlayNote(&rig.dsp, static_cast<std::uint32_t>(50 + round % 40), 100, 0);
        rig.dsp.setParameter(static_cast<AUParameterAddress>(14 + round % 4), 0.01f, false);
    }
    done = true;
    render.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_EQ(rig.dsp.overflowedEventCount(), 0u);
    // The last set plays.
    doBRSamplerStopAllVoices(&rig.dsp);
    rig.render();
    doBRSamplerRestartVoices(&rig.dsp);
    doBRSamplerPlayNote(&rig.dsp, 100, 127, 0);
    rig.render();
    EXPECT_NEAR(AudioBufferListChannel(rig.out.get(), 0)[255], 0.5f, 1e-3f);
}

// An instrument of 10,000 regions on one sample file hands the kernel the same decoded data
// 10,000 times: it holds one copy, and each region keeps its own points.
TEST(BRSamplerDSP, RegionsOfOneSampleShareItsData) {
    KernelRig rig(256);
    std::vector<float> data(4410);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = 0.5f * std::sin(2.0 * M_PI * 440.0 * double(i) / 44100.0);
    constexpr int regions = 10000;
    for (int r = 0; r < regions; ++r) {
        BRSampleDataDescriptor d{};
        const int key = r % 128;
        d.sampleDescriptor = {69, 440.0f, key, key, 0, 127, false, 0, 0, static_cast<float>(r % 7), 0};
        d.sampleRate = 44100;
        d.channelCount = 1;
        d.sampleCount = static_cast<std::int32_t>(data.size());
        d.data = data.data();
        doBRSamplerLoadData(&rig.dsp, &d);
    }
    doBRSamplerBuildKeyMap(&rig.dsp);
    rig.render();  // takes up the set
    MappedSample* first = rig.dsp.sampler.lookupSample(0, 100);
    MappedSample* other = rig.dsp.sampler.lookupSample(5, 100);
    ASSERT_TRUE(first && other);
    EXPECT_EQ(first->samples, other->samples);
    EXPECT_EQ(first->samples.use_count(), regions);
    EXPECT_EQ(first->startPoint, 0.0f);
    EXPECT_EQ(other->startPoint, 5.0f);
    doBRSamplerPlayNote(&rig.dsp, 69, 127, 0);
    rig.render();
    EXPECT_NEAR(rig.peak(), 0.5f, 0.01f);
    // Unloading frees the data once no set holds it, off the render thread.
    std::weak_ptr<float[]> data0 = first->samples;
    doBRSamplerUnloadAllSamples(&rig.dsp);
    rig.render();
    doBRSamplerBuildKeyMap(&rig.dsp);  // frees the retired set
    EXPECT_TRUE(data0.expired());
}

// Nothing renders while more events arrive than the queue holds: the note-off, the pedal's last
// position and the unmute still arrive, in a render that allocates nothing, and the overflow is
// logged once.
TEST(BRSamplerDSP, NoteOffPedalAndUnmuteSurviveAFullQueue) {
    KernelRig rig;
    loadConstant(rig.dsp, 1.0f);
    doBRSamplerBuildKeyMap(&rig.dsp);
    rig.dsp.setParameter(15, 0.001f, false);  // short release
    doBRSamplerPlayNote(&rig.dsp, 60, 127, 0);
    rig.render();
    ASSERT_EQ(soundingVoices(rig.dsp), 1);

    OSLogCapture capture;
    for (std::size_t i = 0; i < BRVoiceEventQueue::capacity; ++i) doBRSamplerSustainPedal(&rig.dsp, i % 2 == 0);
    doBRSamplerSustainPedal(&rig.dsp, true);
    doBRSamplerStopAllVoices(&rig.dsp);
    doBRSamplerStopNote(&rig.dsp, 60, false);
    doBRSamplerSustainPedal(&rig.dsp, false);
    doBRSamplerRestartVoices(&rig.dsp);
    EXPECT_EQ(rig.dsp.overflowedEventCount(), 5u);
    EXPECT_EQ(capture.messages().size(), 1u);

    AllocationCounter counter;
    for (int i = 0; i < 20; ++i) rig.render();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(soundingVoices(rig.dsp), 0);
    doBRSamplerPlayNote(&rig.dsp, 64, 127, 0);  // not muted
    rig.render();
    EXPECT_GT(rig.peak(), 0.5f);
}

TEST(BRSamplerDSP, CompressedFilesDecodeAndBadOnesAreReported) {
    const std::string dir = NSTemporaryDirectory();
    const std::string good = dir + "/kernel-good.wv";
    std::vector<float> stereo;
    for (int i = 0; i < 300; ++i) {
        stereo.push_back(0.5f);
        stereo.push_back(-0.25f);
    }
    ASSERT_TRUE(BRWriteWavPackTestFile(good, stereo, 2, 44100));
    BRWavPackSamples decoded;
    std::string error;
    ASSERT_TRUE(BRDecodeWavPackFile(good.c_str(), decoded, error)) << error;
    EXPECT_EQ(decoded.channelCount, 2);
    EXPECT_EQ(decoded.sampleCount, 300);
    EXPECT_FLOAT_EQ(decoded.sampleRate, 44100);
    EXPECT_NEAR(decoded.data[0], 0.5f, 1e-4f);
    EXPECT_NEAR(decoded.data[1], -0.25f, 1e-4f);

    // A cut-off copy and a missing file: an error each, nothing loaded.
    const std::string cut = dir + "/kernel-cut.wv";
    {
        std::FILE* in = std::fopen(good.c_str(), "rb");
        std::vector<char> bytes(4096);
        const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        std::FILE* out = std::fopen(cut.c_str(), "wb");
        std::fwrite(bytes.data(), 1, n / 2, out);
        std::fclose(out);
    }
    EXPECT_FALSE(BRDecodeWavPackFile(cut.c_str(), decoded, error));
    EXPECT_FALSE(BRDecodeWavPackFile((dir + "/none.wv").c_str(), decoded, error));

    KernelRig rig;
    OSLogCapture capture;
    BRSampleFileDescriptor missing{{60, 261.6f, 0, 127, 0, 127, false, 0, 0, 0, 0}, "/nowhere/x.wv"};
    doBRSamplerLoadCompressedFile(&rig.dsp, &missing);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("Wavpack error loading /nowhere/x.wv: "), std::string::npos);

    BRSampleFileDescriptor file{{60, 261.6f, 0, 127, 0, 127, true, 0, 0, 0, 0}, good.c_str()};
    doBRSamplerLoadCompressedFile(&rig.dsp, &file);
    doBRSamplerBuildKeyMap(&rig.dsp);
    doBRSamplerPlayNote(&rig.dsp, 60, 127, 0);
    const float* left = rig.render();
    EXPECT_NEAR(left[rig.frames - 1], 0.5f, 1e-3f);
    EXPECT_NEAR(AudioBufferListChannel(rig.out.get(), 1)[rig.frames - 1], -0.25f, 1e-3f);
}
