/*
 * Drives the vocoder node through the shared engine in offline manual rendering and measures the
 * samples that come out. The fixture writes temporary WAV files, opens them for reading and
 * deletes them at the end. A test that listens to the node must call rig() before render(),
 * because rig() makes the connection, starts the engine and allocates the output buffer. Table
 * sizes and parameter values are read straight from the kernel, and refused files are recognised
 * by their log lines.
 */
#include "brindle/playback/vocoder/BRPhaseLockedVocoder.hpp"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "brindle/kernels/generators/BRPhaseLockedVocoderDSP.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

class BRPhaseLockedVocoderTest : public BRGraphTest {
protected:
    void TearDown() override {
        // Removing a path that no longer exists only returns false, so a test may delete its own
        // file first.
        for (const auto& p : paths_) std::filesystem::remove(p);
        BRGraphTest::TearDown();
    }
    // A float WAV whose channel c at frame i holds value(i, c).
    std::shared_ptr<AVAudioFile> file(double rate, AVAudioFrameCount frames, std::int64_t channels,
                                      const std::function<float(AVAudioFrameCount, int)>& value) {
        // The UUID keeps the files of one test apart, as several can be open at once.
        paths_.push_back(NSTemporaryDirectory() + "vocoder-" + UUID().uuidString() + ".wav");
        const URL url = URL::fileURLWithPath(paths_.back());
        {
            AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                     {AVSampleRateKey, rate},
                                     {AVNumberOfChannelsKey, channels},
                                     {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                     {AVLinearPCMIsFloatKey, true}};
            // Lives only to the end of this block, so the writer is destroyed before the same file
            // is opened for reading below.
            AVAudioFile out(url, settings);
            // The empty-file case asks for 0 frames; the buffer still gets room for one, while its
            // length is set to 0 and the write is skipped.
            auto b = AVAudioPCMBuffer::create(out.processingFormat(), std::max<AVAudioFrameCount>(frames, 1));
            for (AVAudioFrameCount i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c) b->floatChannelData()[c][i] = value(i, c);
            b->setFrameLength(frames);
            if (frames > 0) out.write(*b);
        }
        return AVAudioFile::forReading(url);
    }
    std::shared_ptr<AVAudioFile> sine(double frequency, double seconds = 1) {
        // Half a second gives 22050 frames, the table size the restart test expects.
        return file(44100, AVAudioFrameCount(44100 * seconds), 1, [=](AVAudioFrameCount i, int) {
            return 0.5f * float(std::sin(2 * M_PI * frequency * i / 44100));
        });
    }
    void rig(const std::shared_ptr<BRPhaseLockedVocoder>& node) {
        engine_ = BRManager::engine();
        // The mode is set before the engine starts, and its limit of 512 frames is the cycle size
        // render() asks for.
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
        BRManager::connect(node->avAudioNode(), engine_->mainMixerNode(), BRSettings::audioFormat());
        engine_->start();
        out_ = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 512);
    }
    // Both channels of the next frames, in 512-frame cycles that allocate nothing.
    std::array<spm::Signal, 2> render(std::size_t frames) {
        // Rounds up to whole cycles: 44100 frames take 87 cycles and return 44544 samples per
        // channel.
        std::array<spm::Signal, 2> s;
        while (s[0].size() < frames) {
            // Made anew for each cycle and read straight after the render call, so the vector
            // growth below is not counted.
            AllocationCounter counter;
            engine_->renderOffline(512, *out_);
            EXPECT_EQ(counter.count(), 0u);
            for (int c = 0; c < 2; ++c)
                s[c].insert(s[c].end(), out_->floatChannelData()[c], out_->floatChannelData()[c] + 512);
        }
        return s;
    }
    static BRPhaseLockedVocoderDSP& vocoder(const BRPhaseLockedVocoder& node) {
        // The downcast relies on the unit's description naming createPhaseLockedVocoderDSP as its
        // kernel factory.
        return *static_cast<BRPhaseLockedVocoderDSP*>(node.internalAU()->kernel());
    }
    static std::uint32_t tableSize(const BRPhaseLockedVocoder& node) { return vocoder(node).tableSize(); }
    static bool logged(const OSLogCapture& capture, const std::string& text) {
        for (const auto& m : capture.messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> paths_;
    std::shared_ptr<AVAudioEngine> engine_;
    std::shared_ptr<AVAudioPCMBuffer> out_;
};

TEST_F(BRPhaseLockedVocoderTest, FilesItCannotHoldAreRefusedWithTheirLogLines) {
    struct Case {
        const char* what;
        double rate;
        AVAudioFrameCount frames;
        std::int64_t channels;
        std::string line;
    } cases[] = {
        {"four channels", 44100, 100, 4, "Unsupported Format, channel count is greater than stereo"},
        // 30000 frames at 1 Hz are 1,323,000,000 frames at the framework rate.
        {"too long once converted", 1, 30000, 1, "Unsupported Format, frame count is greater than 1073741823"},
        {"empty", 44100, 0, 1, "Unsupported Format, the file holds no frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = BRPhaseLockedVocoder::create(file(c.rate, c.frames, c.channels, [](auto, int) { return 0.1f; }));
        rig(node);
        // Capturing begins after the node is made and connected, so the expected line has to come
        // from start().
        OSLogCapture capture;
        node->start();
        EXPECT_TRUE(logged(capture, c.line));
        EXPECT_FALSE(vocoder(*node).hasModule());
        EXPECT_EQ(spm::peak(render(1024)[0]), 0);
        // The engine is shared by the cases, so this node leaves it before the next one is
        // connected.
        node->detach();
    }
    auto gone = file(44100, 10, 1, [](auto, int) { return 0.1f; });
    // The file was opened before it is deleted, so create() succeeds and the failure shows only
    // when start() opens the path again.
    std::filesystem::remove(gone->url().path());
    auto node = BRPhaseLockedVocoder::create(gone);
    OSLogCapture capture;
    node->start();
    EXPECT_TRUE(logged(capture, "ExtAudioFileOpenURL FAILED, Error = -43"));
    EXPECT_FALSE(vocoder(*node).hasModule());
}

TEST_F(BRPhaseLockedVocoderTest, TheTableHoldsOneMonoFramePerFrameAtTheFrameworkRate) {
    struct Case {
        double rate;
        AVAudioFrameCount frames;
        std::uint32_t low, high;
    } cases[] = {{44100, 30000, 30000, 30000}, {22050, 10000, 19990, 20010}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        auto node = BRPhaseLockedVocoder::create(file(c.rate, c.frames, 2, [](auto, int ch) { return ch ? 0.2f : 0.4f; }));
        // No rig is needed here: start() fills the table itself, before anything is rendered.
        node->start();
        EXPECT_TRUE(node->isStarted());
        EXPECT_GE(tableSize(*node), c.low);
        EXPECT_LE(tableSize(*node), c.high);
    }
}

TEST_F(BRPhaseLockedVocoderTest, AHeldPositionSoundsSteadyAtThePitchRatio) {
    // Holds the scan in the middle of a one-second tone, away from both ends of the table.
    auto node = BRPhaseLockedVocoder::create(sine(440), 0.5);
    EXPECT_EQ(node->amplitude(), 1);
    EXPECT_EQ(BRPhaseLockedVocoder::defaultAmplitude, 0);
    rig(node);
    node->start();
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        node->setPitchRatio(ratio);
        auto s = render(44100);
        EXPECT_TRUE(spm::finite(s[0]));
        // The tolerance is 1 percent: 4.4 Hz around 440 and 8.8 Hz around 880.
        EXPECT_NEAR(spm::peakFrequency(s[0], 44100, 8192, 32768), 440 * ratio, 440 * ratio * 0.01);
        EXPECT_EQ(s[0], s[1]);  // the mono signal on both channels
        const double whole = spm::rms(s[0], 8192, 44100);
        EXPECT_GT(whole, 0.05);
        // Compares four windows, starting at 8192, 16384, 24576 and 32768, with the overall level,
        // so a held position that pulsed by more than 15 percent would fail. The first 8192 frames
        // are left out while the sound settles.
        for (std::size_t from = 8192; from + 8192 <= 44100; from += 8192)
            EXPECT_NEAR(spm::rms(s[0], from, from + 8192), whole, whole * 0.15) << from;
    }
    node->stop();
    EXPECT_FALSE(node->isStarted());
    // These frames are thrown away, as sound may still run out after the stop; silence is required
    // only of the next ones.
    render(2048);
    EXPECT_EQ(spm::peak(render(1024)[0]), 0);
}

TEST_F(BRPhaseLockedVocoderTest, ValuesGoToTheUnitOnlyWhenTheyChange) {
    // All three values differ from the unit's initial 0, 0 and 1, so finding them in its fields
    // proves that create() sent them.
    auto node = BRPhaseLockedVocoder::create(sine(440), 2, 0.5, 3);
    auto unit = node->internalAU();
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->position, 2);
    EXPECT_EQ(unit->amplitude, 0.5);
    EXPECT_EQ(unit->pitchRatio, 3);
    // A ramp of 0.001 seconds is about 44 frames, far less than the 1024 rendered after the later
    // changes.
    node->setRampDuration(0.001);
    EXPECT_EQ(unit->rampDuration(), 0.001);
    rig(node);
    render(4096);  // the ramps reach what was sent
    auto& kernel = vocoder(*node);
    EXPECT_FLOAT_EQ(kernel.getParameter(0), 2);
    EXPECT_FLOAT_EQ(kernel.getParameter(1), 0.5f);
    EXPECT_FLOAT_EQ(kernel.getParameter(2), 3);

    unit->setParameterImmediatelyWithAddress(1, 0.9f);  // a mark: a value sent would move it
    // Equals the amplitude the node already stores, so nothing is sent and the kernel keeps the
    // 0.9 set behind the node's back.
    node->setAmplitude(0.5);
    render(1024);
    EXPECT_FLOAT_EQ(kernel.getParameter(1), 0.9f);
    // Differs from the stored 0.5, so this one is sent and replaces the mark.
    node->setAmplitude(0.25);
    node->setPosition(0.75);
    render(1024);
    EXPECT_FLOAT_EQ(kernel.getParameter(1), 0.25f);
    EXPECT_FLOAT_EQ(kernel.getParameter(0), 0.75f);
    EXPECT_EQ(node->amplitude(), 0.25);
    EXPECT_EQ(node->position(), 0.75);
}

TEST_F(BRPhaseLockedVocoderTest, StartingAgainWhileRenderingSwapsTablesSafely) {
    auto node = BRPhaseLockedVocoder::create(sine(440, 0.5), 0.1);
    rig(node);
    node->start();
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread renderer([&] {
        // The thread has a buffer of its own, because out_ belongs to the test's thread.
        auto out = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 512);
        while (!done.load()) {
            engine_->renderOffline(512, *out);
            for (int i = 0; i < 512; ++i)
                if (!std::isfinite(out->floatChannelData()[0][i])) ++bad;
        }
    });
    // Each call reads the file again and replaces the table while the other thread keeps rendering
    // from the unit.
    node->start();
    node->start();
    done = true;
    // The join comes before the final render, so two threads never drive the engine at once.
    renderer.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_TRUE(node->isStarted());
    EXPECT_EQ(tableSize(*node), 22050u);
    EXPECT_GT(spm::peak(render(4096)[0]), 0.05);
}

}  // namespace
