/*
 * Checks when nodes join and leave the engine, how note numbers become frequencies, and what the
 * base note calls log. TwoNodeVoice is the probe for the polyphonic cases: it owns a second
 * platform node that only its own detach() removes, and it records the frequencies its play()
 * receives. The tuning table is shared by all polyphonic nodes, so the test that replaces it puts
 * a fresh one back.
 */
#include "brindle/internals/BRNode.hpp"

#include <gtest/gtest.h>

#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
using BRNodeTest = BRGraphTest;

// Owns a second platform node that its own detach() must take out as well.
class TwoNodeVoice : public BRPolyphonicNode {
public:
    explicit TwoNodeVoice(std::vector<double>* heard) : BRPolyphonicNode(std::make_shared<AVAudioNode>(), true),
                                                       extra(std::make_shared<AVAudioNode>()), heard_(heard) {
        // The base constructor attaches only the node it was given, so the second one is attached
        // here.
        BRManager::engine()->attach(extra);
    }
    using BRPolyphonicNode::play;
    void play(std::uint8_t, std::uint8_t, double frequency, std::uint8_t) override { heard_->push_back(frequency); }
    void detach() override {
        BRPolyphonicNode::detach();
        // The engine check lets detach() run again after the node has already left.
        if (extra->engine()) BRManager::engine()->detach(extra);
    }
    std::shared_ptr<AVAudioNode> extra;

private:
    std::vector<double>* heard_;
};
}  // namespace

TEST_F(BRNodeTest, ConstructionAttachesOnlyWhenAskedAndDetachIsIdempotent) {
    BRNode placeholder;
    EXPECT_FALSE(placeholder.avAudioUnit());
    EXPECT_EQ(placeholder.avAudioUnitOrNode(), placeholder.avAudioNode());
    EXPECT_EQ(placeholder.outputNode(), placeholder.avAudioNode());
    EXPECT_FALSE(placeholder.avAudioNode()->engine());
    placeholder.detach();

    auto attached = std::make_shared<BRNode>(std::make_shared<AVAudioNode>(), true);
    EXPECT_EQ(attached->avAudioNode()->engine(), BRManager::engine());
    // disconnect() alone takes the node off the engine; the detach() after it then has nothing
    // left to do.
    attached->disconnect();
    EXPECT_FALSE(attached->avAudioNode()->engine());
    attached->detach();
    EXPECT_FALSE(attached->avAudioNode()->engine());

    // A plain node's destruction leaves its platform node attached.
    auto platformNode = std::make_shared<AVAudioNode>();
    { BRNode kept(platformNode, true); }
    EXPECT_EQ(platformNode->engine(), BRManager::engine());
}

TEST_F(BRNodeTest, PolyphonicNodeDetachesThroughItsOwnDetachWhenDestroyedAndUsesTheSharedTuning) {
    std::vector<double> heard;
    // A base destructor cannot reach an override in a derived class, so the voice comes from
    // make(), and `extra` having no engine after reset() shows that the override ran.
    auto voice = BRPolyphonicNode::make<TwoNodeVoice>(&heard);
    // Both platform nodes are held here so they can be examined once the voice is gone.
    auto main = voice->avAudioNode();
    auto extra = voice->extra;
    EXPECT_FALSE(voice->midiInstrument());

    voice->play(69, 100, std::uint8_t{0}, 5.0);
    voice->play(200, 100, std::uint8_t{0}, 0.0);  // past the table: ignored
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0], 440.0, 1e-9);

    auto table = std::make_shared<BRTuningTable>();
    table->setFrequency(432.0, 69);
    BRPolyphonicNode::setTuningTable(table);
    voice->play(69, 100, std::uint8_t{0}, 0.0);
    EXPECT_EQ(heard.back(), 432.0);
    // A default table also ends the 432 Hz tuning for later tests.
    BRPolyphonicNode::setTuningTable(std::make_shared<BRTuningTable>());
    EXPECT_NEAR(BRPolyphonicNode::tuningTable()->frequency(60), 261.6255653006, 1e-9);

    voice.reset();
    EXPECT_FALSE(main->engine());
    EXPECT_FALSE(extra->engine());
}

TEST_F(BRNodeTest, BaseNoteCallsOnlyLog) {
    OSLogCapture capture;
    auto node = BRPolyphonicNode::make<BRPolyphonicNode>();
    node->play(60, 90, 261.5, 2);
    node->stop(60);
    auto lines = capture.messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Playing note: 60, velocity: 90, frequency: 261.5, channel: 2, override in subclass"),
              std::string::npos);
    EXPECT_NE(lines[1].find("Stopping note 60, override in subclass"), std::string::npos);
}
