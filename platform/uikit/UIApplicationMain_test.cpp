// The video start's retry: a display that misses a connection now and then still gets its window;
// one that never answers is given up on within a few seconds.
#include "platform/uikit/UIApplicationMain.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {
TEST(UIVideoStartTest, TriesAgainUntilADriverShowsWindowsAndGivesUpInTime) {
    struct Row {
        const char* what;
        std::vector<const char*> drivers;  // what each start gets; "" fails to start
        bool shows;
        int attempts;
        int stops;
    };
    const Row rows[] = {
        {"the first start finds the display", {"x11"}, true, 1, 0},
        {"a missed connection, then the display", {"offscreen", "offscreen", "x11"}, true, 3, 2},
        {"a start that failed, then Wayland", {"", "wayland"}, true, 2, 0},
        {"never a display", {"offscreen", "offscreen", "offscreen", "offscreen", "offscreen", "offscreen", "offscreen", "x11"},
         false, 7, 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::size_t next = 0;
        int stops = 0;
        bool up = false;
        std::vector<double> waits;
        const auto got = startVideoShowingWindows(
            [&] {
                EXPECT_FALSE(up) << "started again without stopping";
                UIVideoStart s;
                s.driver = row.drivers.at(next++);
                s.started = up = !s.driver.empty();
                s.showsWindows = s.driver == "x11" || s.driver == "wayland";
                return s;
            },
            [&] {
                ++stops;
                up = false;
            },
            [&](double seconds) { waits.push_back(seconds); });
        EXPECT_EQ(got.showsWindows, row.shows);
        EXPECT_EQ(got.attempts, row.attempts);
        EXPECT_EQ(next, std::size_t(row.attempts));
        EXPECT_EQ(stops, row.stops);
        EXPECT_EQ(up, row.shows);  // a start that shows nothing is not left running
        ASSERT_EQ(waits.size(), std::size_t(row.attempts - 1));
        if (!waits.empty()) {
            EXPECT_DOUBLE_EQ(waits.front(), 0.05);
        }
        for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_DOUBLE_EQ(waits[i], std::min(waits[i - 1] * 2, 1.0));
    }
    // Never a display: the program says so within 10 s of starting, as a person would wait.
    std::vector<double> waits;
    startVideoShowingWindows(
        [] {
            UIVideoStart s;
            s.started = true;
            s.driver = "offscreen";
            return s;
        },
        [] {},
                             [&](double s) { waits.push_back(s); });
    const double total = std::accumulate(waits.begin(), waits.end(), 0.0);
    EXPECT_GT(total, 2.0);
    EXPECT_LT(total, 3.0);
}
}  // namespace
