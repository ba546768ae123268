/*
 * Checks the process-wide audio settings through the session they share, which records the calls
 * it gets and can be told to fail one of them. A typical test changes some settings, runs a setter
 * or the session set-up, then compares the recorded calls and the captured log records with exact
 * texts. Because settings and session outlive a test, the fixture puts both back before and after
 * its tests. The background-audio answer is kept for the life of a process, so its test works in
 * child processes instead.
 */
#include "brindle/internals/BRSettings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRTry.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
using Options = AVAudioSessionCategoryOptions;

// The text of a record, without the location in front and behind.
std::string textOf(const OSLogRecord& record) {
    const std::string& m = record.message;
    // A record reads location, text, location, with three colons in the front part, so the text
    // starts after the third one. The end is searched from the back because a text may hold " ("
    // itself, as in "( = 1024 samples)"; a forward search would cut it there. Later colons in the
    // text are kept.
    std::size_t colon = 0;
    for (int i = 0; i < 3; ++i) colon = m.find(':', colon) + 1;
    return m.substr(colon, m.rfind(" (") - colon);
}

// Restoring on both sides shields a test from what ran earlier in the process and leaves nothing
// changed for what runs next.
class BRSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { restoreDefaults(); }
    void TearDown() override { restoreDefaults(); }

    // The session is reset last because the format and haptics setters above call it; an earlier
    // reset would leave their calls in the record, and tests that compare the whole call list
    // would fail. Settings missing here, such as the ramp duration, are not changed by the tests
    // of this fixture; a test that changes one must add it.
    static void restoreDefaults() {
        BRSettings::setAudioFormat(BRSettings::defaultAudioFormat());
        BRSettings::setBufferLength(BRSettings::BufferLength::samples1024);
        BRSettings::setEnableLogging(true);
        BRSettings::setAudioInputEnabled(false);
        BRSettings::setPlaybackWhileMuted(false);
        BRSettings::setMixWithOthers(true);
        BRSettings::setDefaultToSpeaker(false);
        BRSettings::setUseBluetooth(false);
        BRSettings::setAllowAirPlay(false);
        BRSettings::setBluetoothOptions(Options());
        BRSettings::setEnableEchoCancellation(false);
        BRSettings::setAllowHapticsAndSystemSoundsDuringRecording(false);
        BRSettings::setDisableAVAudioSessionCategoryManagement(false);
        BRSettings::session()->reset();
    }

    // This is the very object the settings talk to, so a failure armed here hits the next set-up
    // step of that name.
    const std::shared_ptr<AVAudioSession>& session = BRSettings::session();
    // Some log lines carry only the localized text "Session refused" and others the full
    // description, so the tests compare against both forms.
    NSError refusal{"test.session", 561017449, {{NSLocalizedDescriptionKey, std::string("Session refused")}}};
};
}  // namespace

// Values that the fixture does not restore, such as the recording buffer length and the two
// change-handling switches, are seen here as initialised, provided no earlier test touched them.
TEST_F(BRSettingsTest, DefaultsAsShipped) {
    EXPECT_EQ(BRSettings::sampleRate(), 44100);
    EXPECT_EQ(BRSettings::channelCount(), 2u);
    EXPECT_TRUE(BRSettings::audioFormat()->isStandard());
    EXPECT_EQ(BRSettings::bufferLength(), BRSettings::BufferLength::samples1024);
    EXPECT_EQ(BRSettings::recordingBufferLength(), BRSettings::BufferLength::samples1024);
    EXPECT_EQ(BRSettings::rampDuration(), 0.0002);
    EXPECT_TRUE(BRSettings::enableLogging());
    EXPECT_FALSE(BRSettings::notificationsEnabled());
    EXPECT_TRUE(BRSettings::mixWithOthers());
    EXPECT_TRUE(BRSettings::enableRouteChangeHandling());
    EXPECT_TRUE(BRSettings::enableCategoryChangeHandling());
    EXPECT_FALSE(BRSettings::disableAudioSessionDeactivationOnStop());
    EXPECT_FALSE(BRSettings::fixTruncatedRecordings());
    EXPECT_TRUE(BRSettings::bluetoothOptions().isEmpty());
    BRSettings::setEnableEchoCancellation(true);
    EXPECT_TRUE(BRSettings::enableEchoCancellation());
    // Echo cancellation is a plain switch: unlike the haptics setter, it makes no session call.
    EXPECT_TRUE(session->calls().empty());
}

