/*
 * Drives a table of 30 rows through simulated taps, drags and wheel turns and checks what reaches
 * its data source and delegate. One object plays both roles: it supplies the rows and appends
 * selections, deletions and moves to a log that the tests compare as text. The fixture shows the
 * table and reloads it before a test body runs, so a test starts from items 0 to 29 in order.
 */
#include "platform/uikit/UITableView.hpp"

#include <gtest/gtest.h>

#include "platform/testing/UITestDriver.hpp"

namespace {
// 30 rows of 40 points in a 300 × 200 table; even rows can be deleted, every row moved.
struct Rows : UITableViewDataSource, UITableViewDelegate {
    std::vector<int> items;
    std::vector<std::string> log;
    Rows() {
        for (int i = 0; i < 30; ++i) items.push_back(i);
    }
    long numberOfRowsInSection(UITableView&, long) override { return long(items.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& t, IndexPath p) override {
        auto cell = t.dequeueReusableCell("row", p);
        // The tag holds the item's value, not its position, so a test can tell which item a cell
        // shows after a move.
        cell->setTag(items[std::size_t(p.item)]);
        return cell;
    }
    CGFloat heightForRowAt(UITableView&, IndexPath) override { return 40; }
    void didSelectRowAt(UITableView&, IndexPath p) override { log.push_back("select " + std::to_string(p.item)); }
    bool canEditRowAt(UITableView&, IndexPath p) override { return p.item % 2 == 0; }
    // Only logs: items keeps its 30 entries, so the row numbers used later in a test still mean
    // the same rows.
    void commit(UITableView&, UITableViewCellEditingStyle, IndexPath p) override {
        log.push_back("delete " + std::to_string(p.item));
    }
    bool canMoveRowAt(UITableView&, IndexPath) override { return true; }
    void moveRowAt(UITableView&, IndexPath from, IndexPath to) override {
        // The destination counts in the list after the removal: moving 0 to 2 turns 0, 1, 2, 3
        // into 1, 2, 0, 3.
        const int v = items[std::size_t(from.item)];
        items.erase(items.begin() + from.item);
        items.insert(items.begin() + to.item, v);
        log.push_back("move " + std::to_string(from.item) + " " + std::to_string(to.item));
    }
};

struct TableViewTest : ::testing::Test {
    TableViewTest() {
        // Cells are dequeued by this name, so it is registered before the reload asks for them.
        table->registerCell("row", [] { return std::make_shared<UITableViewCell>(UITableViewCellStyle::defaultStyle, "row"); });
        table->dataSource = rows;
        table->delegate = rows;
        driver.show(std::static_pointer_cast<UIView>(table));
        table->reloadData();
    }
    UITestDriver driver{{400, 400}};
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<UITableView> table = std::make_shared<UITableView>(CGRect{0, 0, 300, 200});
};

TEST_F(TableViewTest, RowsSelectionAndScrolling) {
    EXPECT_EQ(table->numberOfRows(0), 30);
    // 30 rows of 40 points; the 200 points in view hold 5 of them.
    EXPECT_EQ(table->contentSize().height, 1200);
    EXPECT_EQ(table->subviews().size(), 5u) << "only the rows in view have cells";
    driver.tap({100, 50});
    EXPECT_EQ(rows->log, std::vector<std::string>{"select 1"});
    table->selectRow(IndexPath{0, 20}, true, UITableViewScrollPosition::middle);
    // Row 20 starts at 800 and has its middle at 820; less half the 200-point height, that is 720.
    EXPECT_EQ(table->contentOffset().y, 20 * 40 + 20 - 100);
    EXPECT_TRUE(table->cellForRow({0, 20})->isSelected());
    table->selectRow(IndexPath{0, 99}, true, UITableViewScrollPosition::middle);
    EXPECT_EQ(table->indexPathForSelectedRow()->item, 20) << "a row that does not exist is skipped";
    driver.wheel({100, 100}, 0, 100);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableViewTest, SwipeRevealsDeleteOnlyOnEditableRows) {
    driver.drag({250, 60}, {150, 60}, 6);  // row 1: not editable
    EXPECT_FALSE(table->swipedRow());
    driver.drag({250, 100}, {150, 100}, 6);  // row 2
    ASSERT_TRUE(table->swipedRow());
    EXPECT_EQ(table->swipedRow()->item, 2);
    driver.tap({280, 100});  // the Delete button
    EXPECT_EQ(rows->log.back(), "delete 2");
    driver.drag({250, 20}, {150, 20}, 6);
    // This point lies in row 3 (120 to 160), so an ordinary tap would have logged "select 3".
    driver.tap({100, 150});  // elsewhere: hides it, selects nothing
    EXPECT_FALSE(table->swipedRow());
    EXPECT_EQ(rows->log, std::vector<std::string>{"delete 2"});
}

TEST_F(TableViewTest, EditingShowsReorderControlsThatMoveRows) {
    table->setEditing(true);
    const auto cell = table->cellForRow({0, 0});
    std::shared_ptr<UIView> control;
    for (const auto& v : cell->subviews())
        if (describe(*v).find("Reorder") != std::string::npos) control = v;
    ASSERT_TRUE(control);
    ASSERT_FALSE(control->subviews().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<UIImageView>(control->subviews()[0]));

    // The drag runs between the middles of rows 0 and 2, at 20 and 100.
    driver.drag({290, 20}, {290, 100}, 4);  // row 0's control to row 2
    EXPECT_EQ(rows->log, std::vector<std::string>{"move 0 2"});
    EXPECT_EQ(table->cellForRow({0, 2})->tag(), 0);
    table->setEditing(false);
    for (const auto& v : table->cellForRow({0, 0})->subviews())
        EXPECT_EQ(describe(*v).find("Reorder"), std::string::npos);
}
}  // namespace
