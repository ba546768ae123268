#include "brindle/internals/BRError.hpp"

#include <gtest/gtest.h>

TEST(BRError, ThrownAsAnNSErrorAndRecognised) {
    try {
        throwBRError(BRError::DeviceNotFound);
        FAIL();
    } catch (const NSError& error) {
        EXPECT_EQ(error.code(), 2);
        EXPECT_EQ(brError(error), BRError::DeviceNotFound);
        EXPECT_EQ(error.localizedDescription(), "The operation couldn\u2019t be completed. (Brindle.BRError error 2.)");
    }
    EXPECT_EQ(brError(NSError(BRErrorDomain, 4)), std::nullopt);
    EXPECT_EQ(brError(NSError(NSURLErrorDomain, 2)), std::nullopt);
}
