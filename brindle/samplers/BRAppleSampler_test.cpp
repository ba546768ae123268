#include "brindle/samplers/BRAppleSampler.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "brindle/audiofile/testing/BRAudioFileTestSupport.hpp"
#include "brindle/internals/BRError.hpp"
#include "brindle/internals/BRManager.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

namespace {
class BRAppleSamplerTest : public BRAudioFileTestBase {};
}  // namespace

TEST_F(BRAppleSamplerTest, IsAnAttachedNodeOverItsUnitAndAFailedLoadLogsKeepsTheFileAndThrows) {
    BRAppleSampler sampler;
    EXPECT_EQ(sampler.avAudioUnit(), sampler.samplerUnit());
    EXPECT_EQ(sampler.avAudioNode(), sampler.samplerUnit());
    EXPECT_EQ(sampler.samplerUnit()->engine(), BRManager::engine());
    EXPECT_TRUE(sampler.audioFiles().empty());
    EXPECT_EQ(std::make_tuple(sampler.amplitude(), sampler.volume(), sampler.pan()), std::make_tuple(0.0, 1.0, 0.0));

    auto good = BRAudioFile::forReading(write("tone.wav", {{0.5f, 0.5f}}));
    sampler.loadAudioFile(good);
    ASSERT_EQ(sampler.audioFiles().size(), 1u);
    EXPECT_EQ(sampler.audioFiles()[0], good);

    // Open, then gone from disk: the unit cannot read it.
    auto gone = BRAudioFile::forReading(write("gone.wav", {{0.5f}}));
    std::filesystem::remove(gone->url().path());
    OSLogCapture capture;
    EXPECT_EQ(errorOf([&] { sampler.loadAudioFile(gone); }).first, NSOSStatusErrorDomain);
    EXPECT_TRUE(logged(capture, "Error loading audio file \"gone.wav\""));
    EXPECT_EQ(sampler.audioFiles(), std::vector<std::shared_ptr<BRAudioFile>>{gone});

    ASSERT_FALSE(BRManager::engine()->isRunning());
    auto error = errorOf([&] { sampler.play(60, 100, 0); });
    EXPECT_EQ(error, std::make_pair(BRErrorDomain, std::int64_t{0}));
    EXPECT_TRUE(logged(capture, "Cannot play note - Brindle not running"));
    sampler.stop(60, 0);
    sampler.detach();
}
