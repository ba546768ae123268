/*
 * Raises platform exceptions, errors and standard exceptions inside trapped operations and looks
 * at what reaches the caller. The first test takes a platform exception with and without a reason;
 * the second covers what must pass untouched, and the trap used without the conversion.
 */
#include "brindle/internals/BRTry.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(BRTry, ExceptionBecomesAnErrorAndStopsTheOperation) {
    struct Case {
        std::optional<std::string> reason;
        std::string description;
    };
    // With no reason given, the description falls back to the exception's name.
    for (const auto& c : {Case{"bad connection", "bad connection"}, Case{std::nullopt, NSInvalidArgumentException}}) {
        bool after = false, before = false;
        try {
            BRTry([&] {
                before = true;
                NSException::raise(NSInvalidArgumentException, c.reason);
                after = true;
            });
            // Reached only if `BRTry` returned normally, which would mean the exception was lost.
            FAIL();
        } catch (const NSError& error) {
            EXPECT_EQ(error.domain(), BRTryErrorDomain);
            EXPECT_EQ(error.code(), 0);
            EXPECT_EQ(error.localizedDescription(), c.description);
            EXPECT_EQ(error.localizedFailureReason(), c.reason);
            EXPECT_EQ(error.hasUserInfo(NSLocalizedFailureReasonErrorKey), c.reason.has_value());
            // The raised exception travels inside the error, so its name and reason can still be
            // read.
            const NSException* exception = error.userInfoValue<NSException>(BRTryExceptionKey);
            ASSERT_NE(exception, nullptr);
            EXPECT_EQ(exception->name(), NSInvalidArgumentException);
            EXPECT_EQ(exception->reason(), c.reason);
        }
        EXPECT_TRUE(before);  // work done before the raise stays done
        EXPECT_FALSE(after);
    }
}

TEST(BRTry, ErrorsAndOtherExceptionsPassUnchanged) {
    EXPECT_NO_THROW(BRTry([] {}));
    try {
        BRTry([] { throw NSError("mine", 42, {{"k", std::string("v")}}); });
        FAIL();
    } catch (const NSError& error) {
        EXPECT_EQ(error.domain(), "mine");
        EXPECT_EQ(error.code(), 42);
        EXPECT_EQ(*error.userInfoValue<std::string>("k"), "v");
    }
    EXPECT_THROW(BRTry([] { throw std::runtime_error("x"); }), std::runtime_error);

    // The raw trap calls the handler only for platform exceptions, and copes without one.
    int handled = 0;
    BRTryOperation([] { NSException::raise(NSGenericException); }, [&](const NSException&) { ++handled; });
    // With no handler the exception is swallowed and the call returns normally, so the count stays
    // at 1.
    BRTryOperation([] { NSException::raise(NSGenericException); }, nullptr);
    EXPECT_EQ(handled, 1);
    EXPECT_THROW(BRTryOperation([] { throw std::logic_error("y"); }, [&](const NSException&) { ++handled; }),
                 std::logic_error);
    // Still 1, as a standard exception goes past the handler.
    EXPECT_EQ(handled, 1);
}
