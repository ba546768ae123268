/*
 * Runs the render node in a real graph on an offline engine and checks buffers, files, refusals,
 * progress and the case without a unit. The fixture's rig() feeds a sine through the node into the
 * main mixer and drives the first live cycles by hand, because the unit can render only after the
 * engine has pulled it. Files go to a folder made for each test, so its contents show what a
 * render left behind. Errors are compared as text through descriptionOf(), which joins domain and
 * description.
 */
#include "brindle/playback/offline/BROfflineRenderNode.hpp"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {

// A 440 Hz sine at 0.5 on every channel; optionally slow, to stand for heavy upstream work.
class SineSource : public AVAudioNode {
public:
    explicit SineSource(std::chrono::microseconds delay = {}) : delay_(delay) {}
    NSUInteger numberOfInputs() const override { return 0; }
    OSStatus renderBus(const AVAudioRenderPull&, NSUInteger, const AudioTimeStamp&, AUAudioFrameCount frames,
                       AudioBufferList* out) override {
        // The delay is paid once per pull, whatever the frame count, so the time a render takes
        // grows with its number of slices.
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        for (UInt32 b = 0; b < out->mNumberBuffers; ++b) {
            auto* data = static_cast<float*>(out->mBuffers[b].mData);
            // The phase comes from the running position, not from i alone; restarting at zero for
            // each slice would put a jump at every slice border and spoil the frequency and RMS
            // checks.
            for (UInt32 i = 0; i < frames; ++i) data[i] = 0.5f * float(std::sin(2 * M_PI * 440 * double(at_ + i) / 44100));
        }
        // Advances once per pull, after all the buffers are filled, so the channels carry
        // identical samples. Live cycles and offline renders share this position, and a render
        // therefore need not begin at phase zero.
        at_ += frames;
        return noErr;
    }

private:
    std::chrono::microseconds delay_;
    std::uint64_t at_ = 0;
};

class BROfflineRenderNodeTest : public BRGraphTest {
protected:
    void SetUp() override {
        BRGraphTest::SetUp();
        // The UUID keeps runs apart, so a listing of the folder shows only what this test wrote.
        folder_ = NSTemporaryDirectory() + "offline-" + UUID().uuidString();
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        BRGraphTest::TearDown();
    }
    // The sine through a new render node into the main mixer of an offline engine; `cycles`
    // live cycles hand the unit its pull block.
    std::shared_ptr<BROfflineRenderNode> rig(int cycles = 1, std::chrono::microseconds delay = {}) {
        auto engine = BRManager::engine();
        // In manual rendering mode cycles happen only when renderOffline is called, so the test
        // decides how many the unit has seen. The mode must be set before the engine starts.
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
        auto source = std::make_shared<BRNode>(std::make_shared<SineSource>(delay), true);
        auto node = BROfflineRenderNode::create(source);
        BRManager::connect(node->avAudioNode(), engine->mainMixerNode(), BRSettings::audioFormat());
        engine->start();
        out_ = AVAudioPCMBuffer::create(BRSettings::audioFormat(), 512);
        for (int i = 0; i < cycles; ++i) engine->renderOffline(512, *out_);
        return node;
    }
    URL at(const std::string& name) const { return URL::fileURLWithPath(folder_ + "/" + name); }
    std::vector<std::string> folderContents() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_)) names.push_back(e.path().filename());
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Only NSError is caught; another exception type escapes and fails the test. A call that does
    // not throw gives "no error", which keeps an unexpected success visible in the comparison.
    static std::string descriptionOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const NSError& e) {
            return e.domain() + ": " + e.localizedDescription();
        }
        return "no error";
    }

    std::string folder_;
    std::shared_ptr<AVAudioPCMBuffer> out_;
};

TEST_F(BROfflineRenderNodeTest, RendersASecondToABufferAndPassesThroughMeanwhile) {
    auto node = rig();
    EXPECT_TRUE(node->internalRenderEnabled());
    // One period of 440 Hz is about 100 frames at 44100 Hz, so 512 frames hold some five periods
    // and the peak comes close to the full 0.5.
    EXPECT_NEAR(spm::peak(spm::Signal(out_->floatChannelData()[1], out_->floatChannelData()[1] + 512)), 0.5, 0.01);

    auto buffer = node->renderToBuffer(1.0);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->frameLength(), 44100u);
    for (int c = 0; c < 2; ++c) {
        spm::Signal s(buffer->floatChannelData()[c], buffer->floatChannelData()[c] + 44100);
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. A gap or a repeated
        // slice in the second of audio would disturb this value or the frequency below.
        EXPECT_NEAR(spm::rms(s), 0.5 / std::sqrt(2.0), 0.005);
        EXPECT_NEAR(spm::peakFrequency(s, 44100), 440, 3);
    }
    NSError error("", 0);
    // 0.0001 s at 44100 Hz is 4.41 frames, which gives 4.
    EXPECT_EQ(node->renderToBuffer(0.0001, &error)->frameLength(), 4u);  // rounded to the nearest frame

    // With internal rendering off the next live cycle must be exactly silent, which shows that the
    // flag governs the pass-through too.
    node->setInternalRenderEnabled(false);
    BRManager::engine()->renderOffline(512, *out_);
    EXPECT_EQ(spm::peak(spm::Signal(out_->floatChannelData()[0], out_->floatChannelData()[0] + 512)), 0);
}

