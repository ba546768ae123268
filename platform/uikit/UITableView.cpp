/*
 * Shows a long list with cells for just the rows that overlap the bounds. reloadData asks the data
 * source and delegate for counts and heights and stores a position for each row; layoutSubviews
 * then recycles cells that left the view and asks for the ones that came in. Recycled cells wait
 * in pools by reuse identifier until dequeueReusableCell hands them out. Touches are sorted into a
 * reorder drag, a swipe to delete, or plain scrolling and tapping, which go on to UIScrollView.
 * Row geometry, selection and touch points share content coordinates and index paths, so a change
 * in the data needs a reloadData before they match again.
 */
#include "platform/uikit/UITableView.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/coregraphics/CGContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/NSException.hpp"

namespace {
bool overlaps(const CGRect& a, const CGRect& b) {
    // The comparisons are strict, so a row that merely touches the edge of the view gets no cell.
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
}  // namespace

UITableViewReorderControl::UITableViewReorderControl(CGRect frame) : UIView(frame) {
    setOpaque(false);
    // A 44 by 44 control gives a 20 by 20 grip. The grip is not attached here; showControls adds
    // it once the control is owned by a shared_ptr.
    grip->setFrame(bounds().insetBy(12, 12));
}

void UITableViewReorderControl::draw(const CGRect&) {
    // Three grip lines, for a control whose image view shows nothing.
    if (grip->image()) return;
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    c->setFillColor(CGColor::gray(0.6));
    const CGRect b = bounds();
    // In a 44 by 44 control the bars run from x 13 to 31, with tops at 16, 21 and 26.
    for (int i = -1; i <= 1; ++i) c->fill(CGRect{b.midX() - 9, b.midY() + i * 5 - 1, 18, 2});
}

std::string describe(const UIView& view) {
    if (dynamic_cast<const UITableViewReorderControl*>(&view)) return "<UITableViewCellReorderControl>";
    // The text from typeid is chosen by the compiler and may be mangled, so it isn't a stable
    // name.
    return std::string("<") + typeid(view).name() + ">";
}

UITableView::UITableView(CGRect frame) : UIScrollView(frame) {}

void UITableView::registerCell(const std::string& identifier, CellBuilder builder) {
    builders_[identifier] = std::move(builder);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    // Pools are filled under the cell's own reuseIdentifier, so a builder must give its cells the
    // identifier it is registered with for them to be found again here.
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    // Reached only with an empty pool: a builder is needed to make a cell, not to reuse one.
    const auto it = builders_.find(identifier);
    if (it == builders_.end())
        NSException::raise("NSInternalInconsistencyException",
                           "unable to dequeue a cell with identifier '" + identifier + "'");
    return it->second();
}

long UITableView::numberOfRows(long section) const {
    // Answers 0 for a section out of range, which lets the other methods check a whole path with
    // this one call.
    return section >= 0 && section < numberOfSections() ? static_cast<long>(rows_[std::size_t(section)].size()) : 0;
}

CGRect UITableView::rectForRow(IndexPath path) const {
    if (path.item < 0 || path.item >= numberOfRows(path.section)) return {};
    const Row& r = rows_[std::size_t(path.section)][std::size_t(path.item)];
    return {0, r.y, bounds().width(), r.height};
}

std::optional<IndexPath> UITableView::rowAt(CGPoint p) const {
    // Tries the rows in order, so the cost grows with the row count; a point beside or below the
    // rows gives nullopt.
    for (long s = 0; s < numberOfSections(); ++s)
        for (long i = 0; i < numberOfRows(s); ++i)
            if (rectForRow({s, i}).contains(p)) return IndexPath{s, i};
    return std::nullopt;
}

void UITableView::recycle(std::map<IndexPath, std::shared_ptr<UITableViewCell>>::iterator it) {
    // The erase must come last, since it destroys the map entry that the iterator refers to.
    // Callers that loop have to take the next iterator before calling.
    it->second->removeFromSuperview();
    pool_[it->second->reuseIdentifier()].push_back(it->second);
    visible_.erase(it);
}

void UITableView::reloadData() {
    while (!visible_.empty()) recycle(visible_.begin());
    rows_.clear();
    swiped_.reset();
    if (deleteButton_) deleteButton_->removeFromSuperview();
    const auto source = dataSource.lock();
    const auto d = delegate.lock();
    CGFloat y = 0;
    const long sections = source ? std::max<long>(0, source->numberOfSections(*this)) : 0;
    for (long s = 0; s < sections; ++s) {
        std::vector<Row> rows;
        const long n = std::max<long>(0, source->numberOfRowsInSection(*this, s));
        for (long i = 0; i < n; ++i) {
            // Heights 44, 60 and 44 give rows at 0, 44 and 104 and a content height of 148.
            // Without a delegate a row is 44 high.
            const CGFloat h = d ? d->heightForRowAt(*this, {s, i}) : 44;
            rows.push_back({y, h});
            y += h;
        }
        rows_.push_back(std::move(rows));
    }
    // The selection is kept by position, not by content, and is dropped when that position no
    // longer exists. A vanished section counts 0 rows, so it is covered too.
    if (selected_ && selected_->item >= numberOfRows(selected_->section)) selected_.reset();
    // Must be set before the layoutSubviews call below, which would otherwise call reloadData
    // again without end.
    loaded_ = true;
    setContentSize({bounds().width(), y});
    setNeedsLayout();
    setNeedsDisplay();
    layoutSubviews();
}

void UITableView::showControls(UITableViewCell& cell, IndexPath path) {
    const auto d = delegate.lock();
    std::shared_ptr<UIView> control;
    // The control is found by its type among the subviews, because a reused cell may still carry
    // one from an earlier row.
    for (const auto& v : cell.subviews())
        if (dynamic_cast<UITableViewReorderControl*>(v.get())) control = v;
    const bool wanted = editing_ && d && d->canMoveRowAt(*this, path);
    if (!wanted) {
        if (control) control->removeFromSuperview();
        cell.setReorderControlWidth(0);
        return;
    }
    const CGRect b = cell.bounds();
    if (!control) {
        auto made = std::make_shared<UITableViewReorderControl>(CGRect{b.width() - b.height(), 0, b.height(), b.height()});
        made->addSubview(made->grip);
        control = made;
        cell.addSubview(control);
    }
    // A square as high as the cell at its right edge: x 276 to 320 in a cell of 320 by 44. The
    // same width is then taken from the content, so the labels don't run under it.
    control->setFrame({b.width() - b.height(), 0, b.height(), b.height()});
    cell.setReorderControlWidth(b.height());
}

void UITableView::layoutSubviews() {
    if (!loaded_) reloadData();
    const CGRect shown = bounds();
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Taken before recycle, which erases the current entry.
        auto next = std::next(it);
        if (it->first.item >= numberOfRows(it->first.section) || !overlaps(rectForRow(it->first), shown)) recycle(it);
        it = next;
    }
    const auto source = dataSource.lock();
    const auto d = delegate.lock();
    if (!source) return;
    for (long s = 0; s < numberOfSections(); ++s)
        for (long i = 0; i < numberOfRows(s); ++i) {
            const IndexPath path{s, i};
            const CGRect f = rectForRow(path);
            if (!overlaps(f, shown)) continue;
            // Indexing inserts an empty entry for a row without a cell. If the data source gives
            // none, the entry is erased again so that visible_ holds no null cell for showControls
            // to dereference.
            auto& cell = visible_[path];
            const bool fresh = !cell;
            if (fresh) {
                cell = source->cellForRowAt(*this, path);
                if (!cell) {
                    visible_.erase(path);
                    continue;
                }
                addSubview(cell);
            }
            cell->setFrame(f);
            // Applied to reused cells as well as kept ones, since prepareForReuse clears the flag
            // and the selected row may have scrolled out and back.
            cell->setSelected(selected_ && *selected_ == path);
            showControls(*cell, path);
            // Called once as a cell comes in, after its frame, selection and controls are set, so
            // the delegate's changes are applied on top of them.
            if (fresh && d) d->willDisplay(*this, *cell, path);
        }
    // Cells added above would otherwise cover the button.
    if (deleteButton_ && swiped_) bringSubviewToFront(deleteButton_);
}

