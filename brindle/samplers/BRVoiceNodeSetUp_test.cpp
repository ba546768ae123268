#include "brindle/samplers/BRVoiceNodeSetUp.hpp"

#include <gtest/gtest.h>

#include <string>

#include "brindle/samplers/synth/BRSynth.hpp"
#include "platform/foundation/OSLog.hpp"

// Values go out in the given order, so a later one may override what an earlier one set; the
// handles are found by identifier.
TEST(BRVoiceNodeSetUp, SendsValuesInOrderAndFindsTheHandles) {
    BRSynthAudioUnit unit(BRSynth::ComponentDescription());
    const char* const identifiers[] = {"masterVolume", "nothing"};
    std::shared_ptr<AUParameter> handles[2];
    const AUParameterAddress order[] = {7, 0, 3};
    const double values[] = {0.25, 0, 0, 9, 0, 0, 0, 2.5};
    BRSendVoiceNodeValues(&unit, identifiers, handles, order, values, std::source_location::current());
    ASSERT_TRUE(handles[0]);
    EXPECT_EQ(handles[0]->address(), 0u);
    EXPECT_FALSE(handles[1]);
    EXPECT_FLOAT_EQ(unit.parameterWithAddress(0), 0.25f);
    EXPECT_FLOAT_EQ(unit.parameterWithAddress(3), 9);
    EXPECT_FLOAT_EQ(unit.parameterWithAddress(7), 2.5f);
    EXPECT_FLOAT_EQ(unit.parameterWithAddress(1), 0);  // not in the order: not sent

    // Unchanged values are not sent; a handle's address goes through the tree.
    int told = 0;
    unit.parameterTree()->tokenByAddingParameterObserver([&](AUParameterAddress, AUValue) { ++told; });
    BRSendVoiceNodeProperty(&unit, handles, 0, 0.25, 0.25);
    BRSendVoiceNodeProperty(&unit, handles, 0, 0.25, 0.5);
    BRSendVoiceNodeProperty(&unit, handles, 7, 2.5, 1.0);
    EXPECT_EQ(told, 1);
    EXPECT_FLOAT_EQ(unit.parameterWithAddress(0), 0.5f);
    EXPECT_FLOAT_EQ(unit.parameterWithAddress(7), 1.0f);
}

TEST(BRVoiceNodeSetUp, AMissingTreeIsLoggedAtTheCallersPlace) {
    OSLogCapture capture;
    std::shared_ptr<AUParameter> handles[1];
    const auto here = std::source_location::current();
    BRSendVoiceNodeValues(nullptr, {}, handles, {}, {}, here);
    ASSERT_EQ(capture.messages().size(), 1u);
    const std::string place = "BRVoiceNodeSetUp_test.cpp:TestBody:" + std::to_string(here.line()) + ":";
    EXPECT_EQ(capture.messages()[0].rfind(place + "Parameter Tree Failed", 0), 0u) << capture.messages()[0];
}
