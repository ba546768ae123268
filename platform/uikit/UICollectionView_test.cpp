/*
 * Checks a two-column grid through simulated input: which cells exist, how far it scrolls and what
 * a tap selects. One `Numbers` object serves as both data source and delegate, so it numbers the
 * cells and records the picks that the tests compare. The fixture sets up the builder, data source
 * and delegate before it shows the grid.
 */
#include "platform/uikit/UICollectionView.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/NSException.hpp"
#include "platform/testing/UITestDriver.hpp"

namespace {
// 100 items of 90 × 40 in a 200 × 300 view: two columns, rows 50 points apart.
struct Numbers : UICollectionViewDataSource, UICollectionViewDelegate {
    long count = 100;
    int made = 0;
    std::vector<long> picked;
    long numberOfItemsInSection(UICollectionView&, long) override { return count; }
    std::shared_ptr<UICollectionViewCell> cellForItemAt(UICollectionView& v, IndexPath p) override {
        auto cell = v.dequeueReusableCell("n", p);
        // The tag carries the item number, so a test can tell that a reused cell was filled again
        // for its new item.
        cell->setTag(int(p.item));
        return cell;
    }
    void didSelectItemAt(UICollectionView&, IndexPath p) override { picked.push_back(p.item); }
};

struct CollectionViewTest : ::testing::Test {
    CollectionViewTest() {
        UICollectionViewFlowLayout layout;
        layout.itemSize = {90, 40};
        layout.minimumInteritemSpacing = 10;
        layout.minimumLineSpacing = 10;
        list = std::make_shared<UICollectionView>(CGRect{0, 0, 200, 300}, layout);
        list->registerCell("n", [this] {
            ++source->made;
            return std::make_shared<UICollectionViewCell>(CGRect{}, "n");
        });
        list->dataSource = source;
        list->delegate = source;
        driver.show(std::static_pointer_cast<UIView>(list));
    }
    std::size_t cellsShown() const { return list->subviews().size(); }
    UITestDriver driver{{400, 400}};
    std::shared_ptr<Numbers> source = std::make_shared<Numbers>();
    std::shared_ptr<UICollectionView> list;
};

TEST_F(CollectionViewTest, LaysOutRowsAndKeepsCellsOnlyForItemsInView) {
    // 100 items in 2 columns make 50 rows of 40 + 10 points, less the gap after the last row:
    // 2490.
    EXPECT_EQ(list->contentSize().height, 50 * 50 - 10);
    EXPECT_EQ(list->itemFrame({0, 3}), (CGRect{100, 50, 90, 40}));
    EXPECT_EQ(cellsShown(), 12u) << "six rows reach into 300 points";
    list->setContentOffset({0, 1000});
    // Changing the offset only marks the view for layout; the cells from row 20 on, items 40 to
    // 51, appear once layout has run.
    list->layoutIfNeeded();
    EXPECT_EQ(cellsShown(), 12u);
    EXPECT_EQ(list->cellForItem({0, 40})->tag(), 40);
    EXPECT_FALSE(list->cellForItem({0, 0}));
    EXPECT_LE(source->made, 24) << "cells scrolled out are reused";
    EXPECT_THROW(list->dequeueReusableCell("unknown", {0, 0}), NSException);
}

TEST_F(CollectionViewTest, WheelAndDragScrollWithinTheContent) {
    struct Step {
        const char* what;
        std::function<void()> act;
        CGFloat offset;
    };
    // The steps share one grid, so each starts at the offset the one before left: the second drag
    // covers 370 points from 200 and stops at 0.
    const Step steps[] = {
        {"wheel towards the user", [&] { driver.wheel({100, 150}, 0, -2); }, 80},
        {"wheel past the top", [&] { driver.wheel({100, 150}, 0, 5); }, 0},
        {"drag up", [&] { driver.drag({100, 250}, {100, 50}, 8); }, 200},
        {"drag far down", [&] { driver.drag({100, 20}, {100, 390}, 8); }, 0},
        {"offset past the end", [&] { list->setContentOffset({0, 99999}); }, 2490 - 300},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(list->contentOffset().y, s.offset) << s.what;
    }
    EXPECT_TRUE(source->picked.empty()) << "drags select nothing";
}

TEST_F(CollectionViewTest, ATapSelectsOneItemAndTellsTheDelegate) {
    // x 150 lies in the second column (100 to 190) and y 70 in the second row (50 to 90); a
    // repeated tap is reported again.
    driver.tap({150, 70});  // item 3
    driver.tap({150, 70});
    driver.tap({50, 20});   // item 0
    EXPECT_EQ(source->picked, (std::vector<long>{3, 3, 0}));
    ASSERT_EQ(list->indexPathsForSelectedItems().size(), 1u);
    EXPECT_EQ(list->indexPathsForSelectedItems()[0].item, 0);
    EXPECT_TRUE(list->cellForItem({0, 0})->isSelected());
    EXPECT_FALSE(list->cellForItem({0, 3})->isSelected());

    // Item 61 sits in row 61 / 2 = 30, whose middle is at 1520; taking off half the view's height
    // gives 1370.
    list->selectItem(IndexPath{0, 61}, false, UICollectionViewScrollPosition::centeredVertically);
    EXPECT_EQ(list->contentOffset().y, 30 * 50 + 20 - 150) << "row 30 centred";
    EXPECT_TRUE(list->cellForItem({0, 61})->isSelected());
    list->selectItem(IndexPath{0, 500}, false, UICollectionViewScrollPosition::centeredVertically);
    EXPECT_EQ(list->indexPathsForSelectedItems()[0].item, 61) << "an item that does not exist is ignored";
}
}  // namespace