void UITableView::draw(const CGRect&) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    c->setFillColor(separatorColor.cgColor());
    // Lines are drawn for rows in every section, in view or not; a row at 0 with height 44 gets
    // its line at 43.5.
    for (const auto& section : rows_)
        for (const auto& r : section) c->fill(CGRect{15, r.y + r.height - 0.5, bounds().width() - 15, 0.5});
}

std::shared_ptr<UITableViewCell> UITableView::cellForRow(IndexPath path) const {
    const auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

void UITableView::scrollToRow(IndexPath path, UITableViewScrollPosition position, bool animated) {
    if (path.item < 0 || path.item >= numberOfRows(path.section)) return;
    const CGRect f = rectForRow(path);
    CGPoint o = contentOffset();
    // For a row from 440 to 484 in a view 400 high, top gives 440, middle 262 and bottom 84. With
    // none the offset moves just far enough, and stays put if the row is already in view.
    switch (position) {
    case UITableViewScrollPosition::top: o.y = f.minY(); break;
    case UITableViewScrollPosition::middle: o.y = f.midY() - bounds().height() / 2; break;
    case UITableViewScrollPosition::bottom: o.y = f.maxY() - bounds().height(); break;
    case UITableViewScrollPosition::none:
        if (f.minY() < o.y) o.y = f.minY();
        else if (f.maxY() > o.y + bounds().height()) o.y = f.maxY() - bounds().height();
        break;
    }
    setContentOffset(o, animated);
    // Laid out now rather than on a later pass, because selectRow looks up the row's cell right
    // after scrolling.
    layoutSubviews();
}

void UITableView::selectRow(std::optional<IndexPath> path, bool animated, UITableViewScrollPosition position) {
    // A path that doesn't exist leaves the old selection alone, while nullopt clears it.
    if (path && (path->item < 0 || path->item >= numberOfRows(path->section))) return;
    if (selected_)
        if (auto old = cellForRow(*selected_)) old->setSelected(false, animated);
    // Stored before scrolling so that a cell made during that layout already comes up selected.
    // The delegate isn't told here; tapped does that.
    selected_ = path;
    if (!path) return;
    if (position != UITableViewScrollPosition::none) scrollToRow(*path, position, animated);
    if (auto cell = cellForRow(*path)) cell->setSelected(true, animated);
}

void UITableView::deselectRow(IndexPath path, bool animated) {
    if (!selected_ || *selected_ != path) return;
    if (auto cell = cellForRow(path)) cell->setSelected(false, animated);
    selected_.reset();
}

void UITableView::setEditing(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    swiped_.reset();
    if (deleteButton_) deleteButton_->removeFromSuperview();
    // Updates the cells on screen now; rows that scroll in later get their controls from
    // layoutSubviews.
    for (auto& [path, cell] : visible_) showControls(*cell, path);
}

void UITableView::commitDeletion() {
    // The path is copied and the swipe state cleared before the delegate runs, so it may reload
    // the table from commit. No row is removed here: the delegate has to change its data and
    // reload.
    const auto path = swiped_;
    swiped_.reset();
    if (deleteButton_) deleteButton_->removeFromSuperview();
    if (!path) return;
    if (const auto d = delegate.lock()) d->commit(*this, UITableViewCellEditingStyle::deleteStyle, *path);
}

void UITableView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    touchStart_ = touches.first()->location(this);
    reordering_.reset();
    swipeTouch_ = false;
    const auto row = rowAt(touchStart_);
    const auto d = delegate.lock();
    if (editing_ && row && d && d->canMoveRowAt(*this, *row)) {
        const CGRect f = rectForRow(*row);
        // The grab area matches the square from showControls. Returning here keeps the touch from
        // UIScrollView, so the list doesn't scroll during the drag.
        if (touchStart_.x >= f.maxX() - f.height()) {
            reordering_ = row;
            return;
        }
    }
    UIScrollView::touchesBegan(touches, event);
}

