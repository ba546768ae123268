/*
 * Checks JSON files written and read through a temporary path, then the parser alone on bad text.
 * Both expect the same corrupt-data code with a reason; only the file reader can add a path.
 */
#include "platform/foundation/JSONFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/UUID.hpp"

TEST(JSONFile, RoundTripsAndReportsDamageAsAnError) {
    std::string path = NSTemporaryDirectory() + UUID().uuidString() + ".json";
    writeJSONFile(path, {{"name", "Pad \xff"}, {"gain", 0.5}});  // bad UTF-8 does not fail the write
    auto read = readJSONFile(path);
    EXPECT_EQ(read["gain"], 0.5);
    // The invalid byte FF comes back as U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(read["name"], "Pad \xEF\xBF\xBD");

    // Stops after the decimal point, like a file cut short.
    FileManager::defaultManager().writeFileAtomically(path, "{\"gain\": 0.");
    try {
        readJSONFile(path);
        FAIL();
    } catch (const NSError& e) {
        EXPECT_EQ(e.domain(), NSCocoaErrorDomain);
        EXPECT_EQ(e.code(), NSPropertyListReadCorruptError);
        EXPECT_TRUE(e.localizedFailureReason());
        EXPECT_EQ(*e.userInfoValue<std::string>(NSFilePathErrorKey), path);
    }
    std::filesystem::remove(path);
    // With the file gone, the error comes from FileManager instead of the parser.
    EXPECT_THROW(readJSONFile(path), NSError);
}

TEST(JSONFile, EveryParserFailureIsTheCorruptDataError) {
    // Syntax, numbers beyond a double either way, a lone surrogate, no text at all.
    for (const char* text : {"1e400", "[-1e400]", "{\"gain\": 1e99999}", "\"\\ud800\"", "", "{\"a\" 1}"}) {
        SCOPED_TRACE(text);
        try {
            // Must throw NSError for each text; a library exception would escape the catch and
            // fail the test.
            parseJSON(text);
            ADD_FAILURE() << "parsed";
        } catch (const NSError& e) {
            EXPECT_EQ(e.domain(), NSCocoaErrorDomain);
            EXPECT_EQ(e.code(), NSPropertyListReadCorruptError);
            EXPECT_TRUE(e.localizedFailureReason());
        }
    }
}
