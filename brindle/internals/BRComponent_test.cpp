/*
 * Covers component descriptions, registration and instantiation, together with the helpers for
 * unit properties, listeners and parameters. Registration is process-wide, so tests that need the
 * probe unit register it themselves before creating it. Failures are checked both as errors and
 * through the captured log.
 */
#include "brindle/internals/BRComponent.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/AudioUnitPropertyListener.hpp"
#include "brindle/internals/BRManager.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {

TEST(BRComponentTest, DescriptionBuilders) {
    // The codes are written out as numbers so that the packing is checked too: each character
    // fills one byte, the first the highest, so "rmsq" becomes 72 6D 73 71.
    const auto e = BRComponentDescription::effect("rmsq");
    EXPECT_EQ(e.componentType, 0x61756678u);
    EXPECT_EQ(e.componentSubType, 0x726D7371u);
    EXPECT_EQ(e.componentManufacturer, fourCC("Brnd"));
    EXPECT_EQ(e.componentFlags, 2u);
    EXPECT_EQ(e.componentFlagsMask, 0u);
    EXPECT_EQ(BRComponentDescription::effect(0x12345678u).componentSubType, 0x12345678u);
    EXPECT_EQ(BRComponentDescription::generator("osc1").componentType, 0x6175676Eu);
    EXPECT_EQ(BRComponentDescription::instrument("smpl").componentType, 0x61756D75u);
    EXPECT_EQ(BRComponentDescription::mixer("blnc").componentType, 0x61756D78u);
    const auto a = BRComponentDescription::appleEffect(fourCC("dely"));
    EXPECT_EQ(a.componentManufacturer, 0x6170706Cu);
    EXPECT_EQ(a.componentFlags, 0u);
}

// Carries just the three names that registration asks of a node type, with the plain platform unit
// as its class.
struct BRBoosterProbe {
    using BRAudioUnitType = AUAudioUnit;
    static constexpr const char* typeName = "BRBooster";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::effect("bst0"); }
};

TEST(BRComponentTest, RegistersAsLocalTypeName) {
    BRComponent<BRBoosterProbe>::registerComponent();
    // The description alone leads back to the registered class; the name and version show that
    // this registration was found.
    auto unit = AUAudioUnit::instantiate(BRBoosterProbe::ComponentDescription());
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->componentName(), "Local BRBooster");
    EXPECT_EQ(unit->componentVersion(), 0xFFFFFFFFu);
}

TEST(BRComponentTest, PropertiesListenersAndStatuses) {
    EXPECT_NO_THROW(check(0));
    try {
        check(-10879);
        // Reached when the status did not throw, which fails the test.
        FAIL();
    } catch (const NSError& e) {
        EXPECT_EQ(e.code(), -10879);
        EXPECT_EQ(e.domain(), NSOSStatusErrorDomain);
    }

    auto unit = std::make_shared<AUAudioUnit>(AudioComponentDescription{});
    AudioUnit handle = unit->audioUnit();
    setValue<UInt32>(handle, 1024, kAudioUnitProperty_MaximumFramesPerSlice);
    EXPECT_EQ(getValue<UInt32>(handle, kAudioUnitProperty_MaximumFramesPerSlice), 1024u);
    // Reading a property the unit does not know throws instead of returning a default value.
    EXPECT_THROW(getValue<UInt32>(handle, 0xDEAD), NSError);

    // Lives outside the block below so that it can be checked after the listener is gone.
    std::vector<AudioUnitPropertyID> heard;
    {
        AudioUnitPropertyListener listener([&](AudioUnit u, AudioUnitPropertyID id) {
            EXPECT_EQ(u, handle);
            heard.push_back(id);
        });
        addListener(handle, listener, kAudioUnitProperty_BypassEffect);
        // This change falls between adding and removing the listener and must be heard. The second
        // one comes after removal and must not be, which leaves a single entry.
        unit->setShouldBypassEffect(true);
        removeListener(handle, listener, kAudioUnitProperty_BypassEffect);
        unit->setShouldBypassEffect(false);

        OSLogCapture capture;
        // Adding to a null unit logs and throws, while removing from one just logs. That makes two
        // messages, in this order.
        EXPECT_THROW(addListener(nullptr, listener, kAudioUnitProperty_BypassEffect), NSError);
        EXPECT_NO_THROW(removeListener(nullptr, listener, kAudioUnitProperty_BypassEffect));
        ASSERT_EQ(capture.messages().size(), 2u);
        EXPECT_NE(capture.messages()[0].find("Error Adding Property Listener"), std::string::npos);
        EXPECT_NE(capture.messages()[1].find("Error Removing Property Listener"), std::string::npos);
    }
    EXPECT_EQ(heard, std::vector<AudioUnitPropertyID>{kAudioUnitProperty_BypassEffect});
}

TEST(BRComponentTest, ParameterBuildersAndKeyLookup) {
    auto p = AUParameterTreeExt::createParameter("gain", "Gain", 4, ClosedRange<double>{0.0, 4.0},
                                                 AudioUnitParameterUnit::LinearGain, AudioUnitParameterOptionsDefault);
    EXPECT_EQ(p->maxValue(), 4.0f);
    EXPECT_EQ(p->flags(), 0xC2000000u);
    auto group = AUParameterTree::createGroup("env", "Envelope", {});
    auto tree = AUParameterTreeExt::treeWithChildren({p, group});
    EXPECT_EQ(AUParameterTreeExt::parameterForKey(*tree, "gain"), p);
    // The group is in the tree under this key, but the lookup answers with parameters, so a group
    // gives null just like an unknown key.
    EXPECT_EQ(AUParameterTreeExt::parameterForKey(*tree, "env"), nullptr);
    EXPECT_EQ(AUParameterTreeExt::parameterForKey(*tree, "none"), nullptr);
}

TEST(BRComponentTest, InstantiationAttachesTheUnitOrHandsOutTheError) {
    BRComponent<BRBoosterProbe>::registerComponent();
    std::shared_ptr<AVAudioUnit> made;
    int calls = 0;
    // The lambda writes to locals by reference and the count is checked right after the call, so
    // the test depends on the callback running before BRInstantiate returns.
    BRInstantiate(BRBoosterProbe::ComponentDescription(), [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError> e) {
        ++calls;
        made = unit;
        EXPECT_FALSE(e);
    });
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->engine(), BRManager::engine());
    // The engine is shared by the whole process, so the unit is taken out again for the tests that
    // follow.
    BRManager::engine()->detach(made);

    OSLogCapture capture;
    std::optional<NSError> error;
    // No unit is registered under this subtype, which leads to the failure path. The counter
    // carries on from the first call, hence 2.
    BRInstantiate(BRComponentDescription::effect("none"), [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError> e) {
        ++calls;
        EXPECT_FALSE(unit);
        error = e;
    });
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("Error instantiating audio unit:"), std::string::npos);
}

}  // namespace