TEST_F(BRSettingsTest, BufferLengthsAndEnumerations) {
    using BL = BRSettings::BufferLength;
    // 4 and 13 lie just outside the accepted exponents 5 to 12.
    EXPECT_FALSE(BL::fromRaw(4));
    EXPECT_FALSE(BL::fromRaw(13));
    // Raw 5 gives 1 << 5 = 32 samples, and raw 12 gives 4096; dividing by 44100 gives the seconds
    // at the restored default rate.
    for (int raw = 5; raw <= 12; ++raw) {
        auto length = BL::fromRaw(raw);
        ASSERT_TRUE(length);
        EXPECT_EQ(length->samplesCount(), 1u << raw);
        EXPECT_EQ(length->duration(), (1u << raw) / 44100.0);
    }
    EXPECT_EQ(swiftDescription(BL(BL::samples1024).duration()), "0.023219954648526078");
    // The duration is worked out on each call from the current rate, so the same length of 1024
    // samples shrinks from about 23.2 ms to about 21.3 ms.
    BRSettings::setSampleRate(48000);
    EXPECT_EQ(BL(BL::samples1024).duration(), 1024 / 48000.0);

    using SC = BRSettings::SessionCategory;
    // Raw 5 is accepted as a value, yet has no platform category of its own and maps to solo
    // ambient.
    EXPECT_EQ(SC::fromRaw(5)->avCategory(), AVAudioSessionCategorySoloAmbient);
    EXPECT_EQ(SC::fromRaw(5)->description(), "AVAudioSessionCategorySoloAmbient");
    EXPECT_EQ(SC(SC::multiRoute).avCategory(), AVAudioSessionCategoryMultiRoute);
    EXPECT_EQ(SC(SC::playAndRecord).description(), "AVAudioSessionCategoryPlayAndRecord");
    EXPECT_FALSE(SC::fromRaw(7));
    EXPECT_FALSE(SC::fromRaw(-1));
    // `unchecked` lets 9 through where `fromRaw` would give nothing; the fallback happens only
    // when the category is looked up.
    EXPECT_EQ(SC::unchecked(9).avCategory(), AVAudioSessionCategorySoloAmbient);

    EXPECT_EQ(BRSettings::RampType::fromRaw(3), BRSettings::RampType::sCurve);
    EXPECT_FALSE(BRSettings::RampType::fromRaw(4));
}

// Changing the rate keeps the channel count and the other way round, since each setter replaces
// the whole format. Each change sends exactly one request to the session.
TEST_F(BRSettingsTest, FormatChangesAskForThePreferredRateOnce) {
    BRSettings::setSampleRate(48000);
    EXPECT_EQ(BRSettings::channelCount(), 2u);
    EXPECT_EQ(session->calls(), std::vector<std::string>{"setPreferredSampleRate(48000.0)"});
    session->clearCalls();

    // The rate is still 48000, but the request is sent again, because the channel setter also goes
    // through the format change.
    BRSettings::setChannelCount(1);
    EXPECT_EQ(BRSettings::sampleRate(), 48000);
    EXPECT_TRUE(BRSettings::audioFormat()->isStandard());
    EXPECT_EQ(session->calls(), std::vector<std::string>{"setPreferredSampleRate(48000.0)"});

    // A refused request is logged and the new format stays.
    OSLogCapture capture;
    session->failCall("setPreferredSampleRate", refusal);
    BRSettings::setSampleRate(96000);
    EXPECT_EQ(BRSettings::sampleRate(), 96000);
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].category, "settings");
    EXPECT_EQ(capture.records()[0].type, OSLogType::error);
    EXPECT_EQ(textOf(capture.records()[0]), "Could not set preferred sample rate to 96000.0 Session refused");
    // The location names `setAudioFormat` although the test called `setSampleRate`, which shows
    // that the rate setter hands over to it.
    EXPECT_TRUE(capture.records()[0].message.starts_with("BRSettings.cpp:setAudioFormat:"));

    // A format the platform refuses becomes the empty one.
    BRSettings::setChannelCount(0);
    EXPECT_EQ(BRSettings::channelCount(), 0u);
    // The rate drops from 96000 to 0 although only the channel count was set, as the refused
    // format is replaced as a whole.
    EXPECT_EQ(BRSettings::sampleRate(), 0);
}

