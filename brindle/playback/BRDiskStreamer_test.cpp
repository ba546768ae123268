/*
 * Checks the streamer node against ramp files, whose sample values tell which file frame was
 * heard. Files writes the WAV files and render() pulls audio through the rig's graph, waiting for
 * the disk reader before each cycle so that the results don't depend on disk speed. The tests
 * cover streaming with position, seek and rate, the rollback after a refused file, and when a
 * volume is sent to the unit.
 */
#include "brindle/playback/BRDiskStreamer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "brindle/samplers/testing/BRSamplerGraphRig.hpp"
#include "brindle/testing/BRRampWav.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {

// Owns the files it writes: they are removed when it goes out of scope, so it must outlive their
// use by a node.
struct Files {
    std::vector<std::string> made;
    std::shared_ptr<BRAudioFile> ramp(int channels, std::int64_t frames) {
        // The process id keeps parallel test runs apart, and the count of files made so far
        // numbers the files within one, from 0.
        made.push_back(NSTemporaryDirectory() + "disk-node-" + std::to_string(::getpid()) + "-" +
                       std::to_string(made.size()) + ".wav");
        EXPECT_TRUE(BRWriteRampWav(made.back(), channels, frames));
        return BRAudioFile::forReading(URL::fileURLWithPath(made.back()));
    }
    ~Files() {
        for (const auto& p : made) std::filesystem::remove(p);
    }
};

