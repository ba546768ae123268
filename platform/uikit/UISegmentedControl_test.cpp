/*
 * Taps a three-segment control in a test window, then checks selection from code, insertion and
 * font fallback. All steps use the same control, so each expectation depends on the state the
 * earlier ones left.
 */
#include "platform/uikit/UISegmentedControl.hpp"

#include <gtest/gtest.h>

#include "platform/testing/UITestDriver.hpp"

TEST(UISegmentedControlTest, TouchesSelectAndReportOnlyChanges) {
    UITestDriver driver({400, 200});
    auto root = std::make_shared<UIView>(CGRect{0, 0, 400, 200});
    auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"A", "B", "C"}, CGRect{10, 10, 300, 30});
    root->addSubview(control);
    driver.show(root);
    std::vector<long> reported;
    control->addTarget([&](UIControl& c, UIEvent*) {
        // The cast holds because this target is added to one control, which is a
        // UISegmentedControl.
        reported.push_back(static_cast<UISegmentedControl&>(c).selectedSegmentIndex());
    }, UIControlEvents::valueChanged);

    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControl::noSegment);
    // The control starts at x = 10, so this is 250 inside it, in the segment from 200 to 300.
    driver.tap({260, 25});  // the third hundred points
    driver.tap({260, 25});  // again: no change, no report
    driver.tap({20, 25});
    // The control ends at x = 310.
    driver.tap({350, 25});  // outside the segments
    EXPECT_EQ(reported, (std::vector<long>{2, 0}));
    EXPECT_EQ(control->selectedSegmentIndex(), 0);

    // Set from code: no report; an index past the segments selects none.
    control->setSelectedSegmentIndex(1);
    // With three segments the last index is 2, so 3 is the first one outside.
    control->setSelectedSegmentIndex(3);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControl::noSegment);
    EXPECT_EQ(reported.size(), 2u);
    control->insertSegment("Z", 0);
    EXPECT_EQ(control->numberOfSegments(), 4);
    EXPECT_EQ(control->titleForSegment(0), "Z");
    // Four segments are 75 wide each, so 299 lies in the last, from 225 to 300.
    EXPECT_EQ(control->segmentAt({299, 5}), 3);

    // The normal state's font serves the states without one.
    EXPECT_FALSE(control->titleFont());
    const auto font = UIFont::systemFont(16);
    control->setTitleTextAttributes(font, UIControlState::normal);
    EXPECT_EQ(control->titleFont(UIControlState::selected)->pointSize(), 16);
    const auto shot = driver.screenshot();
    EXPECT_GT(measureContent(*shot).coverage, 0.01);
}