// Input decides first and gives play-and-record, even with playback while muted on; without input,
// that switch chooses between playback and ambient.
TEST_F(BRSettingsTest, ComputedCategoryAndOptions) {
    struct Case {
        bool input, muted, mix, bluetooth, airPlay, speaker;
        std::uint64_t bluetoothOptions;
        BRSettings::SessionCategory category;
        std::uint64_t options;
    };
    using SC = BRSettings::SessionCategory;
    // Without input only the mix bit 0x01 counts, so the second row yields 0x01 with every switch
    // on. With input, Bluetooth and no explicit options add 0x04 and 0x20: 0x01 + 0x04 + 0x20 =
    // 0x25. Explicit options replace that pair, so 0x04 gives 0x05. Speaker adds 0x08 and AirPlay
    // 0x40, making 0x48 without mixing and 0x69 in the last row.
    const Case cases[] = {
        {false, false, true, false, false, false, 0, SC::ambient, 0x01},
        {false, true, true, true, true, true, 0, SC::playback, 0x01},
        {false, false, false, false, false, false, 0, SC::ambient, 0x00},
        {true, false, true, true, false, false, 0, SC::playAndRecord, 0x25},
        {true, true, true, true, false, false, 0x04, SC::playAndRecord, 0x05},
        {true, false, false, false, true, true, 0, SC::playAndRecord, 0x48},
        {true, false, true, true, true, true, 0x20, SC::playAndRecord, 0x69},
    };
    // Each round sets every switch the result depends on, so no row inherits from the one before.
    for (const auto& c : cases) {
        BRSettings::setAudioInputEnabled(c.input);
        BRSettings::setPlaybackWhileMuted(c.muted);
        BRSettings::setMixWithOthers(c.mix);
        BRSettings::setUseBluetooth(c.bluetooth);
        BRSettings::setAllowAirPlay(c.airPlay);
        BRSettings::setDefaultToSpeaker(c.speaker);
        BRSettings::setBluetoothOptions(Options(c.bluetoothOptions));
        EXPECT_EQ(BRSettings::computedSessionCategory(), c.category);
        EXPECT_EQ(BRSettings::computedSessionOptions().rawValue, c.options);
    }
}

TEST_F(BRSettingsTest, SessionSetUpRunsInOrder) {
    OSLogCapture capture;
    BRSettings::setSession(BRSettings::computedSessionCategory(), BRSettings::computedSessionOptions());
    // The trailing 1 of the category call is the mix bit, on by default, and the duration is 1024
    // / 44100. Activation comes last, once category and buffer length have been asked for.
    EXPECT_EQ(session->calls(), (std::vector<std::string>{
                                    "setCategory(AVAudioSessionCategoryAmbient, AVAudioSessionModeDefault, 1)",
                                    "setAllowHapticsAndSystemSoundsDuringRecording(false)",
                                    "setPreferredIOBufferDuration(0.023219954648526078)",
                                    "setActive(true, 0)",
                                }));
    EXPECT_TRUE(session->isActive());
    EXPECT_TRUE(capture.records().empty());

    // The raw forms take the bits; a bare category beyond the table is solo ambient.
    session->clearCalls();
    // A length other than the default proves that the duration is taken from the setting at the
    // time of the call: 256 / 44100, about 5.8 ms.
    BRSettings::setBufferLength(BRSettings::BufferLength::samples256);
    std::optional<NSError> error;
    EXPECT_TRUE(BRSettings::setSession(BRSettings::SessionCategory::unchecked(8), 0x25, &error));
    EXPECT_FALSE(error);
    // The record prints the options in decimal, so 0x25 appears as 37.
    EXPECT_EQ(session->calls().at(0), "setCategory(AVAudioSessionCategorySoloAmbient, AVAudioSessionModeDefault, 37)");
    EXPECT_EQ(session->calls().at(2), "setPreferredIOBufferDuration(" + swiftDescription(256 / 44100.0) + ")");
    EXPECT_EQ(session->categoryOptions().rawValue, 0x25u);
}

