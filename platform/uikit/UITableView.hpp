#pragma once
// A scrolling list of rows in sections, filled by a data source and answered by a delegate:
// row heights, selection, a reorder control on each row while editing, and swipe to delete.
// Cells are dequeued by identifier from registered builders and reused when they scroll out.
// Decided here:
// - Only the rows in view have cells. A tap selects one row at a time, then tells the delegate.
// - While editing, every row the delegate lets move carries a reorder control at its right edge
//   (a view whose `describe` text holds "Reorder", holding an image view); dragging it to
//   another row calls `moveRow` and then shows the data source's rows again.
// - A leftward drag of 40 points or more on a row the delegate lets edit shows a "Delete" button
//   on it; a tap on that button commits the deletion, a tap elsewhere hides it.
// - Dequeuing an unregistered identifier raises NSException.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UIImageView.hpp"
#include "platform/uikit/UIScrollView.hpp"
#include "platform/uikit/UITableViewCell.hpp"

class UITableView;

enum class UITableViewCellEditingStyle : int { none = 0, deleteStyle = 1, insert = 2 };
enum class UITableViewScrollPosition : int { none = 0, top = 1, middle = 2, bottom = 3 };

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSections(UITableView&) { return 1; }
    virtual long numberOfRowsInSection(UITableView& view, long section) = 0;
    virtual std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& view, IndexPath path) = 0;
};

class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    virtual CGFloat heightForRowAt(UITableView&, IndexPath) { return 44; }
    virtual void didSelectRowAt(UITableView&, IndexPath) {}
    virtual bool canEditRowAt(UITableView&, IndexPath) { return false; }
    virtual void commit(UITableView&, UITableViewCellEditingStyle, IndexPath) {}
    virtual bool canMoveRowAt(UITableView&, IndexPath) { return false; }
    virtual void moveRowAt(UITableView&, IndexPath, IndexPath) {}
    virtual void willDisplay(UITableView&, UITableViewCell&, IndexPath) {}
};

// The control a row shows while its table is editing.
class UITableViewReorderControl : public UIView {
public:
    explicit UITableViewReorderControl(CGRect frame);
    std::shared_ptr<UIImageView> grip = std::make_shared<UIImageView>();
    void draw(const CGRect& rect) override;
};

// A short text naming the view's kind, as the platform's view descriptions begin.
std::string describe(const UIView& view);

class UITableView : public UIScrollView {
public:
    using CellBuilder = std::function<std::shared_ptr<UITableViewCell>()>;
    static constexpr CGFloat kSwipeToDelete = 40;
    static constexpr CGFloat kDeleteWidth = 80;
    explicit UITableView(CGRect frame = {});

    std::weak_ptr<UITableViewDataSource> dataSource;
    std::weak_ptr<UITableViewDelegate> delegate;
    UIColor separatorColor{0.8, 0.8, 0.8, 1};

    void registerCell(const std::string& identifier, CellBuilder builder);
    std::shared_ptr<UITableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath path);
    void reloadData();
    long numberOfSections() const { return static_cast<long>(rows_.size()); }
    long numberOfRows(long section) const;
    std::shared_ptr<UITableViewCell> cellForRow(IndexPath path) const;
    CGRect rectForRow(IndexPath path) const;
    std::optional<IndexPath> rowAt(CGPoint contentPoint) const;

    void selectRow(std::optional<IndexPath> path, bool animated, UITableViewScrollPosition position);
    void deselectRow(IndexPath path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void scrollToRow(IndexPath path, UITableViewScrollPosition position, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    // The row whose Delete button shows.
    std::optional<IndexPath> swipedRow() const { return swiped_; }
    void commitDeletion();

    void layoutSubviews() override;
    void draw(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    void tapped(CGPoint contentPoint) override;
    void offsetChanged() override { setNeedsLayout(); }

private:
    struct Row {
        CGFloat y, height;
    };
    void recycle(std::map<IndexPath, std::shared_ptr<UITableViewCell>>::iterator it);
    void showControls(UITableViewCell& cell, IndexPath path);
    std::map<std::string, CellBuilder> builders_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> pool_;
    std::map<IndexPath, std::shared_ptr<UITableViewCell>> visible_;
    std::vector<std::vector<Row>> rows_;
    std::optional<IndexPath> selected_, swiped_, reordering_;
    std::shared_ptr<UIButton> deleteButton_;
    CGPoint touchStart_;
    bool loaded_ = false, editing_ = false, swipeTouch_ = false;
};
