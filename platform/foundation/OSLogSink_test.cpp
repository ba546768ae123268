#include "platform/foundation/OSLogSink.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<OSLogType, std::string>>& sunk() {
    static std::vector<std::pair<OSLogType, std::string>> lines;
    return lines;
}
void sink(OSLogType type, std::string_view line) { sunk().emplace_back(type, std::string(line)); }
}  // namespace

// With a sink, records and console lines reach it as the standard streams would have them, and
// nothing reaches standard output; without one, console lines go there again.
TEST(OSLogSink, TakesRecordsAndConsoleLinesInsteadOfTheStandardStreams) {
    sunk().clear();
    testing::internal::CaptureStdout();
    os_log_set_sink(&sink);
    os_log_with_type(os_log_create("io.brindle", "midi"), OSLogType::error, "no port");
    os_log_console("deboog: inited");
    os_log_console("block\n");
    os_log_set_sink(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<std::pair<OSLogType, std::string>> expected{
        {OSLogType::error, "[Error] [io.brindle:midi] no port\n"},
        {OSLogType::defaultType, "deboog: inited\n"},
        {OSLogType::defaultType, "block\n"},
    };
    EXPECT_EQ(sunk(), expected);

    testing::internal::CaptureStdout();
    os_log_console("deboog: back");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deboog: back\n");
    EXPECT_EQ(sunk().size(), 3u);
}