// Fails each of the four steps in turn. A failing call is itself recorded, so a refused category
// leaves one call and a refused duration three; a refused haptics step still leads on to
// activation and leaves four.
TEST_F(BRSettingsTest, SessionSetUpStopsAtTheFirstFailureExceptHaptics) {
    const std::string described = refusal.description();
    struct Case {
        std::string failing;
        std::size_t callsMade;
        bool throws;
        std::string log;
    };
    const Case cases[] = {
        {"setCategory", 1, true,
         "Cannot set AVAudioSession Category to AVAudioSessionCategoryPlayback with options: "
         "AVAudioSessionCategoryOptions(rawValue: 1) Session refused"},
        {"setAllowHapticsAndSystemSoundsDuringRecording", 4, false, "Could not allow haptics: " + described},
        {"setPreferredIOBufferDuration", 3, true,
         "Cannot set Preferred IO Buffer Duration to 0.023219954648526078 ( = 1024 samples) due to Session refused"},
        {"setActive", 4, true, "Cannot set AVAudioSession.setActive to true " + described},
    };
    for (const auto& c : cases) {
        session->reset();
        session->failCall(c.failing, refusal);
        // A capture made inside the loop sees the records of its own case only, which the count of
        // one below relies on.
        OSLogCapture capture;
        bool threw = false;
        try {
            BRSettings::setSession(BRSettings::SessionCategory::playback, Options::mixWithOthers);
        } catch (const NSError& error) {
            threw = true;
            EXPECT_EQ(error.domain(), refusal.domain());
            EXPECT_EQ(error.code(), refusal.code());
        }
        EXPECT_EQ(threw, c.throws) << c.failing;
        auto names = session->callNames();
        EXPECT_EQ(names.size(), c.callsMade) << c.failing;
        // Four calls mean that activation was reached, whether it failed itself or haptics did;
        // with fewer, the last call is the failing one.
        EXPECT_EQ(names.back(), c.callsMade == 4 ? "setActive" : c.failing);
        auto records = capture.records();
        ASSERT_EQ(records.size(), 1u) << c.failing;
        EXPECT_EQ(textOf(records[0]), c.log);
        EXPECT_EQ(records[0].category, "settings");
        EXPECT_EQ(records[0].type, OSLogType::error);
        EXPECT_TRUE(records[0].message.starts_with("BRSettings.cpp:setSession:")) << records[0].message;
        // The earlier steps stay done.
        EXPECT_EQ(session->category(), c.failing == "setCategory" ? AVAudioSessionCategorySoloAmbient
                                                                  : AVAudioSessionCategoryPlayback);
    }
}

