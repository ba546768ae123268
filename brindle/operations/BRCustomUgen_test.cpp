/*
 * Checks which state a duplicate has in common with its source, by running one closure on a
 * counter held by value and an integer held by shared_ptr, and then what an unbound stack does.
 */
#include "brindle/operations/BRCustomUgen.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BRCustomUgenTest, ADuplicateSharesAllButItsStackAndCopiesItsUserData) {
    auto shared = std::make_shared<int>(7);
    int calls = 0;
    auto ugen = BRCustomUgen::create("w", "ff", std::make_pair(shared, 1), [&calls](BRCustomUgen&, BRSporthStack& s, std::any& data) {
        ++calls;
        auto& [ref, n] = std::any_cast<std::pair<std::shared_ptr<int>, int>&>(data);
        s.pushFloat(static_cast<float>(*ref + n++));
    });
    auto copy = ugen->duplicate();
    EXPECT_EQ(copy->name(), "w");
    EXPECT_EQ(copy->argTypes(), "ff");
    EXPECT_NE(copy->stack(), ugen->stack());
    EXPECT_NE(copy->stack(), ugen->duplicate()->stack());

    sporth_stack stack;
    copy->stack()->setStack(&stack);
    copy->callComputeFunction();
    copy->callComputeFunction();
    EXPECT_EQ(calls, 2) << "the same closure";
    // The counter starts at 1, so the two runs push 7 + 1 = 8 and 7 + 2 = 9; the last one pushed
    // is popped first.
    EXPECT_EQ(sporth_stack_pop_float(&stack), 9.0f);
    EXPECT_EQ(sporth_stack_pop_float(&stack), 8.0f);
    // The copy's own counter moved; the original's did not, and the reference stays shared.
    EXPECT_EQ((std::any_cast<std::pair<std::shared_ptr<int>, int>&>(ugen->userData()).second), 1);
    *shared = 100;
    // The copy's counter is now 3, giving 100 + 3.
    copy->callComputeFunction();
    EXPECT_EQ(sporth_stack_pop_float(&stack), 103.0f);

    // Unbound, the stack answers 0 and drops what is pushed.
    BRSporthStack unbound;
    unbound.pushFloat(1);
    EXPECT_EQ(unbound.popFloat(), 0.0f);
    EXPECT_STREQ(unbound.popString(), "");
}

}  // namespace
