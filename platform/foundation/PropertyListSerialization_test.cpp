/*
 * Feeds hand-written property lists to the reader and checks the JSON that comes back, then sends
 * values through the writer and reads them again. Many cases wrap a body in the usual declaration,
 * document type and plist element, so that a case varies just the part under test. Refusals are
 * checked by error domain and code, and on the reading side for a reason as well.
 */
#include "platform/foundation/PropertyListSerialization.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"

namespace {
std::string wrapped(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}
}  // namespace

TEST(PropertyListSerialization, ReadsEveryKindKeepingIntegersRealsAndDataApart) {
    const auto v = PropertyListSerialization::propertyListWithData(wrapped(R"(<dict>
    <key>AU version</key>
    <real>1</real>
    <key>count</key> <integer>-16</integer>
    <!-- a comment -->
    <key>on</key><true/>
    <key>off</key><false/>
    <key>name</key>
    <string>a &lt;b&gt; &amp; &#233;&#x263A; <![CDATA[<raw>]]></string>
    <key>data</key>
    <data>
    AAAAAAAAAAAAAAAEAAADhAAAAAAAAAOFAAAAAAAAA4YAAAAAAAADhwAAAAA=
    </data>
    <key>list</key>
    <array><integer>1</integer><array/><dict/><string/></array>
</dict>)"));
    // The type is asserted apart from the value, because nlohmann::json compares 1.0 and the
    // integer 1 as equal: a real read as an integer would pass the next check.
    EXPECT_TRUE(v["AU version"].is_number_float());
    EXPECT_EQ(v["AU version"].get<double>(), 1.0);
    EXPECT_TRUE(v["count"].is_number_integer());
    EXPECT_EQ(v["count"].get<std::int64_t>(), -16);
    EXPECT_EQ(v["on"], true);
    EXPECT_EQ(v["off"], false);
    // Entities, character references and CDATA join into one string: &#233; is decimal for U+00E9,
    // &#x263A; is hexadecimal for U+263A, and the markup inside CDATA stays literal.
    EXPECT_EQ(v["name"], "a <b> & \u00e9\u263a <raw>");
    ASSERT_TRUE(v["data"].is_binary());
    const auto& bytes = v["data"].get_binary();
    // Sixty base 64 characters ending in one "=" hold 14 groups of three bytes and one of two, so
    // 44 bytes; the whitespace round them must not count. An ASSERT, because the loop below
    // indexes up to byte 43.
    ASSERT_EQ(bytes.size(), 44u);
    std::vector<std::uint32_t> words;
    // Joins four bytes into one word, most significant first: 00 00 03 84 gives 3 * 256 + 132 =
    // 900.
    for (std::size_t i = 0; i < 44; i += 4)
        words.push_back(std::uint32_t(bytes[i]) << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3]);
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0, 0, 4, 900, 0, 901, 0, 902, 0, 903, 0}));
    EXPECT_EQ(v["list"], nlohmann::json::parse(R"([1, [], {}, ""])"));

    // What is written reads back the same.
    EXPECT_EQ(PropertyListSerialization::propertyListWithData(PropertyListSerialization::dataWithPropertyList(v)), v);
}

TEST(PropertyListSerialization, DamagedTextIsACorruptError) {
    // Each text must be refused with the same code, wherever the damage lies: no plist element, an
    // unpaired key, an integer above 2^63 - 1, bad padding, an element left open, or content after
    // the closing plist tag.
    for (const std::string& text :
         {std::string(""), std::string("<dict></dict>"), wrapped("<dict><key>a</key></dict>"),
          wrapped("<dict><integer>1</integer></dict>"), wrapped("<integer>12x</integer>"),
          wrapped("<integer>99999999999999999999</integer>"), wrapped("<real>nan</real>"), wrapped("<real></real>"),
          wrapped("<data>A===</data>"), wrapped("<data>AB!C</data>"), wrapped("<string>&bogus;</string>"),
          wrapped("<string>&#0;</string>"), wrapped("<date>never"), wrapped("<array><string>x</string>"),
          wrapped("<color/>"), wrapped("<true>yes</true>"), wrapped("<string/>") + "<string/>",
          // Tags that are not well formed, and a plist element without a value.
          std::string("<plist a </>"), std::string("<plist/>"), std::string("<plist version=\"1.0\"/>"),
          std::string("<plist version=\"1.0\" <string>x</string></plist>"), std::string("<plist-x><true/></plist>"),
          wrapped("<string a>x</string>"), wrapped("<string a=\"<\">x</string>"), wrapped("<true / >"),
          wrapped("<string a='x'"),
          std::string("<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string></plist>"),
          wrapped([] {
              // A thousand arrays opened and not closed: deep nesting has to end in the same
              // error, not in a crash.
              std::string s;
              for (int i = 0; i < 1000; ++i) s += "<array>";
              return s;
          }())}) {
        // The nested case is over 7000 characters long, so a failure is labelled with the start of
        // the text.
        SCOPED_TRACE(text.substr(0, 120));
        try {
            PropertyListSerialization::propertyListWithData(text);
            // Reached when nothing was thrown. It records the failure without leaving the loop, so
            // the remaining texts are still tried.
            ADD_FAILURE() << "no error";
        } catch (const NSError& e) {
            EXPECT_EQ(std::make_pair(e.domain(), e.code()), std::make_pair(NSCocoaErrorDomain, NSPropertyListReadCorruptError));
            EXPECT_TRUE(e.localizedFailureReason().has_value());
        }
    }
}

TEST(PropertyListSerialization, AttributesAreReadPastAndWhatCannotBeReadBackIsNotWritten) {
    // Spaces round "=", single quotes, a prefixed attribute name and the space in "<true />" are
    // all accepted, and the attributes leave no trace in the value.
    const std::string text = "<plist version=\"1.0\" x:y = 'a b'><dict a=\"1\"><key>k</key><true /></dict></plist>";
    EXPECT_EQ(PropertyListSerialization::propertyListWithData(text), nlohmann::json::parse(R"({"k": true})"));

    // The null is tried both bare and nested, since the writer must also refuse a bad value deep
    // inside a good one. The last value, 2^63, is one above the largest signed 64-bit integer.
    for (const nlohmann::json& value :
         {nlohmann::json(), nlohmann::json::parse(R"({"a": [1, null]})"), nlohmann::json(std::nan("")),
          nlohmann::json(std::numeric_limits<double>::infinity()), nlohmann::json(std::uint64_t{1} << 63)}) {
        // dump() prints NaN and infinity as null, so the traces of those cases look like that of
        // the first.
        SCOPED_TRACE(value.dump());
        try {
            PropertyListSerialization::dataWithPropertyList(value);
            ADD_FAILURE() << "written";
        } catch (const NSError& e) {
            EXPECT_EQ(std::make_pair(e.domain(), e.code()), std::make_pair(NSCocoaErrorDomain, NSPropertyListWriteInvalidError));
        }
    }
    // 2^63 - 1 is the accepted side of the limit tested above.
    const nlohmann::json largest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(PropertyListSerialization::propertyListWithData(PropertyListSerialization::dataWithPropertyList(largest)),
              largest);
}
