/*
 * Checks the foundation's reporting types: the texts and typed user info of NSError, the name and
 * reason of NSException, delivery by NSNotificationCenter, and log capture. Each notification test
 * uses its own local center, so registrations do not leak between tests.
 */
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSException.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/OSLog.hpp"

#include <gtest/gtest.h>

TEST(NSError, DescriptionsFromUserInfoOrGeneric) {
    NSError plain(NSURLErrorDomain, -3000);
    EXPECT_EQ(plain.localizedDescription(), "The operation couldn\u2019t be completed. (NSURLErrorDomain error -3000.)");
    EXPECT_FALSE(plain.localizedFailureReason());

    // The texts are wrapped in std::string because a bare literal would be stored in the std::any
    // as const char* and not be found.
    NSError rich("d", 7, {{NSLocalizedDescriptionKey, std::string("bad")},
                          {NSLocalizedFailureReasonErrorKey, std::string("why")},
                          {"exception", NSException("N", "R")}});
    EXPECT_EQ(rich.localizedDescription(), "bad");
    EXPECT_EQ(*rich.localizedFailureReason(), "why");
    ASSERT_NE(rich.userInfoValue<NSException>("exception"), nullptr);
    EXPECT_EQ(rich.userInfoValue<NSException>("exception")->name(), "N");
    // The lookup needs the exact stored type; asking for another gives null, not an exception.
    EXPECT_EQ(rich.userInfoValue<int>("exception"), nullptr);
    EXPECT_NE(std::string(rich.what()).find("Code=7 \"bad\""), std::string::npos);
}

TEST(NSException, RaiseCarriesNameAndReason) {
    try {
        NSException::raise(NSInvalidArgumentException, "nope");
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInvalidArgumentException);
        EXPECT_EQ(e.reason().value(), "nope");
        EXPECT_EQ(e.description(), "nope");
    }
    // Without a reason the name serves as the description.
    EXPECT_EQ(NSException("Only").description(), "Only");
}

TEST(NSNotificationCenter, FiltersByNameAndSenderAndStopsAfterRemoval) {
    NSNotificationCenter center;
    int senderA = 0, senderB = 0;
    std::vector<std::string> heard;
    auto any = center.addObserver("n", nullptr, [&](const NSNotification& n) { heard.push_back("any:" + n.name); });
    auto onlyA = center.addObserver("n", &senderA, [&](const NSNotification&) { heard.push_back("A"); });
    auto all = center.addObserver(std::nullopt, nullptr, [&](const NSNotification& n) { heard.push_back("all:" + n.name); });
    center.post("n", &senderB);
    center.post("m", &senderA);
    // Blocks run in the order of registration. "n" from senderB reaches `any` and `all`, "m" from
    // senderA only `all`, and `onlyA` hears neither.
    EXPECT_EQ(heard, (std::vector<std::string>{"any:n", "all:n", "all:m"}));
    heard.clear();
    center.removeObserver(any);
    center.post("n", &senderA);
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "all:n"}));
    // Only `onlyA` is counted: `any` was removed, and `all` has no name, so it is not a
    // registration for "n" although it hears it.
    EXPECT_EQ(center.observerCount("n"), 1u);
}

TEST(NSNotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
    NSNotificationCenter center;
    NSNotificationToken second;
    int calls = 0;
    // `second` is captured by reference because it is assigned only on the next line. Both
    // observers match the post, so the removal happens after delivery has begun.
    auto first = center.addObserver("n", nullptr, [&](const NSNotification&) { center.removeObserver(second); });
    second = center.addObserver("n", nullptr, [&](const NSNotification&) { ++calls; });
    center.post("n");
    EXPECT_EQ(calls, 0);
}

TEST(OSLog, CaptureCollectsRecordsWithHandleAndType) {
    // The capture is opened before logging so that the record falls within it.
    OSLogCapture capture;
    auto log = os_log_create("io.brindle", "general");
    os_log_with_type(log, OSLogType::error, "boom");
    auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].subsystem, "io.brindle");
    EXPECT_EQ(records[0].category, "general");
    EXPECT_EQ(records[0].type, OSLogType::error);
    EXPECT_EQ(records[0].message, "boom");
}
