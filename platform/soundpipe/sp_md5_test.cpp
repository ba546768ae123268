/*
 * Compares digests with known answers for messages from 0 to 80 bytes. The two longest need a
 * second 64-byte block: 62 bytes no longer fit one block once the padding byte and the 8-byte
 * length are added.
 */
#include "platform/soundpipe/sp_md5.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(sp_md5, MatchesTheReferenceSuite) {
    struct Case {
        std::string text, digest;
    };
    for (const Case& c : {
             Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
             Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
             Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
             Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
             Case{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
             Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                  "d174ab98d277d9f5a5611c2c9f419d9f"},
             Case{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                  "57edf4a22be3c955ac49da2e2107b67a"},
         }) {
        EXPECT_EQ(sp_md5(c.text.data(), c.text.size()), c.digest) << c.text;
    }
}
