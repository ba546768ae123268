#include "platform/avfoundation/AVAudioUnitSampler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
class AVAudioUnitSamplerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = NSTemporaryDirectory() + "sampler-" + UUID().uuidString();
        std::filesystem::create_directories(dir_);
        engine_->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, AVAudioFormat::standard(44100, 2),
                                           1024);
        engine_->attach(sampler_);
        engine_->connect(sampler_, engine_->mainMixerNode(), AVAudioFormat::standard(44100, 2));
        engine_->start();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A mono float WAV whose frame i holds f(i).
    URL wav(const std::string& name, AVAudioFrameCount frames, double rate, const std::function<float(int)>& f) const {
        URL url = URL::fileURLWithPath(dir_ + "/" + name);
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, rate},
                                 {AVNumberOfChannelsKey, std::int64_t{1}},
                                 {AVLinearPCMBitDepthKey, std::int64_t{32}},
                                 {AVLinearPCMIsFloatKey, true}};
        auto file = AVAudioFile::forWriting(url, settings);
        auto b = AVAudioPCMBuffer::create(file->processingFormat(), frames);
        for (AVAudioFrameCount i = 0; i < frames; ++i) b->floatChannelData()[0][i] = f(static_cast<int>(i));
        b->setFrameLength(frames);
        file->write(*b);
        return url;
    }
    URL ramp(double rate = 44100) const {
        return wav("ramp.wav", 200, rate, [](int i) { return static_cast<float>(i) / 1000.0f; });
    }
    std::shared_ptr<AVAudioPCMBuffer> render(AVAudioFrameCount frames = 512) {
        auto b = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), frames);
        EXPECT_EQ(engine_->renderOffline(frames, *b), AVAudioEngineManualRenderingStatus::success);
        return b;
    }
    float first() { return render()->floatChannelData()[0][0]; }

    std::string dir_;
    std::shared_ptr<AVAudioEngine> engine_ = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AVAudioUnitSampler> sampler_ = std::make_shared<AVAudioUnitSampler>();
};
}  // namespace

TEST_F(AVAudioUnitSamplerTest, PlaysTheSampleOnceAtTheNotesPitchAndVelocityOnEveryChannel) {
    struct Case {
        double fileRate;
        std::uint8_t note, velocity;
        double step;
        float gain;
    };
    for (const Case& c : {Case{44100, 60, 127, 1.0, 1.0f}, Case{44100, 72, 127, 2.0, 1.0f},
                          Case{44100, 48, 64, 0.5, 64.0f / 127}, Case{22050, 60, 127, 0.5, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "note " << int(c.note) << " at " << c.fileRate << " Hz");
        sampler_->loadAudioFiles({ramp(c.fileRate)});
        sampler_->startNote(c.note, c.velocity, 3);
        auto out = render();
        for (int i = 0; i < 512; ++i) {
            // Interpolated between frames; the sample ends after frame 199, towards silence.
            const double source = c.step * i;
            const auto at = [](int f) { return f < 200 ? f / 1000.0 : 0.0; };
            const int f = static_cast<int>(source);
            const float expected = f < 200 ? static_cast<float>(c.gain * (at(f) + (at(f + 1) - at(f)) * (source - f))) : 0.0f;
            ASSERT_NEAR(out->floatChannelData()[0][i], expected, 1e-5) << "frame " << i;
            ASSERT_FLOAT_EQ(out->floatChannelData()[1][i], out->floatChannelData()[0][i]);
        }
    }
}

TEST_F(AVAudioUnitSamplerTest, FilesAreZonesFromMiddleCAndAFailedLoadKeepsTheInstrument) {
    sampler_->loadAudioFiles({wav("low.wav", 2000, 44100, [](int) { return 0.25f; }),
                              wav("high.wav", 2000, 44100, [](int) { return 0.75f; })});
    sampler_->startNote(61, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.75f);
    sampler_->reset();
    EXPECT_FLOAT_EQ(first(), 0.0f);
    sampler_->startNote(20, 127, 0);  // nearest root: the first file's
    EXPECT_FLOAT_EQ(first(), 0.25f);
    sampler_->reset();

    std::ofstream(dir_ + "/damaged.wav") << "RIFF not really a wave file";
    for (const auto* name : {"missing.wav", "damaged.wav"}) {
        SCOPED_TRACE(name);
        try {
            sampler_->loadAudioFiles({ramp(), URL::fileURLWithPath(dir_ + "/" + name)});
            ADD_FAILURE() << "no error";
        } catch (const NSError& e) {
            EXPECT_EQ(e.domain(), NSOSStatusErrorDomain);
        }
        sampler_->startNote(61, 127, 0);
        EXPECT_FLOAT_EQ(first(), 0.75f);
        sampler_->reset();
    }
    sampler_->loadAudioFiles({});
    sampler_->startNote(60, 127, 0);
    EXPECT_FLOAT_EQ(first(), 0.0f);
}

TEST_F(AVAudioUnitSamplerTest, NoteOffReleasesWithinTenMillisecondsWithoutAllocating) {
    sampler_->loadAudioFiles({wav("long.wav", 44100, 44100, [](int) { return 0.5f; })});
    auto buffer = AVAudioPCMBuffer::create(engine_->manualRenderingFormat(), 512);
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        sampler_->startNote(60, 127, 1);
        engine_->renderOffline(512, *buffer);
        EXPECT_FLOAT_EQ(buffer->floatChannelData()[0][511], 0.5f);
        sampler_->stopNote(60, 0);  // another channel's note-off leaves it sounding
        sampler_->sendMIDIEvent(0x91, 60, 0);
        engine_->renderOffline(512, *buffer);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    const float* out = buffer->floatChannelData()[0];
    EXPECT_GT(out[0], 0.49f);
    EXPECT_LT(out[200], out[100]);
    EXPECT_FLOAT_EQ(out[441], 0.0f);
    EXPECT_FLOAT_EQ(out[511], 0.0f);
}
