#include "platform/avfoundation/AVAudioSession.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.hpp"

namespace {
class AVAudioSessionTest : public ::testing::Test {
protected:
    void SetUp() override { session->reset(); }
    void TearDown() override { session->reset(); }
    std::shared_ptr<AVAudioSession> session = AVAudioSession::sharedInstance();
};
}  // namespace

TEST_F(AVAudioSessionTest, RecordsCallsAndAppliesThem) {
    auto options = AVAudioSessionCategoryOptions::mixWithOthers | AVAudioSessionCategoryOptions::allowBluetoothA2DP;
    session->setCategory(AVAudioSessionCategoryPlayback, AVAudioSessionModeDefault, options);
    session->setAllowHapticsAndSystemSoundsDuringRecording(true);
    session->setPreferredIOBufferDuration(256.0 / 48000.0);
    session->setPreferredSampleRate(48000);
    session->setActive(true);
    EXPECT_EQ(session->calls(), (std::vector<std::string>{
                                    "setCategory(AVAudioSessionCategoryPlayback, AVAudioSessionModeDefault, 33)",
                                    "setAllowHapticsAndSystemSoundsDuringRecording(true)",
                                    "setPreferredIOBufferDuration(0.005333333333333333)",
                                    "setPreferredSampleRate(48000.0)",
                                    "setActive(true, 0)",
                                }));
    EXPECT_EQ(session->category(), AVAudioSessionCategoryPlayback);
    EXPECT_EQ(session->categoryOptions().rawValue, 0x21u);
    EXPECT_TRUE(session->allowHapticsAndSystemSoundsDuringRecording());
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(options.description(), "AVAudioSessionCategoryOptions(rawValue: 33)");
}

TEST_F(AVAudioSessionTest, RatesFollowThePreferenceUntilTheDeviceReports) {
    EXPECT_EQ(session->sampleRate(), 44100);
    EXPECT_DOUBLE_EQ(session->ioBufferDuration(), 1024.0 / 44100);
    session->setPreferredSampleRate(48000);
    EXPECT_DOUBLE_EQ(session->ioBufferDuration(), 1024.0 / 48000);
    session->setPreferredIOBufferDuration(0.01);
    EXPECT_EQ(session->sampleRate(), 48000);
    EXPECT_EQ(session->ioBufferDuration(), 0.01);
    session->setHardwareSampleRate(96000);
    session->setHardwareIOBufferDuration(0.002);
    EXPECT_EQ(session->sampleRate(), 96000);
    EXPECT_EQ(session->ioBufferDuration(), 0.002);
    EXPECT_EQ(session->preferredSampleRate(), 48000);

    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            session->setPreferredSampleRate(bad);
            FAIL() << bad;
        } catch (const NSError& e) {
            EXPECT_EQ(e.code(), -50);
        }
        EXPECT_THROW(session->setPreferredIOBufferDuration(bad), NSError);
    }
    EXPECT_EQ(session->preferredSampleRate(), 48000);
}

TEST_F(AVAudioSessionTest, ArmedFailuresThrowOnceOrAlwaysAndChangeNothing) {
    session->failCall("setCategory", NSError("test", 1));
    EXPECT_THROW(session->setCategory(AVAudioSessionCategoryRecord, AVAudioSessionModeDefault, {}), NSError);
    EXPECT_EQ(session->category(), AVAudioSessionCategorySoloAmbient);
    EXPECT_NO_THROW(session->setCategory(AVAudioSessionCategoryRecord, AVAudioSessionModeDefault, {}));

    session->raiseInCall("setActive", NSException(NSGenericException, "busy"), true);
    for (int i = 0; i < 2; ++i) {
        try {
            session->setActive(true);
            FAIL();
        } catch (const NSException& e) {
            EXPECT_EQ(e.reason().value(), "busy");
        }
    }
    EXPECT_FALSE(session->isActive());
    EXPECT_EQ(session->callNames(), (std::vector<std::string>{"setCategory", "setCategory", "setActive", "setActive"}));
    EXPECT_THROW(session->failCall("setCatgory", NSError("test", 1)), std::invalid_argument);

    session->reset();
    EXPECT_NO_THROW(session->setActive(true));
    EXPECT_EQ(session->calls().size(), 1u);
}

TEST_F(AVAudioSessionTest, RouteChangesAndInterruptionsArePostedWithTheSession) {
    auto headphones = std::make_shared<AVAudioSessionPortDescription>(AVAudioSessionPortHeadphones, "Headphones", "hp-1");
    auto route = std::make_shared<const AVAudioSessionRouteDescription>(std::vector<AVAudioSessionPortPtr>{},
                                                                        std::vector<AVAudioSessionPortPtr>{headphones});
    std::vector<NSNotification> heard;
    auto& center = NSNotificationCenter::defaultCenter();
    auto token = center.addObserver(std::nullopt, session.get(), [&](const NSNotification& n) { heard.push_back(n); });

    auto before = session->currentRoute();
    session->changeRoute(route, AVAudioSessionRouteChangeReason::newDeviceAvailable);
    session->postInterruption(AVAudioSessionInterruptionType::began);
    center.removeObserver(token);

    EXPECT_EQ(session->currentRoute()->outputs().at(0)->UID(), "hp-1");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, AVAudioSessionRouteChangeNotification);
    EXPECT_EQ(heard[0].object, session.get());
    EXPECT_EQ(std::any_cast<std::uint64_t>(heard[0].userInfo.at(AVAudioSessionRouteChangeReasonKey)), 1u);
    EXPECT_EQ(std::any_cast<AVAudioSessionRoutePtr>(heard[0].userInfo.at(AVAudioSessionRouteChangePreviousRouteKey)), before);
    EXPECT_EQ(heard[1].name, AVAudioSessionInterruptionNotification);
    EXPECT_EQ(std::any_cast<std::uint64_t>(heard[1].userInfo.at(AVAudioSessionInterruptionTypeKey)), 1u);
}

TEST_F(AVAudioSessionTest, InputSelectionAndDataSources) {
    auto front = std::make_shared<AVAudioSessionDataSourceDescription>(1, "Front");
    auto back = std::make_shared<AVAudioSessionDataSourceDescription>(2, "Back");
    auto mic = std::make_shared<AVAudioSessionPortDescription>(AVAudioSessionPortBuiltInMic, "Built-In Microphone",
                                                               "mic", std::vector{front, back}, front);
    session->setAvailableInputs(std::vector<AVAudioSessionPortPtr>{mic});
    EXPECT_EQ(session->preferredInput(), nullptr);

    session->setPreferredInput(mic);
    session->setInputDataSource(back);
    EXPECT_EQ(session->preferredInput(), mic);
    EXPECT_EQ(mic->selectedDataSource(), back);
    EXPECT_EQ(session->calls(), (std::vector<std::string>{"setPreferredInput(mic)", "setInputDataSource(Back)"}));

    session->setAvailableInputs(std::nullopt);
    EXPECT_FALSE(session->availableInputs());
}
