/*
 * Shows a list of sound names over the presenting screen and reports each pick to its delegate by
 * layer and name. The presenter fills in the names, the layer, the delegate and the selected sound
 * before the picker appears; viewDidLoad connects the list and viewDidAppear loads it and scrolls
 * to the selected sound. A pick leaves the picker open, so several sounds can be tried, and Done
 * or a tap on the background closes it.
 */
#include "tessaline/screens/PCMController.hpp"

#include <algorithm>

#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UIFont.hpp"
#include "platform/uikit/UIGestureRecognizer.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/controls/SmallViews.hpp"
#include "tessaline/screens/PaneLayout.hpp"

namespace {
// Used for both the cell's first frame and the layout's item size, which must agree for the
// label's margins to hold.
constexpr CGSize kSoundCellSize{190, 40};
}  // namespace

void PCMController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The outlets are weak and are checked one by one, so a missing view skips its own setup and
    // leaves the rest working.
    if (const auto c = containerView.lock()) {
        c->layer()->setBorderColor(CGColor{0, 0, 0, 1});
        c->layer()->setBorderWidth(4);
        c->layer()->setCornerRadius(4);
        c->setClipsToBounds(true);
    }
    // The recogniser belongs to a view that the picker owns, so its action must not hold the
    // picker strongly.
    std::weak_ptr<PCMController> weak = std::static_pointer_cast<PCMController>(shared_from_this());
    if (const auto b = backgroundView.lock())
        b->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer&) {
            if (const auto picker = weak.lock()) picker->handleTap();
        }));
    if (const auto list = collectionView.lock()) {
        const auto self = std::static_pointer_cast<PCMController>(shared_from_this());
        list->dataSource = std::static_pointer_cast<UICollectionViewDataSource>(self);
        list->delegate = std::static_pointer_cast<UICollectionViewDelegate>(self);
        list->registerCell(cellIdentifier, [] {
            // Made at the item's size, so the label's margins hold when the cell is placed.
            auto cell = std::make_shared<CollectionViewCell>(CGRect{{0, 0}, kSoundCellSize}, cellIdentifier);
            auto label = PaneStyle::label("", 15);
            label->setFrame(cell->contentView()->bounds().insetBy(6, 0));
            label->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
            // The content view owns the label; the cell's own outlet to it is weak.
            cell->contentView()->addSubview(label);
            cell->soundLabel = label;
            // Called by hand, after the label is in place, because a cell made in code has no nib
            // to trigger it.
            cell->awakeFromNib();
            return std::static_pointer_cast<UICollectionViewCell>(cell);
        });
    }
}

void PCMController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    const auto list = collectionView.lock();
    if (!list) return;
    // Reloaded before the selection, so that the item count tested below is that of the current
    // names.
    list->reloadData();
    if (sfzNames.empty()) return;
    // With a shared name the first entry is marked: for Low Sine, High Sine, Low Sine and the
    // selected name Low Sine, that is item 0.
    const auto it = std::find(sfzNames.begin(), sfzNames.end(), selectedSound);
    if (it == sfzNames.end()) return;
    const IndexPath path{0, it - sfzNames.begin()};
    if (path.item >= list->numberOfItems(0)) return;
    list->scrollToItem(path, UICollectionViewScrollPosition::centeredVertically, true);
    list->selectItem(path, true, UICollectionViewScrollPosition::centeredVertically);
}

long PCMController::numberOfItemsInSection(UICollectionView&, long) { return static_cast<long>(sfzNames.size()); }

// Cells are reused, so the text is set on every call. The checked access throws for an item beyond
// the names, which means that a change to sfzNames must be followed by reloadData before the list
// asks for cells again.
std::shared_ptr<UICollectionViewCell> PCMController::cellForItemAt(UICollectionView& view, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view.dequeueReusableCell(cellIdentifier, path));
    if (!cell) return nullptr;
    if (const auto label = cell->soundLabel.lock()) label->setText(sfzNames.at(path.item));
    return cell;
}

// The range is tested before the name is read. Just the name goes to the delegate, not the
// position, so entries that share a name cannot be told apart by the receiver.
void PCMController::didSelectItemAt(UICollectionView&, IndexPath path) {
    if (path.item < 0 || path.item >= static_cast<long>(sfzNames.size())) return;
    selectedSound = sfzNames[path.item];
    if (const auto d = delegate.lock()) d->soundSelected(layer, selectedSound);
}

// Closing reports nothing, as each pick was already reported when it was made.
void PCMController::donePressed() { dismiss(true); }
void PCMController::handleTap() { dismiss(true); }

UIStoryboardScene PCMController::scene() {
    UIStoryboardScene s;
    s.identifier = "SoundPicker";
    s.makeController = [](const NSCoder& coder) {
        auto c = std::make_shared<PCMController>(coder);
        c->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
        return c;
    };
    s.buildView = [](UIViewController& vc) {
        auto& c = static_cast<PCMController&>(vc);
        const auto root = vc.view();
        const CGRect b = root->bounds();
        auto background = std::make_shared<UIView>(b);
        background->setBackgroundColor(UIColor(0, 0, 0, 0.5));
        background->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
        // Added before the container, so it lies beneath it: a tap on the container does not land
        // on the background and leaves the picker open.
        root->addSubview(background);
        // At least 20 points stay free on each side. A 1024 × 768 screen gets the full 620 × 520,
        // while 667 × 375 gets 620 × 335.
        const CGFloat w = std::min<CGFloat>(620, b.width() - 40), h = std::min<CGFloat>(520, b.height() - 40);
        auto container = std::make_shared<UIView>(CGRect{(b.width() - w) / 2, (b.height() - h) / 2, w, h});
        container->setBackgroundColor(UIColor(34 / 255.0, 34 / 255.0, 34 / 255.0, 1));
        // With all four margins flexible the container keeps its size and stays centred when the
        // screen changes; the size itself is worked out once, here.
        container->setAutoresizingMask(UIViewAutoresizing::flexibleLeftMargin | UIViewAutoresizing::flexibleRightMargin |
                                       UIViewAutoresizing::flexibleTopMargin | UIViewAutoresizing::flexibleBottomMargin);
        root->addSubview(container);
        // Ends 10 points from the right edge and 38 from the top, within the strip of 44 points
        // left above the list.
        auto done = std::make_shared<UIButton>(CGRect{w - 90, 6, 80, 32});
        done->setTitle("Done");
        std::weak_ptr<PCMController> weak = std::static_pointer_cast<PCMController>(c.shared_from_this());
        done->addTarget([weak](UIControl&, UIEvent*) {
            if (const auto picker = weak.lock()) picker->donePressed();
        }, UIControlEvents::touchUpInside);
        container->addSubview(done);
        UICollectionViewFlowLayout layout;
        // At the full width of 620 the insets leave 604 points, enough for three cells: 3 × 190 +
        // 2 × 6 = 582.
        layout.itemSize = kSoundCellSize;
        layout.minimumInteritemSpacing = 6;
        layout.minimumLineSpacing = 6;
        layout.insetTop = layout.insetBottom = layout.insetLeft = layout.insetRight = 8;
        auto list = std::make_shared<UICollectionView>(CGRect{0, 44, w, h - 44}, layout);
        container->addSubview(list);
        // The view tree owns these three views and the outlets just point at them; viewDidLoad
        // needs them set to connect the tap and the list.
        c.backgroundView = background;
        c.containerView = container;
        c.collectionView = list;
    };
    return s;
}
