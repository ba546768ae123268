/*
 * Tests the bus memory handed out by BufferedBus and the event slicing of MIDIOutputDSPKernel. The
 * bus tests use small capacities and compare byte sizes and pointers. The kernel test feeds a
 * linked event list to a recording subclass and checks which frames, notes and parameter values
 * arrive.
 */
#include "brindle/internals/BufferedBus.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "brindle/internals/MIDIOutputDSPKernel.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

TEST(BufferedBusTest, PullGivesBusMemoryNeverAboveCapacity) {
    BufferedBus b;
    b.init(AVAudioFormat::standard(44100, 2), 8);
    ASSERT_NE(b.bus, nullptr);
    EXPECT_EQ(b.bus->maximumChannelCount(), 8u);
    AURenderPullInputBlock none;
    // Nothing is allocated yet, so this also pins the order of the checks: a missing pull block is
    // reported before missing memory.
    EXPECT_EQ(b.pullInput(nullptr, nullptr, 16, 0, none), kAudioUnitErr_NoConnection);

    b.allocateRenderResources(512);
    std::vector<UInt32> sizes;
    // Records the size of each buffer offered, and fails for bus 3 alone so that the test can see
    // the block's status come back unchanged.
    AURenderPullInputBlock pull = [&](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount,
                                      NSInteger bus, AudioBufferList* list) -> AUAudioUnitStatus {
        for (UInt32 i = 0; i < list->mNumberBuffers; ++i) sizes.push_back(list->mBuffers[i].mDataByteSize);
        return bus == 3 ? kAudioUnitErr_CannotDoInCurrentContext : noErr;
    };
    AudioTimeStamp ts{};
    EXPECT_EQ(b.pullInput(nullptr, &ts, 1024, 0, pull), noErr);
    // 1024 frames were asked for, but 512 frames of 4 bytes fit, in each of two channels.
    EXPECT_EQ(sizes, (std::vector<UInt32>{2048, 2048}));
    EXPECT_EQ(b.pullInput(nullptr, &ts, 16, 3, pull), kAudioUnitErr_CannotDoInCurrentContext);

    // The render path only re-points lists.
    sizes.reserve(64);
    AllocationCounter counter;
    b.pullInput(nullptr, &ts, 256, 0, pull);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(BufferedBusTest, OutputListTouchesOnlyBuffersBothListsHold) {
    BufferedBus b;
    b.init(AVAudioFormat::standard(44100, 2), 2);
    b.allocateRenderResources(64);
    auto host = AudioBufferListCreate(4);  // more host buffers than the bus has, no memory
    host->mBuffers[1].mData = nullptr;
    b.prepareOutputBufferList(host.get(), 32, true);
    EXPECT_EQ(host->mBuffers[0].mData, b.audioBufferList->mBuffers[0].mData);
    EXPECT_EQ(host->mBuffers[1].mData, b.audioBufferList->mBuffers[1].mData);
    // 32 frames of 4 bytes each.
    EXPECT_EQ(host->mBuffers[1].mDataByteSize, 128u);
    // Buffers 2 and 3 have no counterpart in the two-channel bus and stay as they were.
    EXPECT_EQ(host->mBuffers[2].mData, nullptr);
    EXPECT_EQ(host->mBuffers[3].mDataByteSize, 0u);
    // A cycle longer than the bus memory is not given more than the memory holds.
    b.prepareOutputBufferList(host.get(), 1000, false);
    EXPECT_EQ(host->mBuffers[0].mDataByteSize, 1000u * 4);  // host memory stays the host's to size
    auto bare = AudioBufferListCreate(2);
    b.prepareOutputBufferList(bare.get(), 1000, true);
    // These buffers came without memory, so they borrow the bus's and are held to its 64 frames,
    // 256 bytes, although 1000 were requested.
    EXPECT_EQ(bare->mBuffers[1].mDataByteSize, 64u * 4);
}

// Keeps each call for later comparison: segments as frames and offset, the second MIDI byte, which
// is the note number in a note-on, and parameter values.
class Recorder : public MIDIOutputDSPKernel {
public:
    void process(std::uint32_t frames, std::uint32_t offset) override { log.push_back({frames, offset}); }
    void handleMIDIEvent(const AUMIDIEvent& e) override { notes.push_back(e.data[1]); }
    void handleParameterEvent(const AUParameterEvent& e) override { params.push_back(e.value); }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> log;
    std::vector<int> notes;
    std::vector<float> params;
};

TEST(MIDIOutputDSPKernelTest, ForwardsMIDIAtItsTimeAndHandsImmediateParameters) {
    Recorder k;
    EXPECT_EQ(k.maxFramesToRender, 512u);
    AURenderEvent e[3]{};
    // Three events linked through their next pointers: a note-on for note 60 and a parameter
    // change, both at 105, then a ramp at 106. The zeroed array leaves the last next pointer null,
    // which ends the list.
    e[0].MIDI = {&e[1], 105, AURenderEventMIDI, 0, 3, 0, {0x90, 60, 100}};
    e[1].parameter.next = &e[2];
    e[1].parameter.eventSampleTime = 105;
    e[1].parameter.eventType = AURenderEventParameter;
    e[1].parameter.value = 0.25f;
    e[2].parameter.eventSampleTime = 106;
    e[2].parameter.eventType = AURenderEventParameterRamp;  // not immediate: ignored here
    std::vector<AUEventSampleTime> sent;
    AUMIDIOutputEventBlock out = [&](AUEventSampleTime t, std::uint8_t cable, NSInteger n, const std::uint8_t* d) {
        EXPECT_EQ(cable, 0);
        EXPECT_EQ(n, 3);
        EXPECT_EQ(d[1], 60);
        sent.push_back(t);
        return noErr;
    };
    AudioTimeStamp ts{};
    ts.mSampleTime = 100;
    k.processWithEvents(&ts, 10, e, out);
    EXPECT_EQ(sent, std::vector<AUEventSampleTime>{105});
    EXPECT_EQ(k.notes, std::vector<int>{60});
    EXPECT_EQ(k.params, std::vector<float>{0.25f});
    // The cycle covers 100 to 110: 5 frames up to 105, 1 up to 106 and the last 4. The two events
    // at 105 cause one cut, and the ramp event still cuts although its value is ignored.
    EXPECT_EQ(k.log, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5, 0}, {1, 5}, {4, 6}}));
    k.processWithEvents(&ts, 4, e, AUMIDIOutputEventBlock{});  // without a block nothing is sent
    EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
