/*
 * Checks how devices are built from ports and data sources, how the current devices are derived
 * from the session, and how choosing an input acts on it. Each test prepares the shared session
 * with inputs, a route or a forced failure, then goes through BRManager and compares the devices
 * or the session's recorded calls. Because that session is shared by the whole process, it is
 * reset around each test.
 */
#include "brindle/internals/BRDevice.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRError.hpp"
#include "brindle/internals/BRManager.hpp"

namespace {

class BRDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { session->reset(); }
    void TearDown() override { session->reset(); }

    static AVAudioSessionDataSourcePtr source(std::uint64_t id, const std::string& name) {
        return std::make_shared<AVAudioSessionDataSourceDescription>(id, name);
    }

    std::shared_ptr<AVAudioSession> session = AVAudioSession::sharedInstance();
    // "Front" is part of "Front Wide": only a whole comparison tells them apart.
    AVAudioSessionDataSourcePtr front = source(1, "Front"), frontWide = source(2, "Front Wide"), back = source(3, "Back");
    // The last argument selects back, so a device made from this port carries that source's name.
    AVAudioSessionPortPtr mic = std::make_shared<AVAudioSessionPortDescription>(
        AVAudioSessionPortBuiltInMic, "iPhone Microphone", "Built-In Microphone",
        std::vector<AVAudioSessionDataSourcePtr>{front, frontWide, back}, back);
    AVAudioSessionPortPtr headset = std::make_shared<AVAudioSessionPortDescription>(
        AVAudioSessionPortHeadphones, "Headset", "HS-1");
    AVAudioSessionPortPtr speaker = std::make_shared<AVAudioSessionPortDescription>(
        AVAudioSessionPortBuiltInSpeaker, "Speaker", "Speaker-UID");
};

TEST_F(BRDeviceTest, DevicesFromPortsAndDataSources) {
    BRDevice plain("Mic", "UID-1");
    EXPECT_EQ(plain, BRDevice("Mic", "UID-1", ""));
    BRDevice withSource("Mic", "UID-1", "Back");
    EXPECT_EQ(withSource.deviceID(), "UID-1 Back");
    EXPECT_FALSE(plain == withSource);
    EXPECT_EQ(withSource.description(), "<Device: Mic (UID-1 Back)>");
    // This constructor leaves the channel counts unset.
    EXPECT_FALSE(withSource.nInputChannels());

    EXPECT_EQ(BRDevice(*mic).deviceID(), "Built-In Microphone Back");  // the selected source
    EXPECT_EQ(BRDevice(*headset).deviceID(), "HS-1");

    // No list at all must come through as no value, not as an empty list.
    session->setAvailableInputs(std::nullopt);
    EXPECT_FALSE(BRManager::inputDevices());
    session->setAvailableInputs(std::vector<AVAudioSessionPortPtr>{mic, headset});
    auto inputs = BRManager::inputDevices();
    ASSERT_TRUE(inputs);
    // The microphone contributes one device per data source and none for the port itself; the
    // headset has no sources and contributes itself, giving 3 + 1.
    ASSERT_EQ(inputs->size(), 4u);
    EXPECT_EQ((*inputs)[0]->deviceID(), "Built-In Microphone Front");
    EXPECT_EQ((*inputs)[1]->deviceID(), "Built-In Microphone Front Wide");
    EXPECT_EQ((*inputs)[2]->name(), "iPhone Microphone");
    EXPECT_EQ(*(*inputs)[3], BRDevice("Headset", "HS-1"));
}

TEST_F(BRDeviceTest, CurrentDevicesFollowTheRoute) {
    // After the reset there is no route, and none of the three queries may invent a device.
    EXPECT_FALSE(BRManager::outputDevices());
    EXPECT_FALSE(BRManager::outputDevice());
    EXPECT_FALSE(BRManager::inputDevice());
    session->setCurrentRoute(std::make_shared<const AVAudioSessionRouteDescription>(
        std::vector<AVAudioSessionPortPtr>{headset}, std::vector<AVAudioSessionPortPtr>{speaker}));
    ASSERT_TRUE(BRManager::outputDevices());
    EXPECT_EQ(*BRManager::outputDevices()->front(), BRDevice("Speaker", "Speaker-UID"));
    EXPECT_EQ(*BRManager::outputDevice(), BRDevice("Speaker", "Speaker-UID"));
    EXPECT_EQ(*BRManager::inputDevice(), BRDevice("Headset", "HS-1"));
    // A preferred input wins over the route's headset, and its identifier includes the selected
    // source.
    session->setPreferredInput(mic);
    EXPECT_EQ(BRManager::inputDevice()->deviceID(), "Built-In Microphone Back");
    BRManager::setOutputDevice(BRDevice("Speaker", "Speaker-UID"));  // nothing to choose
}

TEST_F(BRDeviceTest, SelectingAnInputMatchesItsDataSourceExactly) {
    session->setAvailableInputs(std::vector<AVAudioSessionPortPtr>{mic, headset});
    // A null selected means that only the port is expected to be chosen.
    struct Case {
        BRDevice device;
        AVAudioSessionPortPtr port;
        AVAudioSessionDataSourcePtr selected;
    };
    // Front and Front Wide check both sides of the shared prefix. Gone names a source the
    // microphone lacks, so the port is still chosen but no source is.
    const Case cases[] = {
        {BRDevice("iPhone Microphone", "Built-In Microphone", "Front"), mic, front},
        {BRDevice("iPhone Microphone", "Built-In Microphone", "Front Wide"), mic, frontWide},
        {BRDevice("iPhone Microphone", "Built-In Microphone", "Gone"), mic, nullptr},  // port only
        {BRDevice("Headset", "HS-1"), headset, nullptr},
    };
    for (const auto& c : cases) {
        session->setInputDataSource(back);
        // Cleared after setInputDataSource, so that the preparation is not counted among the calls
        // below.
        session->clearCalls();
        BRManager::setInputDevice(c.device);
        EXPECT_EQ(session->preferredInput(), c.port) << c.device.description();
        // One call sets the preferred input, and a second is expected only when a data source
        // matches.
        EXPECT_EQ(session->callNames().size(), c.selected ? 2u : 1u) << c.device.description();
        if (c.selected) {
            EXPECT_EQ(mic->selectedDataSource(), c.selected) << c.device.description();
        }
    }

    try {
        // No available input has this name, so the choice must fail with the framework's own
        // error.
        BRManager::setInputDevice(BRDevice("Nowhere", "X"));
        FAIL() << "no error";
    } catch (const NSError& e) {
        EXPECT_EQ(brError(e), BRError::DeviceNotFound);
    }
    // Here the port is found but the session refuses it, and that error must reach the caller.
    session->failCall("setPreferredInput", NSError("session", 9));
    EXPECT_THROW(BRManager::setInputDevice(BRDevice("Headset", "HS-1")), NSError);
}

}  // namespace