void UITableView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (reordering_ || swipeTouch_ || touches.empty()) return;
    const CGPoint p = touches.first()->location(this);
    const CGFloat dx = p.x - touchStart_.x, dy = p.y - touchStart_.y;
    const auto row = rowAt(touchStart_);
    const auto d = delegate.lock();
    // The drag must be clearly sideways: 40 left with 15 down passes, 40 left with 20 down
    // doesn't. The row is the one where the touch began, not the one now under the finger.
    if (!editing_ && row && dx <= -kSwipeToDelete && std::fabs(dy) < std::fabs(dx) / 2 && d &&
        d->canEditRowAt(*this, *row)) {
        swipeTouch_ = true;
        // Ends the scroll view's tracking of this touch; later moves and the end of the touch are
        // swallowed through swipeTouch_.
        UIScrollView::touchesCancelled(touches, event);
        swiped_ = row;
        if (!deleteButton_) {
            deleteButton_ = std::make_shared<UIButton>();
            deleteButton_->setTitle("Delete");
            deleteButton_->setTitleColor(UIColor(1, 1, 1, 1));
            deleteButton_->setBackgroundColor(UIColor(0.9, 0.2, 0.2, 1));
            // The table owns the button, so a strong pointer in its handler would form a cycle and
            // keep both alive.
            std::weak_ptr<UITableView> weak = std::static_pointer_cast<UITableView>(shared_from_this());
            deleteButton_->addTarget([weak](UIControl&, UIEvent*) {
                if (const auto t = weak.lock()) t->commitDeletion();
            }, UIControlEvents::touchUpInside);
        }
        const CGRect f = rectForRow(*row);
        deleteButton_->setFrame({f.maxX() - kDeleteWidth, f.minY(), kDeleteWidth, f.height()});
        addSubview(deleteButton_);
        return;
    }
    UIScrollView::touchesMoved(touches, event);
}

