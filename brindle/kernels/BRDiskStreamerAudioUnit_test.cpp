#include "brindle/kernels/BRDiskStreamerAudioUnit.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BRRampWav.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

constexpr std::uint32_t cycle = 256;

struct Files {
    std::vector<std::string> made;
    std::string path(const std::string& ext = "wav") {
        made.push_back(NSTemporaryDirectory() + "disk-unit-" + std::to_string(::getpid()) + "-" +
                       std::to_string(made.size()) + "." + ext);
        return made.back();
    }
    std::string ramp(int channels, std::int64_t frames, int sampleRate = 44100) {
        const std::string p = path();
        EXPECT_TRUE(BRWriteRampWav(p, channels, frames, sampleRate));
        return p;
    }
    ~Files() {
        for (const auto& p : made) std::filesystem::remove(p);
    }
};

// A streamer with its render resources allocated, rendered in 256-frame cycles. Rendering here
// outruns real time, so each cycle waits for the reader to have fetched what it was asked for.
struct Streamer {
    std::shared_ptr<BRDiskStreamerAudioUnit> unit =
        std::make_shared<BRDiskStreamerAudioUnit>(BRComponentDescription::generator("brds"));
    AudioBufferListPtr out = AudioBufferListCreate(2, cycle * 4);
    AudioTimeStamp ts{};
    std::atomic<int> completions{0}, loops{0};
    int loads = 0;
    std::thread::id completedOn;
    std::vector<float> left, right;

    Streamer() {
        unit->setLoadCompletionHandler([this] { ++loads; });
        unit->setCompletionHandler([this] {
            ++completions;
            completedOn = std::this_thread::get_id();
        });
        unit->setLoopCallback([this] { ++loops; });
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        EXPECT_TRUE(unit->allocateRenderResourcesAndReturnError(nullptr));
    }

    // Loads and plays the whole file from its start.
    void play(const std::string& path, std::int64_t frames) {
        ASSERT_TRUE(unit->loadFile(path.c_str()));
        unit->setStartPoint(0);
        unit->setEndPoint(static_cast<float>(frames));
        unit->start();
    }

    void settle() const {
        for (int i = 0; i < 4000 && !unit->kernel().readerSettled(); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    void renderCycle(std::uint32_t frames = cycle) {
        settle();
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(unit->renderBlock()(&flags, &ts, frames, 0, out.get(), {}), noErr);
        ts.mSampleTime += frames;
    }

    // The next n frames of both channels.
    void render(std::size_t n) {
        left.clear();
        right.clear();
        while (left.size() < n) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(cycle, n - left.size()));
            renderCycle(frames);
            for (std::uint32_t i = 0; i < frames; ++i) {
                left.push_back(AudioBufferListChannel(out.get(), 0)[i]);
                right.push_back(AudioBufferListChannel(out.get(), 1)[i]);
            }
        }
    }
};

// The ramp at a fractional frame (linear, so the reader's interpolation is exact).
float at(double frame, int channel) { return static_cast<float>(frame / 262144.0) * (channel ? -1.0f : 1.0f); }

}  // namespace

TEST(BRDiskStreamerAudioUnit, TreeHasOnlyVolumeActingAndTheSettersStoreWhatTheyAreGiven) {
    BRDiskStreamerAudioUnit unit(BRComponentDescription::generator("brds"));
    const auto params = unit.parameterTree()->allParameters();
    const char* ids[] = {"startPoint", "endPoint", "loopStartPoint", "loopEndPoint", "volume"};
    ASSERT_EQ(params.size(), 5u);
    for (std::size_t a = 0; a < 5; ++a) {
        EXPECT_EQ(params[a]->address(), a);
        EXPECT_EQ(params[a]->identifier(), ids[a]);
        EXPECT_EQ(params[a]->displayName(), ids[a]);
        EXPECT_EQ(params[a]->flags(), 0u);
    }
    EXPECT_EQ(params[4]->maxValue(), 10);
    EXPECT_EQ(params[4]->value(), 1);
    EXPECT_EQ(params[4]->stringFromValue(nullptr), "1.000");
    params[4]->setValue(-3);
    EXPECT_EQ(params[4]->value(), 0);

    unit.setVolume(12);
    EXPECT_EQ(unit.volume(), 10);
    EXPECT_EQ(unit.getRate(), 1);
    unit.setRate(-20);  // not limited on this path
    EXPECT_EQ(unit.getRate(), -20);
    unit.setLoopEndPoint(77);
    EXPECT_EQ(unit.loopEndPoint(), 77);
    EXPECT_EQ(unit.size(), 2);  // before any load
    EXPECT_FALSE(unit.isSetUp());
}

