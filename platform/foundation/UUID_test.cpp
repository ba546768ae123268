/*
 * Checks that fresh identifiers print in version 4 form without repeats, and that parsing undoes
 * printing and refuses malformed text.
 */
#include "platform/foundation/UUID.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(UUID, RandomVersion4InUpperCaseText) {
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string text = UUID().uuidString();
        ASSERT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUID, ParsesEitherCaseAndRejectsMalformedText) {
    UUID id;
    std::string text = id.uuidString();
    EXPECT_EQ(UUID::fromString(text), id);
    std::string lower = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    ASSERT_TRUE(UUID::fromString(lower));
    EXPECT_EQ(UUID::fromString(lower)->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // The bad texts reach each way out of the parser: three wrong lengths (0, 32 and 35), a letter
    // beyond F, a plus sign where index 13 needs a dash, and a space in place of the first digit.
    for (std::string bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C+495A-93FC-0C247A3E6E5F",
                            " 621E1F8-C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_FALSE(UUID::fromString(bad)) << bad;
}