TEST_F(BROfflineRenderNodeTest, WritesFilesInTheFormatTheExtensionAsksFor) {
    auto node = rig();
    struct Case {
        const char* name;
        AudioFormatID format;
        AVAudioFramePosition tolerance;
    } cases[] = {{"take.caf", kAudioFormatLinearPCM, 0}, {"take.M4A", kAudioFormatMPEG4AAC, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->renderToURL(at(c.name), 1.0);
        AVAudioFile back(at(c.name));
        EXPECT_EQ(back.fileFormat()->streamDescription().mFormatID, c.format);
        EXPECT_EQ(back.fileFormat()->channelCount(), 2u);
        EXPECT_EQ(back.fileFormat()->sampleRate(), 44100);
        EXPECT_NEAR(double(back.length()), 44100, double(c.tolerance));
        auto samples = AVAudioFileReadToEnd(back);
        spm::Signal left(samples->floatChannelData()[0], samples->floatChannelData()[0] + samples->frameLength());
        EXPECT_NEAR(spm::peakFrequency(left, 44100, 4096, 32768), 440, 3);
        EXPECT_NEAR(spm::rms(left, 4096, 40000), 0.5 / std::sqrt(2.0), 0.02);
    }
    // Capitals sort before small letters, hence take.M4A comes first.
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"take.M4A", "take.caf"}));  // no temporary left
    // Given settings win over the extension.
    node->renderToURL(at("given.wav"), 0.5,
                      AVAudioSettings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                      {AVSampleRateKey, 44100.0},
                                      {AVNumberOfChannelsKey, std::int64_t{2}},
                                      {AVLinearPCMBitDepthKey, std::int64_t{24}}});
    AVAudioFile given(at("given.wav"));
    EXPECT_EQ(given.fileFormat()->streamDescription().mBitsPerChannel, 24u);
    // Half a second at 44100 Hz is 22050 frames.
    EXPECT_EQ(given.length(), 22050);
}

TEST_F(BROfflineRenderNodeTest, RefusalsLeaveNoFile) {
    // With zero live cycles the node is connected but its unit has no pull block yet.
    auto node = rig(0);  // the engine has not rendered yet
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(descriptionOf([&] { node->renderToURL(at("a.wav"), 1); }),
              "BROfflineRenderAudioUnit: Node needs to be connected and engine needs to be running");
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double slice = double(node->internalAU()->maximumFramesToRender()) / 44100;
    // The refusal must not be immediate: the unit gives the engine about four slices of time to
    // deliver a first cycle. If a slice were 512 frames, that would be 46 ms, and the factor 0.9
    // lowers the bound to about 42 ms.
    EXPECT_GE(waited, 4 * slice * 0.9);

    // After one live cycle the missing connection can no longer be the reason for a refusal, so
    // the errors below come from the duration or the file type.
    BRManager::engine()->renderOffline(512, *out_);
    // NaN is listed because every ordered comparison with it is false: a plain "seconds <= 0" test
    // would let it through.
    for (double seconds : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(descriptionOf([&] { node->renderToURL(at("a.wav"), seconds); }),
                  "BROfflineRenderAudioUnit: Can't render <= 0 seconds");
        NSError error("", 0);
        EXPECT_FALSE(node->renderToBuffer(seconds, &error));
        EXPECT_EQ(error.localizedDescription(), "Can't render <= 0 seconds");
    }
    // A type that cannot be written.
    EXPECT_NE(descriptionOf([&] { node->renderToURL(at("a.txt"), 1); }), "no error");
    // Covers all the refusals above: neither a target file nor a temporary one may remain.
    EXPECT_TRUE(folderContents().empty());
}

