/*
 * Checks the trip of a framework error from throwBRError into a caught NSError and back through
 * brError.
 */
#include "brindle/internals/BRError.hpp"

#include <gtest/gtest.h>

TEST(BRError, ThrownAsAnNSErrorAndRecognised) {
    try {
        throwBRError(BRError::DeviceNotFound);
        FAIL();
    } catch (const NSError& error) {
        EXPECT_EQ(error.code(), 2);
        EXPECT_EQ(brError(error), BRError::DeviceNotFound);
        EXPECT_EQ(error.localizedDescription(), "Could not find the requested device");
        EXPECT_FALSE(error.localizedFailureReason());
    }
    // Code 4 lies just past the last case, and code 2 belongs to another domain.
    EXPECT_EQ(brError(NSError(BRErrorDomain, 4)), std::nullopt);
    EXPECT_EQ(brError(NSError(NSURLErrorDomain, 2)), std::nullopt);
}
