/*
 * Checks the recorder's digest against known bytes, its size limit, and that equal recordings give
 * equal digests.
 */
#include "platform/soundpipe/sp_test.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/soundpipe/sp_md5.hpp"

TEST(sp_test, DigestsWhatWasRecordedUpToItsSize) {
    sp_test* t = nullptr;
    sp_test_create(&t, 3);
    // This is the MD5 of empty input.
    EXPECT_EQ(sp_test_compare(t, "d41d8cd98f00b204e9800998ecf8427e"), SP_OK);  // nothing yet
    // 1.0f is 0x3f800000: bytes 00 00 80 3f.
    sp_test_add_sample(t, 1.0f);
    const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3f};
    const std::string expected = sp_md5(one, 4);
    EXPECT_EQ(sp_test_compare(t, expected.c_str()), SP_OK);
    EXPECT_STREQ(t->md5, expected.c_str());
    EXPECT_EQ(std::strlen(t->md5), 32u);
    EXPECT_EQ(sp_test_compare(t, ""), SP_NOT_OK);
    // A failed comparison still leaves the computed digest in the field.
    EXPECT_STREQ(t->md5, expected.c_str());

    sp_test_add_sample(t, -2.5f);
    sp_test_add_sample(t, 0.0f);
    EXPECT_EQ(sp_test_add_sample(t, 7.0f), SP_NOT_OK);  // store full
    EXPECT_EQ(t->pos, 3u);
    sp_test* same = nullptr;
    sp_test_create(&same, 3);
    for (float v : {1.0f, -2.5f, 0.0f}) sp_test_add_sample(same, v);
    // Passing null just refreshes t->md5 for all three samples, which then serves as the expected
    // text for the second recorder.
    sp_test_compare(t, nullptr);
    EXPECT_EQ(sp_test_compare(same, t->md5), SP_OK);
    EXPECT_NE(std::string(t->md5), expected);
    sp_test_destroy(&same);
    sp_test_destroy(&t);
}