TEST_F(BROfflineRenderNodeTest, ProgressIsReportedAndACancelLeavesTheOldFile) {
    auto node = rig(1, std::chrono::microseconds(5000));  // 5 ms a slice: 3 s take about 0.65 s
    {
        std::ofstream old(folder_ + "/take.wav");
        old << "an earlier take";
    }
    std::vector<double> reports;
    std::vector<std::chrono::steady_clock::time_point> times;
    const auto started = std::chrono::steady_clock::now();
    auto cancelLate = [&](double fraction) {
        reports.push_back(fraction);
        times.push_back(std::chrono::steady_clock::now());
        // Returning false asks for the cancel, so the last entry in reports is the one that
        // stopped the render.
        return fraction < 0.5;
    };
    EXPECT_EQ(descriptionOf([&] { node->renderToURL(at("take.wav"), 3.0, std::nullopt, cancelLate); }),
              "BROfflineRenderAudioUnit: Render cancelled");
    // If reports come 0.25 s apart, the first falls near 0.25 / 0.65 = 0.38 and lets the render go
    // on, and the second near 0.77 cancels it.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_GE(reports.back(), 0.5);
    // A last fraction below 1 shows that the render stopped early rather than running out.
    EXPECT_LT(reports.back(), 1.0);
    // Starting from the call itself puts the wait for the first report under the same limit as the
    // gaps between reports.
    auto last = started;
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_LE(std::chrono::duration<double>(times[i] - last).count(), 0.25 + 0.15) << i;  // a busy machine
        if (i > 0) EXPECT_GT(reports[i], reports[i - 1]);
        last = times[i];
    }
    EXPECT_EQ(folderContents(), std::vector<std::string>{"take.wav"});
    // The old content is plain text, not audio, so any write to the target would show.
    std::ifstream kept(folder_ + "/take.wav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier take");

    // Run to the end: the last report is 1 and the take replaces the old file; a buffer render
    // reports and cancels the same way.
    reports.clear();
    // By the estimate above this render takes only about 65 ms, so the closing report of 1 may be
    // the only one.
    node->renderToURL(at("take.wav"), 0.3, std::nullopt, [&](double f) {
        reports.push_back(f);
        return true;
    });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);
    // 0.3 s at 44100 Hz is 13230 frames; the length also proves that the text file has been
    // replaced.
    EXPECT_EQ(AVAudioFile(at("take.wav")).length(), 13230);
    NSError error("", 0);
    // The handler refuses at its first call, so even a render this short has to consult it before
    // giving out a buffer.
    EXPECT_FALSE(node->renderToBuffer(0.1, &error, [](double) { return false; }));
    EXPECT_EQ(error.localizedDescription(), "Render cancelled");
}

// Stands for a platform that gives no unit.
struct FailingUnit : BROfflineRenderAudioUnit {
    // The base's argument is evaluated before its constructor runs, so fail() throws before any
    // part of the unit exists.
    FailingUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o)
        : BROfflineRenderAudioUnit(fail(d), o) {}
    static AudioComponentDescription fail(const AudioComponentDescription&) {
        throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
    }
};
// Uses a description of its own, so the failing class does not take the place of the real unit's
// registration. The node goes through the inherited instantiateUnit, and so through the production
// error path.
struct NodeWithoutUnit : BROfflineRenderNode {
    static std::shared_ptr<BROfflineRenderNode> create() {
        const auto desc = BRComponentDescription::effect("mnrx");
        AUAudioUnit::registerSubclass<FailingUnit>(desc, "Local NodeWithoutUnit", BRComponentVersion);
        std::shared_ptr<NodeWithoutUnit> node(new NodeWithoutUnit());
        instantiateUnit(node, desc, nullptr);
        return node;
    }
};

TEST_F(BROfflineRenderNodeTest, WithoutAUnitRendersThrowAClearError) {
    // The capture has to exist before the node is created, since the message is logged during
    // creation.
    OSLogCapture capture;
    auto node = NodeWithoutUnit::create();
    EXPECT_FALSE(node->internalAU());
    bool logged = false;
    for (const auto& m : capture.messages()) logged |= m.find("Error creating AVAudioUnit: ") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(node->internalRenderEnabled());
    // Without a unit the setter drops the value, so the flag still reads false.
    node->setInternalRenderEnabled(true);
    EXPECT_FALSE(node->internalRenderEnabled());
    const std::string expected = "BROfflineRenderNode: BROfflineRenderNode has no audio unit: its instantiation failed";
    EXPECT_EQ(descriptionOf([&] { node->renderToURL(at("a.wav"), 1); }), expected);
    EXPECT_EQ(descriptionOf([&] { node->renderToBuffer(1); }), expected);
    NSError error("", 0);
    EXPECT_FALSE(node->renderToURL(at("a.wav"), 1, std::nullopt, &error));
    // The domain is the node's own, not the unit's, which tells a missing unit from a failed
    // render.
    EXPECT_EQ(error.domain(), "BROfflineRenderNode");
    EXPECT_TRUE(folderContents().empty());
}

}  // namespace
