/*
 * Shows one section of equally sized items as a scrolling grid, holding cells just for the items
 * in view. reloadData() reads the item count from the data source and caches it; layoutSubviews()
 * then compares item frames with the bounds, moves cells that left into pools by identifier and
 * asks the source for the missing ones. The source is expected to get its cells from
 * dequeueReusableCell(), which empties those pools first. Selection is kept as an index path and
 * put onto cells as they are laid out, so it survives scrolling.
 */
#include "platform/uikit/UICollectionView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSException.hpp"

namespace {
// Overlap of some area: an item touching the edge is out of view.
bool overlaps(const CGRect& a, const CGRect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
}  // namespace

UICollectionView::UICollectionView(CGRect frame, UICollectionViewFlowLayout layout)
    : UIScrollView(frame), layout_(layout) {}

void UICollectionView::setLayout(UICollectionViewFlowLayout l) {
    layout_ = l;
    updateContentSize();
    // Cells in view are kept; the next layout pass moves them to their new frames.
    setNeedsLayout();
}

void UICollectionView::registerCell(const std::string& identifier, CellBuilder builder) {
    builders_[identifier] = std::move(builder);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    // Cells come back to the pool named by their own reuseIdentifier(), so a builder's cell has to
    // report the identifier it was registered under to be found here again.
    auto& pool = pool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto it = builders_.find(identifier);
    if (it == builders_.end())
        NSException::raise("NSInternalInconsistencyException",
                           "could not dequeue a cell with identifier '" + identifier + "'");
    return it->second();
}

long UICollectionView::columns() const {
    const CGFloat width = bounds().width() - layout_.insetLeft - layout_.insetRight;
    const CGFloat step = layout_.itemSize.width + layout_.minimumInteritemSpacing;
    // Keeps the division below from meeting a zero or negative step.
    if (layout_.itemSize.width <= 0 || step <= 0) return 1;
    // The last column needs no gap after it, hence the extra spacing: a width of 300 with items of
    // 90 and gaps of 10 gives 310 / 100, so 3 columns. The result is at least 1, as callers divide
    // by it.
    return std::max<long>(1, long(std::floor((width + layout_.minimumInteritemSpacing) / step)));
}

CGRect UICollectionView::itemFrame(IndexPath path) const {
    const long n = columns();
    // With 3 columns, item 4 is in row 1, column 1. Gaps are not stretched, so leftover width
    // stays at the right.
    const long row = path.item / n, column = path.item % n;
    return {layout_.insetLeft + column * (layout_.itemSize.width + layout_.minimumInteritemSpacing),
            layout_.insetTop + row * (layout_.itemSize.height + layout_.minimumLineSpacing), layout_.itemSize.width,
            layout_.itemSize.height};
}

std::optional<IndexPath> UICollectionView::itemAt(CGPoint p) const {
    for (long i = 0; i < count_; ++i)
        if (itemFrame({0, i}).contains(p)) return IndexPath{0, i};
    // A point in a gap or an inset belongs to no item.
    return std::nullopt;
}

void UICollectionView::updateContentSize() {
    const long n = columns();
    // Rounds up: 7 items in 3 columns make (7 + 2) / 3 = 3 rows, with 2 line gaps between them.
    // With no items the height is 0, insets included.
    const long rows = (count_ + n - 1) / n;
    const CGFloat height = rows > 0 ? layout_.insetTop + rows * layout_.itemSize.height +
                                          (rows - 1) * layout_.minimumLineSpacing + layout_.insetBottom
                                    : 0;
    setContentSize({bounds().width(), height});
}

void UICollectionView::reloadData() {
    // The old cells go into the pools before the source is asked for new ones, so the reload can
    // reuse them.
    for (auto& [item, cell] : visible_) {
        cell->removeFromSuperview();
        pool_[cell->reuseIdentifier()].push_back(cell);
    }
    visible_.clear();
    const auto source = dataSource.lock();
    count_ = source ? std::max<long>(0, source->numberOfItemsInSection(*this, 0)) : 0;
    // A selection is an index, not a piece of data: it stays on the same position if that still
    // exists after the reload.
    if (selected_ && selected_->item >= count_) selected_.reset();
    // Must be set before layoutSubviews(), which would otherwise call back here without end.
    loaded_ = true;
    updateContentSize();
    setNeedsLayout();
    layoutSubviews();
}

void UICollectionView::layoutSubviews() {
    if (!loaded_) reloadData();
    updateContentSize();
    // The origin of a scroll view's bounds is its content offset, so this is the part of the
    // content in view.
    const CGRect shown = bounds();
    const auto source = dataSource.lock();
    // Cells out of view are pooled before the loop below asks for new ones, so a scrolled-off cell
    // can serve an item coming in during the same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first >= count_ || !overlaps(itemFrame({0, it->first}), shown)) {
            it->second->removeFromSuperview();
            pool_[it->second->reuseIdentifier()].push_back(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    if (!source) return;
    for (long i = 0; i < count_; ++i) {
        const CGRect f = itemFrame({0, i});
        if (!overlaps(f, shown)) continue;
        // The index operator creates an empty slot for a new item. If the source gives no cell the
        // slot has to go again, as other loops use the stored cells without a null check.
        auto& cell = visible_[i];
        if (!cell) {
            cell = source->cellForItemAt(*this, {0, i});
            if (!cell) {
                visible_.erase(i);
                continue;
            }
            addSubview(cell);
        }
        // Repeated for cells already in place too, so a new layout moves them and a reused cell
        // loses its former item's selection.
        cell->setFrame(f);
        cell->setSelected(selected_ && selected_->item == i);
    }
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItem(IndexPath path) const {
    const auto it = visible_.find(path.item);
    // An item out of view has no cell and gives null.
    return path.section == 0 && it != visible_.end() ? it->second : nullptr;
}

void UICollectionView::scrollToItem(IndexPath path, UICollectionViewScrollPosition position, bool animated) {
    if (path.section != 0 || path.item < 0 || path.item >= count_) return;
    const CGRect f = itemFrame(path);
    CGPoint o = contentOffset();
    switch (position) {
    case UICollectionViewScrollPosition::top: o.y = f.minY(); break;
    case UICollectionViewScrollPosition::bottom: o.y = f.maxY() - bounds().height(); break;
    // An item with its middle at 500 in a view 400 high gives an offset of 300.
    case UICollectionViewScrollPosition::centeredVertically: o.y = f.midY() - bounds().height() / 2; break;
    case UICollectionViewScrollPosition::none: return;
    }
    setContentOffset(o, animated);
    // Lays out at once instead of at the next pass, so selectItem() can find the cell of an item
    // just scrolled into view.
    layoutSubviews();
}

void UICollectionView::selectItem(std::optional<IndexPath> path, bool animated, UICollectionViewScrollPosition position) {
    // A path out of range leaves the present selection alone; no path at all clears it.
    if (path && (path->section != 0 || path->item < 0 || path->item >= count_)) return;
    if (selected_)
        if (auto old = cellForItem(*selected_)) old->setSelected(false, animated);
    // Set before scrolling, because the layout done there marks cells from this value.
    selected_ = path;
    if (!path) return;
    if (position != UICollectionViewScrollPosition::none) scrollToItem(*path, position, animated);
    if (auto cell = cellForItem(*path)) cell->setSelected(true, animated);
}

void UICollectionView::deselectItem(IndexPath path, bool animated) {
    // Deselecting an item other than the selected one changes nothing.
    if (!selected_ || *selected_ != path) return;
    if (auto cell = cellForItem(path)) cell->setSelected(false, animated);
    selected_.reset();
}

std::vector<IndexPath> UICollectionView::indexPathsForSelectedItems() const {
    return selected_ ? std::vector<IndexPath>{*selected_} : std::vector<IndexPath>{};
}

void UICollectionView::tapped(CGPoint p) {
    const auto path = itemAt(p);
    // A tap between items keeps the selection.
    if (!path) return;
    selectItem(path, false, UICollectionViewScrollPosition::none);
    // The delegate is told here and not in selectItem(), so selecting from code does not notify
    // it. Tapping the item already selected does so again.
    if (const auto d = delegate.lock()) d->didSelectItemAt(*this, *path);
}