TEST(BRDiskStreamerAudioUnit, PlaysEachFileChannelAtTheFileRateOnceAndStops) {
    struct Case {
        int channels;
        int fileRate;
        double rate;
        double step;
        std::size_t length;
    };
    for (const Case c : {Case{1, 44100, 1, 1, 3000}, Case{2, 44100, 1, 1, 3000}, Case{2, 44100, 2, 2, 1500},
                         Case{2, 22050, 1, 0.5, 6000}, Case{1, 88200, 1, 2, 1500}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.fileRate << ", rate " << c.rate);
        Files files;
        Streamer s;
        s.unit->setRate(c.rate);
        s.play(files.ramp(c.channels, 10000, c.fileRate), 3000);
        EXPECT_EQ(s.loads, 1);
        EXPECT_EQ(s.unit->size(), 10000);
        EXPECT_TRUE(s.unit->isPlaying());
        s.render(c.length + 600);
        for (std::size_t i = 0; i < c.length; ++i) {
            ASSERT_FLOAT_EQ(s.left[i], at(double(i) * c.step, 0)) << "frame " << i;
            // A mono file gives its one channel to both sides.
            ASSERT_FLOAT_EQ(s.right[i], at(double(i) * c.step, c.channels == 2 ? 1 : 0)) << "frame " << i;
        }
        for (std::size_t i = c.length; i < s.left.size(); ++i) ASSERT_EQ(s.left[i], 0.0f) << "frame " << i;
        EXPECT_EQ(s.completions, 1);
        EXPECT_FALSE(s.unit->isPlaying());
        EXPECT_EQ(s.unit->kernel().misses(), 0u);
    }
}

TEST(BRDiskStreamerAudioUnit, LoopsOverTheLoopPointsWithACallbackPerWrap) {
    Files files;
    Streamer s;
    s.unit->setLoop(true);
    s.unit->setLoopStartPoint(1000);
    s.unit->setLoopEndPoint(5000);
    s.play(files.ramp(2, 20000), 5000);
    s.render(14000);
    for (std::size_t i : {0, 4999, 5000, 5001, 8999, 9000, 13000}) {
        const double frame = i < 5000 ? double(i) : 1000.0 + double((i - 5000) % 4000);
        EXPECT_FLOAT_EQ(s.left[i], at(frame, 0)) << i;
        EXPECT_FLOAT_EQ(s.right[i], at(frame, 1)) << i;
    }
    EXPECT_EQ(s.loops, 3);  // at frames 5000, 9000 and 13000
    EXPECT_EQ(s.completions, 0);
    EXPECT_TRUE(s.unit->isPlaying());
    EXPECT_EQ(s.unit->kernel().misses(), 0u);

    // A wrap from the end of a file longer than the reader's cache back to its start keeps the
    // reader fetching ahead: nothing is missed.
    Streamer whole;
    whole.unit->setLoop(true);
    whole.unit->setLoopStartPoint(0);
    whole.unit->setLoopEndPoint(50000);
    whole.play(files.ramp(2, 50000), 50000);
    whole.render(110000);
    EXPECT_FLOAT_EQ(whole.left[104321], at(4321, 0));
    EXPECT_EQ(whole.loops, 2);
    EXPECT_EQ(whole.unit->kernel().misses(), 0u);
}

