/*
 * Checks which input bus each connection form picks and how a node's destination list grows,
 * shrinks and is replaced. The tests connect through the operators or the named calls, then read
 * the result back with connectionPoints(), so they observe the engine's state and not something
 * the nodes remember. Order within that list matters too: earlier destinations are expected to
 * stay ahead of later ones.
 */
#include "brindle/internals/BRConnection.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRMixer.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

namespace {
class BRConnectionTest : public BRGraphTest {
protected:
    // Keeps the engine's list order, which the fan-out test relies on. The raw pointers serve only
    // for identity comparison.
    static std::vector<std::pair<const AVAudioNode*, AVAudioNodeBus>> destinations(const std::shared_ptr<BRNode>& n) {
        std::vector<std::pair<const AVAudioNode*, AVAudioNodeBus>> out;
        for (const auto& p : n->connectionPoints()) out.emplace_back(p->node().get(), p->bus());
        return out;
    }
    static std::shared_ptr<BRNode> effect() { return std::make_shared<BRNode>(std::make_shared<AVAudioNode>(), true); }
    // Returns the bus of the first point on the target. Without one it records a failure and
    // returns 999, which matches none of the buses expected here.
    static AVAudioNodeBus busInto(const std::shared_ptr<BRNode>& source, const std::shared_ptr<BRNode>& target) {
        for (const auto& p : source->connectionPoints()) {
            if (p->node() == target->avAudioUnitOrNode()) return p->bus();
        }
        ADD_FAILURE() << "not connected";
        return 999;
    }
};
}  // namespace

TEST_F(BRConnectionTest, BusesChosenForEachForm) {
    auto mixer = BRMixer::create();
    auto a = source(), b = source(), c = source(), d = source();
    // The bus is read at the moment of each connection, so a taking bus 0 moves b to bus 1.
    a >> mixer;
    b >> mixer;
    EXPECT_EQ(busInto(a, mixer), 0u);
    EXPECT_EQ(busInto(b, mixer), 1u);

    // Sources on the left each ask afresh: distinct buses.
    auto mixer2 = BRMixer::create();
    std::vector<std::shared_ptr<BRNode>>{c, d} >> mixer2;
    EXPECT_NE(busInto(c, mixer2), busInto(d, mixer2));

    // Targets on the right are asked before anything connects: the same bus twice.
    auto mixer3 = BRMixer::create();
    auto s = source();
    auto result = s >> std::vector<std::shared_ptr<BRMixer>>{mixer3, mixer3};
    // The operator hands back the target list as given, duplicates included, so this size says
    // nothing about how many points the engine holds.
    EXPECT_EQ(result.size(), 2u);
    for (const auto& p : s->connectionPoints()) EXPECT_EQ(p->bus(), 0u);

    // Effects (not mixers) take bus 0 for every source; an input bus holds one source, so the
    // second replaces the first.
    auto fx = effect();
    auto e1 = source(), e2 = source();
    e1 >> fx;
    EXPECT_EQ(busInto(e1, fx), 0u);
    e2 >> fx;
    EXPECT_EQ(busInto(e2, fx), 0u);
    // e1 loses its destination without a call on e1, because its list is read from the engine.
    EXPECT_TRUE(e1->connectionPoints().empty());

    // An explicit input bus, also on a mixer, and the chain returns the connection's node.
    auto mixer4 = BRMixer::create();
    auto x = source();
    auto target = x >> mixer4->input(3);
    EXPECT_EQ(target.get(), mixer4.get());
    EXPECT_EQ(busInto(x, mixer4), 3u);
}

TEST_F(BRConnectionTest, FanOutKeepsEarlierDestinationsAndDisconnectRemovesOneTarget) {
    auto s = source();
    auto fx1 = effect(), fx2 = effect();
    auto mixer = BRMixer::create();
    s->connect(fx1);
    s->connect(fx2);
    auto list = destinations(s);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, fx1->avAudioUnitOrNode().get());
    EXPECT_EQ(list[1].first, fx2->avAudioUnitOrNode().get());

    s->connect(mixer);
    // The list was fx1, fx2, mixer; removing fx1 must leave the other two in their order.
    s->disconnectOutput(fx1);
    list = destinations(s);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, fx2->avAudioUnitOrNode().get());
    EXPECT_EQ(list[1].first, mixer->avAudioUnitOrNode().get());

    // Chains read left to right.
    auto a = source();
    auto f = effect();
    auto m = BRMixer::create();
    // The first operator returns f, which becomes the source of the second, so a never connects to
    // m directly.
    a >> f >> m;
    EXPECT_EQ(destinations(a).at(0).first, f->avAudioUnitOrNode().get());
    EXPECT_EQ(destinations(f).at(0).first, m->avAudioUnitOrNode().get());
}

TEST_F(BRConnectionTest, UnattachedSourcesStartEmptyAndAreAttachedByTheirFirstConnection) {
    auto loose = std::make_shared<BRNode>(std::make_shared<BRConstantSource>(), false);
    EXPECT_TRUE(loose->connectionPoints().empty());
    EXPECT_FALSE(loose->avAudioNode()->engine());
    auto fx = effect();
    loose >> fx;
    EXPECT_EQ(loose->avAudioNode()->engine(), BRManager::engine());
    EXPECT_EQ(destinations(loose).size(), 1u);

    // setOutput replaces the destination list without reading it.
    auto fx2 = effect();
    loose->setOutput(fx2);
    ASSERT_EQ(destinations(loose).size(), 1u);
    EXPECT_EQ(destinations(loose)[0].first, fx2->avAudioUnitOrNode().get());
    // An empty point list is a complete destination set too, so it removes the last destination.
    loose->setOutput(BRConnectionPoints{}, BRSettings::audioFormat());
    EXPECT_TRUE(destinations(loose).empty());
}

TEST_F(BRConnectionTest, PlatformNodeAsInputHasAllDefaults) {
    auto engine = BRManager::engine();
    auto platformMixer = std::make_shared<AVAudioMixerNode>();
    auto asInput = BRInput::of(platformMixer);
    EXPECT_EQ(asInput->inputNode(), platformMixer);
    EXPECT_EQ(asInput->nextInput().bus, 0);
    auto a = source();
    a >> asInput;
    EXPECT_EQ(asInput->nextInput().bus, 1);
    // A node that is not a mixer reports bus 0.
    EXPECT_EQ(BRInput::of(std::make_shared<AVAudioNode>())->nextInput().bus, 0);
}