// The left and right output of the next n frames through the graph, each 512-frame cycle
// rendered once the streamer's reader has what it was asked for.
std::pair<std::vector<float>, std::vector<float>> render(BRSamplerGraphRig& rig, BRDiskStreamer& node, std::size_t n) {
    std::vector<float> left, right;
    while (left.size() < n) {
        // Waits at most 4000 × 500 µs, about 2 seconds, then renders anyway, so a reader that
        // never settles fails the sample checks instead of hanging the test.
        for (int i = 0; i < 4000 && !node.internalAU()->kernel().readerSettled(); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        // The last cycle is cut to what remains: 22050 frames are 43 cycles of 512 and one of 34.
        // The position afterwards is then exactly the number of frames asked for.
        const auto frames = static_cast<AVAudioFrameCount>(std::min<std::size_t>(512, n - left.size()));
        rig.engine->renderOffline(frames, *rig.buffer);
        left.insert(left.end(), rig.buffer->floatChannelData()[0], rig.buffer->floatChannelData()[0] + frames);
        right.insert(right.end(), rig.buffer->floatChannelData()[1], rig.buffer->floatChannelData()[1] + frames);
    }
    return {left, right};
}

bool logged(const OSLogCapture& capture, const std::string& text) {
    const auto messages = capture.messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

}  // namespace

TEST(BRDiskStreamer, StreamsAStereoFileThroughTheGraphAndReportsItsPosition) {
    BRSamplerGraphRig rig;
    Files files;
    int completions = 0, loads = 0;
    auto node = std::make_shared<BRDiskStreamer>(1.0, [&] { ++completions; }, [&] { ++loads; });
    ASSERT_TRUE(node->internalAU());
    EXPECT_EQ(BRDiskStreamer::ComponentDescription().componentType, fourCC("augn"));
    EXPECT_EQ(BRDiskStreamer::ComponentDescription().componentSubType, fourCC("brds"));
    EXPECT_EQ(node->size(), 0u);
    EXPECT_FALSE(node->originalSampleRate());

    node->load(files.ramp(2, 44100));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(node->size(), 44100u);
    EXPECT_EQ(node->originalSampleRate(), 44100.0);
    EXPECT_EQ(node->internalAU()->size(), 44100);
    EXPECT_EQ(node->loadedFile(), node->avAudiofile());

    rig.start(node);  // loaded before the unit's render resources existed, and still loaded
    node->play();
    EXPECT_TRUE(node->isStarted());
    auto [left, right] = render(rig, *node, 22050);
    for (std::size_t i = 0; i < left.size(); i += 97) {
        ASSERT_FLOAT_EQ(left[i], BRRampValue(std::int64_t(i), 0)) << i;
        ASSERT_FLOAT_EQ(right[i], BRRampValue(std::int64_t(i), 1)) << i;
    }
    // 22050 of 44100 frames is exactly one half, so plain equality holds.
    EXPECT_EQ(node->normalizedPosition(), 0.5);
    EXPECT_EQ(node->position(), 22050);

    // Frame 44000 leaves 100 frames to play: indices 0 to 99 sound and index 100 is silent.
    // Reaching the end calls the completion once and stops the unit without a call to stop().
    node->seek(44000);
    auto tail = render(rig, *node, 512).first;
    EXPECT_FLOAT_EQ(tail[0], BRRampValue(44000, 0));
    EXPECT_EQ(tail[100], 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(node->isStarted());

    node->setRate(2);
    EXPECT_EQ(node->rate(), 2);
    node->rewind();
    node->start();
    // At rate 2 output frame i reads file frame 2i, so index 3 after the rewind holds frame 6.
    EXPECT_FLOAT_EQ(render(rig, *node, 4).first[3], BRRampValue(6, 0));
    node->stop();
    EXPECT_FALSE(node->isStarted());
}

TEST(BRDiskStreamer, RefusesFilesItCannotStreamAndKeepsTheLoadedOne) {
    Files files;
    OSLogCapture capture;
    auto node = std::make_shared<BRDiskStreamer>();
    node->start();  // before any load: all points 0
    EXPECT_EQ(node->internalAU()->endPoint(), 0);
    EXPECT_EQ(node->internalAU()->loopEndPoint(), 0);
    EXPECT_TRUE(node->isStarted());
    node->stop();

    auto good = files.ramp(1, 1000);
    node->load(good);
    // Starting once sends the point 10 to the unit, which gives the rollback a value other than 0
    // to restore.
    node->setStartPoint(10);
    node->start();
    node->stop();

    // Six channels are refused before load() changes any state.
    node->load(files.ramp(6, 100));
    EXPECT_TRUE(logged(capture, "BRDiskStreamer currently only supports mono or stereo samples"));
    // One channel passes the channel check, so this file gets as far as the unit's loadFile(),
    // after the points have been overwritten.
    auto caf = BRAudioFile::createFileFromFloats({std::vector<float>(100, 0.5f)}, BRAudioFile::BaseDirectory::temp,
                                                 "disk-node-not-wav");
    node->load(BRAudioFile::forReading(caf->url()));
    std::filesystem::remove(caf->url().path());
    EXPECT_TRUE(logged(capture, "as a WAV file"));

    EXPECT_EQ(node->loadedFile(), good);
    EXPECT_EQ(node->avAudiofile(), good);
    EXPECT_EQ(node->size(), 1000u);
    EXPECT_EQ(node->startPoint(), 10u);
    // Without the rollback the end point would be 100 and the loop start 0, the values for the
    // refused file.
    EXPECT_EQ(node->internalAU()->size(), 1000);
    EXPECT_EQ(node->internalAU()->endPoint(), 1000);
    EXPECT_EQ(node->internalAU()->loopStartPoint(), 10);
}

TEST(BRDiskStreamer, SendsVolumeOnlyWhenItChanges) {
    BRSamplerGraphRig rig;
    auto node = std::make_shared<BRDiskStreamer>(0.5);
    auto unit = node->internalAU();
    EXPECT_EQ(unit->volume(), 0.5f);
    // Makes the unit differ from the node's stored 0.5, so a value sent by the next call would
    // show.
    unit->setVolume(3);  // behind the node's back
    node->setVolume(0.5);
    EXPECT_EQ(unit->volume(), 3);  // equal to the stored value: nothing sent
    node->setVolume(2);
    EXPECT_EQ(unit->volume(), 2);

    rig.start(node);  // set up: changes go through the tree, and reach the kernel as it renders
    unit->setVolume(3);
    node->setVolume(2);
    rig.render(0.01);
    // The node already stores 2, so its call sends nothing and the 3 set on the unit is what the
    // kernel renders with.
    EXPECT_EQ(unit->kernel().volume(), 3);
    node->setVolume(4);
    rig.render(0.01);
    EXPECT_EQ(unit->kernel().volume(), 4);
    EXPECT_EQ(node->volume(), 4);
}