void UITableView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (reordering_) {
        const auto from = *reordering_;
        reordering_.reset();
        if (touches.empty()) return;
        const CGPoint p = touches.first()->location(this);
        const long last = numberOfRows(from.section) - 1;
        IndexPath to = from;
        // A drop outside the section goes to its first or last row, so a row never changes
        // section. A point level with the section but on no row leaves the row in place.
        if (const auto row = rowAt(p); row && row->section == from.section) to = *row;
        else if (p.y < rectForRow({from.section, 0}).minY()) to = {from.section, 0};
        else if (p.y >= rectForRow({from.section, last}).maxY()) to = {from.section, last};
        if (to != from)
            if (const auto d = delegate.lock()) d->moveRowAt(*this, from, to);
        // Reads the data source straight after moveRowAt, so the delegate must have reordered its
        // data by the time it returns.
        reloadData();
        return;
    }
    // Swallowed so that lifting the finger isn't taken as a tap, which would hide the button just
    // shown.
    if (swipeTouch_) {
        swipeTouch_ = false;
        return;
    }
    UIScrollView::touchesEnded(touches, event);
}

void UITableView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    // Drops a drag without moving the row. swiped_ is kept, so a Delete button already shown
    // stays.
    reordering_.reset();
    swipeTouch_ = false;
    UIScrollView::touchesCancelled(touches, event);
}

void UITableView::tapped(CGPoint p) {
    // While the button shows, a tap elsewhere just closes it and selects nothing.
    if (swiped_) {
        swiped_.reset();
        if (deleteButton_) deleteButton_->removeFromSuperview();
        return;
    }
    const auto row = rowAt(p);
    if (!row) return;
    // Selected before the delegate is told, so indexPathForSelectedRow already answers this row
    // inside didSelectRowAt.
    selectRow(row, false, UITableViewScrollPosition::none);
    if (const auto d = delegate.lock()) d->didSelectRowAt(*this, *row);
}