// A platform exception raised inside a step must reach the caller as an `NSError` in the
// `BRTryErrorDomain` domain, with the exception's reason as its text.
TEST_F(BRSettingsTest, SessionSetUpTrapsPlatformExceptionsAndHandsErrorsOut) {
    session->raiseInCall("setPreferredIOBufferDuration", NSException(NSInvalidArgumentException, "no such duration"));
    OSLogCapture capture;
    try {
        BRSettings::setSession(BRSettings::SessionCategory::ambient);
        FAIL();
    } catch (const NSError& error) {
        EXPECT_EQ(error.domain(), BRTryErrorDomain);
        EXPECT_EQ(error.localizedDescription(), "no such duration");
    }
    // Category, haptics and the raising duration call were made; activation was not.
    EXPECT_EQ(session->callNames().size(), 3u);

    session->reset();
    session->failCall("setActive", refusal);
    std::optional<NSError> error;
    EXPECT_FALSE(BRSettings::setSession(BRSettings::SessionCategory::ambient, 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), refusal.code());
    // The failure is armed anew before each further attempt. A null error pointer is accepted: the
    // caller still gets false, and the error is dropped.
    session->failCall("setActive", refusal);
    EXPECT_FALSE(BRSettings::setSession(BRSettings::SessionCategory::ambient, 0, nullptr));
    session->failCall("setActive", refusal);
    // The explicit 64-bit type selects the raw-options overload without an error argument, which
    // throws instead of returning false.
    EXPECT_THROW(BRSettings::setSession(BRSettings::SessionCategory::ambient, std::uint64_t{1}), NSError);

    // With logging off the failure still throws, silently.
    BRSettings::setEnableLogging(false);
    // The failures above were logged while logging was on, so their records must go before the
    // empty check means anything.
    capture.clear();
    session->failCall("setCategory", refusal);
    EXPECT_THROW(BRSettings::setSession(BRSettings::SessionCategory::ambient), NSError);
    EXPECT_TRUE(capture.records().empty());
}

TEST_F(BRSettingsTest, CategoryManagementOffTouchesNothing) {
    BRSettings::setDisableAVAudioSessionCategoryManagement(true);
    // The category step is armed to fail, so any attempt to reach the session would show as an
    // exception or a recorded call.
    session->failCall("setCategory", refusal, true);
    OSLogCapture capture;
    EXPECT_NO_THROW(BRSettings::setSession(BRSettings::SessionCategory::playback, Options::mixWithOthers));
    std::optional<NSError> error;
    // The result is true although nothing was set up: true means no error, not that the session is
    // active.
    EXPECT_TRUE(BRSettings::setSession(BRSettings::SessionCategory::playback, 1, &error));
    EXPECT_TRUE(session->calls().empty());
    EXPECT_TRUE(capture.records().empty());
}

TEST_F(BRSettingsTest, HapticsAndIOBufferSettersTalkToTheSession) {
    OSLogCapture capture;
    BRSettings::setAllowHapticsAndSystemSoundsDuringRecording(true);
    EXPECT_TRUE(session->allowHapticsAndSystemSoundsDuringRecording());
    session->failCall("setAllowHapticsAndSystemSoundsDuringRecording", refusal);
    BRSettings::setAllowHapticsAndSystemSoundsDuringRecording(false);
    // The setting keeps the new value even though the session refused it.
    EXPECT_FALSE(BRSettings::allowHapticsAndSystemSoundsDuringRecording());

    BRSettings::setIOBufferDuration(0.01);
    EXPECT_EQ(BRSettings::ioBufferDuration(), 0.01);
    // The getter reads the session's actual duration, not the last one asked for, so a hardware
    // change shows without any setter call.
    session->setHardwareIOBufferDuration(0.005);
    EXPECT_EQ(BRSettings::ioBufferDuration(), 0.005);
    session->failCall("setPreferredIOBufferDuration", refusal);
    BRSettings::setIOBufferDuration(0.02);

    auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(textOf(records[0]), "Could not set allow haptics to falseSession refused");
    EXPECT_EQ(textOf(records[1]), "Could not set the preferred IO buffer duration to 0.02: " + refusal.description());
    // Refused calls are recorded too, hence two entries for each setter against only two log
    // records.
    EXPECT_EQ(session->callNames(), (std::vector<std::string>{
                                        "setAllowHapticsAndSystemSoundsDuringRecording",
                                        "setAllowHapticsAndSystemSoundsDuringRecording",
                                        "setPreferredIOBufferDuration",
                                        "setPreferredIOBufferDuration",
                                    }));
}

