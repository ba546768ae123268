/*
 * Runs predicates against an object whose only key is typeName, covering matches, misses and
 * formats that must throw.
 */
#include "platform/foundation/NSPredicate.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/NSException.hpp"

TEST(NSPredicate, MatchesItsTwoFormsAndRefusesOthers) {
    auto object = [](const std::string& key) -> std::optional<std::string> {
        if (key == "typeName") return "Music Effect";
        return std::nullopt;
    };
    struct Case {
        const char* format;
        bool matches;
    };
    // The lower-case 'effect' shows that case matters, 'Music' that equality needs the whole text,
    // and `name` that a missing key is no match.
    for (const Case& c : {Case{"typeName CONTAINS 'Effect'", true}, Case{"typeName CONTAINS 'effect'", false},
                          Case{"typeName == 'Music Effect'", true}, Case{"typeName == \"Music Effect\"", true},
                          Case{"typeName == 'Music'", false}, Case{"name == 'Music Effect'", false}})
        EXPECT_EQ(NSPredicate::predicateWithFormat(c.format).evaluateWithObject(object), c.matches) << c.format;
    EXPECT_TRUE(NSPredicate::predicateWithFormat("typeName == %@", {"Music Effect"}).evaluateWithObject(object));
    // In turn: no key, no operator, unknown operator, unclosed quote, trailing text, and an
    // operator without a key.
    for (const char* bad : {"", "typeName", "typeName LIKE 'x'", "typeName == 'open", "typeName == 'a' AND", "== 'a'"})
        EXPECT_THROW(NSPredicate::predicateWithFormat(bad), NSException) << bad;
}
