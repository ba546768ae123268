/*
 * Checks the tree through its public calls: lookup by address and key, the nearest-hook rule, and
 * which observers hear a change. The tests share one small parameter factory and build a fresh
 * tree each.
 */
#include "platform/audiotoolbox/AUParameterTree.hpp"

#include <gtest/gtest.h>

namespace {
std::shared_ptr<AUParameter> param(const std::string& id, AUParameterAddress address) {
    // The range 0 to 10 includes 0, so each parameter starts at 0.
    return AUParameterTree::createParameter(id, id, address, 0, 10, AudioUnitParameterUnit::Generic, std::nullopt,
                                            kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
                                                kAudioUnitParameterFlag_CanRamp);
}
}  // namespace

TEST(AUParameterTree, LooksUpByAddressAndKey) {
    auto a = param("a", 0), b = param("b", 1);
    auto group = AUParameterTree::createGroup("env", "Envelope", {b});
    auto tree = AUParameterTree::createTree({a, group});
    EXPECT_EQ(tree->parameterWithAddress(1), b);
    EXPECT_EQ(tree->parameterWithAddress(7), nullptr);
    EXPECT_EQ(tree->valueForKey("a"), a);
    EXPECT_EQ(tree->valueForKey("env"), group);
    EXPECT_EQ(tree->valueForKey("env.b"), b);
    EXPECT_EQ(tree->valueForKey("nothing"), nullptr);
    EXPECT_EQ(b->keyPath(), "env.b");
    EXPECT_EQ(tree->allParameters(), (std::vector<std::shared_ptr<AUParameter>>{a, b}));
    // Bits 31, 30 and 25: 0x80000000 + 0x40000000 + 0x02000000.
    EXPECT_EQ(a->flags(), 0xC2000000u);
}

TEST(AUParameterTree, ImplementorHooksServeTheParametersBelow) {
    auto a = param("a", 0), b = param("b", 1);
    auto tree = AUParameterTree::createTree({a, AUParameterTree::createGroup("g", "G", {b})});
    float kernel[2] = {0, 0};
    tree->setImplementorValueObserver([&](AUParameter* p, AUValue v) { kernel[p->address()] = v; });
    // The doubling tells the provider's answer apart from the stored value: after setValue(3) the
    // parameter stores 3 and the observer writes 3 to kernel[1], but value() gives 6.
    tree->setImplementorValueProvider([&](AUParameter* p) { return kernel[p->address()] * 2; });
    b->setValue(3);
    EXPECT_EQ(kernel[1], 3);
    EXPECT_EQ(b->value(), 6);  // the provider answers

    // A hook nearer the parameter wins.
    int own = 0;
    a->setImplementorValueObserver([&](AUParameter*, AUValue) { ++own; });
    a->setValue(1);
    EXPECT_EQ(own, 1);
    // The tree's observer was not called for a, so its slot keeps 0 although a itself stores 1.
    EXPECT_EQ(kernel[0], 0);

    // The provider still comes from the tree, as each kind of hook is looked up separately: 0 * 2
    // prints as "0.000".
    EXPECT_EQ(a->stringFromValue(nullptr), "0.000");  // no string hook: the provider's value, "%.3f"
    AUValue half = 0.5f;
    tree->setImplementorStringFromValueCallback([](AUParameter*, const AUValue* v) { return std::to_string(int(*v * 10)); });
    EXPECT_EQ(b->stringFromValue(&half), "5");
    // With neither a parsing hook nor value strings, the text is read as a number.
    EXPECT_EQ(b->valueFromString("7.5"), 7.5f);
}

TEST(AUParameterTree, ObserversHearChangesButNotTheirOwn) {
    auto a = param("a", 0), b = param("b", 1);
    auto tree = AUParameterTree::createTree({a, b});
    std::vector<std::pair<AUParameterAddress, AUValue>> treeHeard, aHeard;
    auto treeToken = tree->tokenByAddingParameterObserver([&](AUParameterAddress ad, AUValue v) { treeHeard.push_back({ad, v}); });
    auto aToken = a->tokenByAddingParameterObserver([&](AUParameterAddress ad, AUValue v) { aHeard.push_back({ad, v}); });
    a->setValue(1);
    b->setValue(2, treeToken);  // the tree observer made this change itself
    a->setValue(3, aToken);
    // The tree misses b's 2, which carried its own token, but hears a's 3, which carried a's.
    EXPECT_EQ(treeHeard, (std::vector<std::pair<AUParameterAddress, AUValue>>{{0, 1}, {0, 3}}));
    EXPECT_EQ(aHeard, (std::vector<std::pair<AUParameterAddress, AUValue>>{{0, 1}}));
    tree->removeParameterObserver(treeToken);
    a->setValue(4);
    // The change to 4 came after the removal, so the count stays at two.
    EXPECT_EQ(treeHeard.size(), 2u);
    EXPECT_EQ(a->value(), 4);
}
