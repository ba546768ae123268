// The guitar-processor node pattern without a unit: the failure it logs, and a node that keeps
// what it is given.
#include "brindle/effects/guitar/BRGuitarProcessorNode.hpp"

#include <gtest/gtest.h>

#include "brindle/effects/guitar/BRDynaRageCompressor.hpp"
#include "brindle/effects/testing/BREffectTesting.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {

// A unit whose construction fails, standing for a platform that gives no unit.
struct BRFailingRageUnit : BRDynaRageCompressorAudioUnit {
    // The base initialiser evaluates fail(desc) before the base constructor is entered, so the
    // throw leaves no unit object behind.
    BRFailingRageUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
        : BRDynaRageCompressorAudioUnit(fail(desc), options) {}
    // The reference return type only lets the call stand as a constructor argument; nothing is
    // ever returned.
    static const AudioComponentDescription& fail(const AudioComponentDescription&) {
        throw NSError(NSOSStatusErrorDomain, -1);
    }
};

struct BRFailingRageNode : BRGuitarProcessorNode<BRFailingRageNode, BRFailingRageUnit, 1> {
    static constexpr const char* typeName = "FailingRage";
    static constexpr const char* subtype = "xfrg";
    static constexpr const char* initializerName = "init(_:ratio:)";
    // setRatio is taken from the base unit; its pointer converts implicitly to the failing unit's
    // UnitSetter.
    static constexpr std::array<UnitSetter, 1> kSetters = {&BRDynaRageCompressorAudioUnit::setRatio};

    // The node is owned by a shared_ptr before setUp runs, because setUp calls shared_from_this.
    static std::shared_ptr<BRFailingRageNode> create(double ratio) {
        auto node = std::make_shared<BRFailingRageNode>(Key{}, std::array<double, 1>{ratio});
        node->setUp(nullptr);
        return node;
    }
    BRFailingRageNode(Key, const std::array<double, 1>& values) : BRGuitarProcessorNode(values) {}
    double ratio() const { return value(0); }
    void setRatio(double v) { setValue(0, v); }
};

using BRGuitarProcessorNodeTest = BREffectTest;

TEST_F(BRGuitarProcessorNodeTest, WithoutAUnitTheNodeLogsWhereAndKeepsWhatItIsGiven) {
    // The capture has to begin before create, since setUp writes its records during creation.
    OSLogCapture capture;
    auto node = BRFailingRageNode::create(3);
    expectNoUnitRecords(capture.messages(), "BRFailingRage.cpp", "init(_:ratio:)");
    EXPECT_FALSE(node->internalAU());
    EXPECT_FALSE(node->isStarted());
    node->start();
    // With no unit, setValue skips both ways of sending and only stores, so the ratio goes from 3
    // to 7.
    node->setRatio(7);
    node->setRampDuration(2);
    EXPECT_EQ(node->ratio(), 7);
    EXPECT_EQ(node->rampDuration(), 2);
}

}  // namespace
