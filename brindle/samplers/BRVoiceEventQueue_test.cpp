/*
 * Checks what becomes of events posted to a full queue, and how often that is logged. Both tests
 * fill a queue with no one draining it, post a few more events and then drain on the same thread,
 * so the results don't depend on timing. Applied events are compared as short strings.
 */
#include "brindle/samplers/BRVoiceEventQueue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/OSLog.hpp"

namespace {

// An immediate stop reads "cut" and a plain one "stop", so the expected lists show which of the
// two was kept.
std::string describe(const BRVoiceEvent& e) {
    switch (e.kind) {
        case BRVoiceEvent::play: return "play " + std::to_string(e.note);
        case BRVoiceEvent::stop: return (e.flag ? "cut " : "stop ") + std::to_string(e.note);
        case BRVoiceEvent::pedal: return e.flag ? "pedal down" : "pedal up";
        case BRVoiceEvent::mute: return "mute";
        case BRVoiceEvent::unmute: return "unmute";
    }
    return "?";
}

std::vector<std::string> drain(BRVoiceEventQueue& q) {
    std::vector<std::string> seen;
    q.drain([&](const BRVoiceEvent& e) { seen.push_back(describe(e)); });
    return seen;
}

// Posts exactly as many events as fit, all note 1, so the next post is the first to overflow.
void fill(BRVoiceEventQueue& q) {
    for (std::size_t i = 0; i < BRVoiceEventQueue::capacity; ++i) q.post({BRVoiceEvent::play, false, 1, 100});
}

}  // namespace

// What overflows is kept by what it means, and applied after the queue: the pedal's last
// position, the keys let go (cut wins over a release), then muting.
TEST(BRVoiceEventQueue, WhatOverflowsIsKeptAndAppliedAfterTheQueue) {
    // Stops come back in note order, whatever order they were posted in: 127, 3, 64 returns as 3,
    // 64, 127. Note 200 is outside the 128 kept notes, so it leaves nothing to apply.
    struct Case {
        const char* name;
        std::vector<BRVoiceEvent> overflow;
        std::vector<std::string> applied;
    } cases[] = {
        {"note-offs", {{BRVoiceEvent::stop, false, 127}, {BRVoiceEvent::stop, false, 3}, {BRVoiceEvent::stop, true, 64},
                       {BRVoiceEvent::stop, false, 64}},
         {"stop 3", "cut 64", "stop 127"}},
        {"note-ons are lost", {{BRVoiceEvent::play, false, 5, 90}, {BRVoiceEvent::stop, false, 200}}, {}},
        {"pedal, last wins", {{BRVoiceEvent::pedal, true}, {BRVoiceEvent::stop, false, 9}, {BRVoiceEvent::pedal, false}},
         {"pedal up", "stop 9"}},
        {"mute then unmute", {{BRVoiceEvent::mute}, {BRVoiceEvent::unmute}}, {"mute", "unmute"}},
        {"unmute then mute", {{BRVoiceEvent::unmute}, {BRVoiceEvent::mute}}, {"mute"}},
        {"unmute alone", {{BRVoiceEvent::unmute}}, {"unmute"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BRVoiceEventQueue q;
        fill(q);
        for (const BRVoiceEvent& e : c.overflow) q.post(e);
        // The count covers each event that found the queue full, including those kept and applied
        // later.
        EXPECT_EQ(q.overflowCount(), c.overflow.size());
        std::vector<std::string> seen = drain(q);
        // Must hold before the tail is taken below, or the iterator could pass the end.
        ASSERT_EQ(seen.size(), BRVoiceEventQueue::capacity + c.applied.size());
        EXPECT_EQ(seen.front(), "play 1");
        EXPECT_EQ(std::vector<std::string>(seen.begin() + BRVoiceEventQueue::capacity, seen.end()), c.applied);
        EXPECT_TRUE(drain(q).empty());  // applied once
    }
}

TEST(BRVoiceEventQueue, EachSpellOfOverflowIsLoggedOnce) {
    OSLogCapture capture;
    BRVoiceEventQueue q;
    fill(q);
    // The message is written at the first of the three, so it reports a count of 1.
    for (int i = 0; i < 3; ++i) q.post({BRVoiceEvent::stop, false, 60});
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("overflowed events: 1"), std::string::npos) << capture.messages()[0];
    // Draining applies the fallback state, which ends the spell and lets the next overflow log
    // again.
    drain(q);
    fill(q);
    q.post({BRVoiceEvent::play, false, 60, 1});
    EXPECT_EQ(capture.messages().size(), 2u);
    // Draining doesn't reset the count: 3 from the first spell and 1 from the second.
    EXPECT_EQ(q.overflowCount(), 4u);
}