TEST(BRDiskStreamerAudioUnit, SeeksRewindsAndTurnsBackFromThePlayHead) {
    Files files;
    Streamer s;
    s.play(files.ramp(1, 44100), 44100);
    s.render(cycle);
    s.unit->seekTo(22050);  // half a second into the file
    s.render(cycle);
    EXPECT_FLOAT_EQ(s.left[0], at(22050, 0));
    EXPECT_NEAR(s.unit->position(), (22050.0 + cycle) / 44100, 1e-6);
    s.unit->rewind();
    s.render(cycle);
    EXPECT_FLOAT_EQ(s.left[0], at(0, 0));

    // Seeks beyond the file are held inside it.
    s.unit->seekTo(-5);
    s.render(1);
    EXPECT_FLOAT_EQ(s.left[0], at(0, 0));
    s.unit->seekTo(1e12);
    s.render(cycle);
    EXPECT_EQ(s.unit->kernel().playhead(), 44100);
    EXPECT_EQ(s.completions, 1);

    // Turned round in flight, the play head runs down to the start point and ends there.
    s.unit->start();
    s.render(1000);
    s.unit->setRate(-1);
    s.render(1200);
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(s.left[i], at(1000.0 - double(i), 0)) << i;
    EXPECT_EQ(s.left[1000], 0.0f);  // the frame that would pass the start point
    EXPECT_EQ(s.completions, 2);

    // Backwards, a pass and a rewind start from the end point.
    s.unit->start();
    s.render(10);
    EXPECT_EQ(s.left[0], 0.0f);  // the end point lies just past the last frame
    EXPECT_FLOAT_EQ(s.left[1], at(44099, 0));
    s.unit->seekTo(100);
    s.render(10);
    EXPECT_FLOAT_EQ(s.left[0], at(100, 0));
    s.unit->rewind();
    s.render(10);
    EXPECT_FLOAT_EQ(s.left[1], at(44099, 0));
}

TEST(BRDiskStreamerAudioUnit, RefusedFilesChangeNothingAndNoFileIsSilence) {
    Files files;
    Streamer s;
    s.unit->setEndPoint(1000);
    s.unit->start();
    s.render(600);  // started without a file
    for (float v : s.left) ASSERT_EQ(v, 0.0f);

    s.play(files.ramp(2, 4000), 4000);
    const std::string aiff = files.path("aiff");
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
        sf_close(sf_open(aiff.c_str(), SFM_WRITE, &info));
    }
    const std::string garbage = files.path();
    std::ofstream(garbage) << "RIFF but not really a wave file";
    // A WAV header that claims no channels.
    const std::string noChannels = files.path();
    {
        const unsigned char header[] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                        16,  0,   0,   0,   1,  0, 0, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0,
                                        0,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
        std::ofstream(noChannels, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    }
    for (const std::string& bad : {aiff, garbage, noChannels, std::string("/nonexistent/x.wav")}) {
        EXPECT_FALSE(s.unit->loadFile(bad.c_str())) << bad;
    }
    EXPECT_EQ(s.loads, 1);
    EXPECT_EQ(s.unit->size(), 4000);
    s.render(100);
    EXPECT_FLOAT_EQ(s.right[99], at(99, 1));  // the loaded file plays on
}

TEST(BRDiskStreamerAudioUnit, FilesAndMovesFromAnotherThreadReachTheRenderAtACycleBoundary) {
    Files files;
    const std::string stereo = files.ramp(2, 30000), mono = files.ramp(1, 30000);
    Streamer s;
    s.unit->setLoop(true);
    s.unit->setLoopStartPoint(0);
    s.unit->setLoopEndPoint(29000);
    s.play(stereo, 29000);

    // A new file while playing: the next cycle reads it (a mono file puts its one channel right too).
    s.render(cycle);
    ASSERT_TRUE(s.unit->loadFile(mono.c_str()));
    s.render(cycle);
    EXPECT_FLOAT_EQ(s.right[0], at(cycle, 0));

    // Renders on its own thread while this one loads, seeks, rewinds and restarts: everything the
    // render used stays alive (checked by the sanitizer), the render neither allocates nor misses
    // a completion, which arrives on the render thread.
    std::atomic<bool> done{false};
    std::atomic<std::size_t> allocations{0};
    std::thread::id renderThread;
    std::thread render([&] {
        renderThread = std::this_thread::get_id();
        while (!done.load()) {
            AllocationCounter counter;
            AudioUnitRenderActionFlags flags = 0;
            s.unit->renderBlock()(&flags, &s.ts, cycle, 0, s.out.get(), {});
            s.ts.mSampleTime += cycle;
            allocations += counter.count();
        }
    });
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(s.unit->loadFile((i % 2 ? mono : stereo).c_str()));
        s.unit->seekTo(1000.0 * i);
        if (i % 3 == 0) s.unit->rewind();
        if (i % 5 == 0) s.unit->start();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    s.unit->setLoop(false);
    s.unit->seekTo(28990);
    for (int i = 0; i < 4000 && s.completions == 0; ++i) std::this_thread::sleep_for(std::chrono::microseconds(500));
    done = true;
    render.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_EQ(s.completions, 1);
    EXPECT_EQ(s.completedOn, renderThread);
    EXPECT_EQ(s.unit->kernel().droppedCommands(), 0u);
    EXPECT_EQ(s.loads, 42);
}

