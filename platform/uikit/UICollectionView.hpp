#pragma once
// A scrolling grid of cells in one section, laid out by a flow layout (rows of equal items, left
// to right, top to bottom), filled by a data source and reporting selections to its delegate.
// Cells are dequeued by identifier from registered builders and reused when they scroll out.
// Decided here: only the items in view have cells; a tap on an item selects it (one selection at
// a time) and then tells the delegate; dequeuing an unregistered identifier raises NSException.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIScrollView.hpp"
#include "platform/uikit/UITableViewCell.hpp"

class UICollectionView;

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual long numberOfItemsInSection(UICollectionView& view, long section) = 0;
    virtual std::shared_ptr<UICollectionViewCell> cellForItemAt(UICollectionView& view, IndexPath path) = 0;
};

class UICollectionViewDelegate {
public:
    virtual ~UICollectionViewDelegate() = default;
    virtual void didSelectItemAt(UICollectionView&, IndexPath) {}
};

enum class UICollectionViewScrollPosition : unsigned { none = 0, top = 1, centeredVertically = 2, bottom = 4 };

struct UICollectionViewFlowLayout {
    CGSize itemSize{50, 50};
    CGFloat minimumLineSpacing = 10;
    CGFloat minimumInteritemSpacing = 10;
    CGFloat insetTop = 0, insetLeft = 0, insetBottom = 0, insetRight = 0;
};

class UICollectionView : public UIScrollView {
public:
    using CellBuilder = std::function<std::shared_ptr<UICollectionViewCell>()>;
    explicit UICollectionView(CGRect frame = {}, UICollectionViewFlowLayout layout = {});

    std::weak_ptr<UICollectionViewDataSource> dataSource;
    std::weak_ptr<UICollectionViewDelegate> delegate;
    const UICollectionViewFlowLayout& layout() const { return layout_; }
    void setLayout(UICollectionViewFlowLayout l);

    void registerCell(const std::string& identifier, CellBuilder builder);
    std::shared_ptr<UICollectionViewCell> dequeueReusableCell(const std::string& identifier, IndexPath path);
    void reloadData();
    long numberOfSections() const { return 1; }
    long numberOfItems(long section) const { return section == 0 ? count_ : 0; }
    // The cell shown for the item; null when it is out of view.
    std::shared_ptr<UICollectionViewCell> cellForItem(IndexPath path) const;
    CGRect itemFrame(IndexPath path) const;
    std::optional<IndexPath> itemAt(CGPoint contentPoint) const;

    void scrollToItem(IndexPath path, UICollectionViewScrollPosition position, bool animated);
    void selectItem(std::optional<IndexPath> path, bool animated, UICollectionViewScrollPosition position);
    void deselectItem(IndexPath path, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const;

    void layoutSubviews() override;

protected:
    void tapped(CGPoint contentPoint) override;
    void offsetChanged() override { setNeedsLayout(); }

private:
    long columns() const;
    void updateContentSize();
    UICollectionViewFlowLayout layout_;
    std::map<std::string, CellBuilder> builders_;
    std::map<std::string, std::vector<std::shared_ptr<UICollectionViewCell>>> pool_;
    std::map<long, std::shared_ptr<UICollectionViewCell>> visible_;
    std::optional<IndexPath> selected_;
    long count_ = 0;
    bool loaded_ = false;
};