TEST_F(BRSettingsTest, HeadphonesAndBackgroundAudio) {
    auto port = [](const AVAudioSessionPort& type) {
        return std::make_shared<AVAudioSessionPortDescription>(type, type, type + "-uid");
    };
    // Every route gets a headphone input port, so a check that looked at inputs would wrongly
    // report headphones in the speaker-only cases.
    auto route = [&](std::vector<AVAudioSessionPortPtr> outputs) {
        session->setCurrentRoute(std::make_shared<const AVAudioSessionRouteDescription>(
            std::vector<AVAudioSessionPortPtr>{port(AVAudioSessionPortHeadphones)}, std::move(outputs)));
    };
    route({});
    EXPECT_FALSE(BRSettings::headPhonesPlugged());  // headphone input ports do not count
    route({port(AVAudioSessionPortBuiltInSpeaker)});
    EXPECT_FALSE(BRSettings::headPhonesPlugged());
    // The speaker comes first in the list, so the check has to look beyond the first output.
    for (const auto& type : {AVAudioSessionPortHeadphones, AVAudioSessionPortBluetoothHFP, AVAudioSessionPortBluetoothA2DP}) {
        route({port(AVAudioSessionPortBuiltInSpeaker), port(type)});
        EXPECT_TRUE(BRSettings::headPhonesPlugged()) << type;
    }

    using nlohmann::json;
    // The value must be an array made up of strings: a bare "audio" string fails, and a single
    // number beside "audio" disqualifies the whole list. A null or a top-level array gives false
    // rather than throwing.
    const std::pair<json, bool> dictionaries[] = {
        {json::parse(R"({"UIBackgroundModes": ["fetch", "audio"]})"), true},
        {json::parse(R"({"UIBackgroundModes": ["fetch"]})"), false},
        {json::parse(R"({"UIBackgroundModes": "audio"})"), false},
        {json::parse(R"({"UIBackgroundModes": ["audio", 3]})"), false},
        {json::parse(R"({"Other": ["audio"]})"), false},
        {json(), false},
        {json::parse("[\"audio\"]"), false},
    };
    for (const auto& [dictionary, expected] : dictionaries)
        EXPECT_EQ(BRSettings::infoDictionaryListsBackgroundAudio(dictionary), expected) << dictionary.dump();
}

// The answer is computed once per process, so each case runs in a fresh one.
TEST(BRSettingsBundle, BackgroundAudioFromTheMainBundle) {
    // The threadsafe style runs the test program again for each death test, whereas a plain fork
    // would inherit an answer already computed in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The bundle path has to be set before the first query, which fixes the answer. The exit code
    // carries the result back: 0 for supported, 1 for not, and 3 when no folder could be made, so
    // a set-up failure matches neither expectation.
    auto runWith = [](const char* info) {
        std::string folder = (std::filesystem::temp_directory_path() / "brindle-bundle-XXXXXX").string();
        // `mkdtemp` overwrites the X characters in place, so `folder` holds the real path
        // afterwards.
        if (!mkdtemp(folder.data())) std::exit(3);
        // The stream is a temporary, closed and flushed at the end of this statement, so the file
        // is complete before the bundle reads it.
        if (info) std::ofstream(folder + "/Info.json") << info;
        NSBundle::setMainBundlePath(folder);
        bool supported = BRSettings::appSupportsBackgroundAudio();
        // The clean-up has to come before `std::exit`, which does not return here.
        std::filesystem::remove_all(folder);
        std::exit(supported ? 0 : 1);
    };
    EXPECT_EXIT(runWith(R"({"UIBackgroundModes": ["audio"]})"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(runWith(R"({"UIBackgroundModes": ["fetch"]})"), ::testing::ExitedWithCode(1), "");
    // With no Info.json in the folder, the answer is no rather than an error.
    EXPECT_EXIT(runWith(nullptr), ::testing::ExitedWithCode(1), "");
}
