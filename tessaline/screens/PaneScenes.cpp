/*
 * Assembles the parameter panes from ready-made parts. A PaneBuilder makes each control, sets it
 * up and puts it in a cell of its one grid; finish then hangs that grid, between its margins,
 * under the controller's view. The builder keeps a plain reference to the controller, which
 * therefore has to outlive it. The scenes made this way are registered together with the sound
 * picker's under one storyboard name.
 */
#include "tessaline/screens/PaneScenes.hpp"

#include <algorithm>

#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIFont.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/MoreController.hpp"

namespace {
// The pad's 964 is 1024 less two margins of 30, so at that size the cells are laid out unscaled.
// The phone's width has no margin taken off.
constexpr CGSize kPadDesign{964, 768}, kPhoneDesign{736, 414};
}  // namespace

PaneBuilder::PaneBuilder(UIViewController& controller, bool phone)
    : controller_(controller), phone_(phone),
      grid_(std::make_shared<PaneGridView>(CGRect{}, phone ? kPhoneDesign : kPadDesign)) {}

// The result is in design units, which the grid scales later. On the pad a cell is 964 / 7, about
// 137.7, by 768 / 3 = 256, so column 2, row 1 starts near (275.4, 256). Column and row are not
// checked against the grid.
CGRect PaneBuilder::cell(int column, int row, int columns, int rows) const {
    const CGSize d = grid_->design();
    const CGFloat w = d.width / kColumns, h = d.height / kRows;
    return {column * w, row * h, columns * w, rows * h};
}

void PaneBuilder::placeWithCaption(const std::shared_ptr<UIView>& v, const std::string& caption, CGRect c,
                                   CGFloat side, CGFloat height) {
    PaneGridView::Placement p;
    // A height of zero means a square.
    p.size = {side, height > 0 ? height : side};
    // An empty caption leaves the pointer null, so the layout reserves no line for it.
    if (!caption.empty()) p.caption = PaneStyle::label(caption, phone_ ? 10 : 12);
    grid_->place(v, c, std::move(p));
}

std::shared_ptr<ImageKnob> PaneBuilder::smallKnob(const std::string& caption, int column, int row, int half) {
    auto k = ImageKnob::create({});
    k->imageBundle = PaneStyle::imageBundle();
    k->setTotalFrames(kKnobStripFrames);
    const CGRect c = cell(column, row);
    const CGRect part{c.minX() + half * c.width() / 2, c.minY(), c.width() / 2, c.height()};
    // On the pad half a cell is about 68.9 wide, so the side is the smaller of 90 × 0.6 = 54 and
    // 62.9.
    placeWithCaption(k, caption, part, std::min(knobSide() * 0.6, part.width() - 6));
    return k;
}

std::shared_ptr<ToggleSwitchTessaline> PaneBuilder::toggle(const std::string& caption, int column, int row) {
    auto t = makeFromArchive<ToggleSwitchTessaline>();
    t->setTitle("ON", UIControlState::selected);
    t->setTitle("OFF");
    placeWithCaption(t, caption, column, row, phone_ ? 56 : 72, phone_ ? 28 : 34);
    return t;
}

std::shared_ptr<ParameterTextButton> PaneBuilder::textButton(const std::string& caption, int column, int row, int span) {
    auto b = makeFromArchive<ParameterTextButton>();
    b->setTitle(caption);
    PaneGridView::Placement p;
    // The zero width makes the button fill its cells, less 6 on either side, so a larger span
    // gives a wider button.
    p.size = {0, phone_ ? 30.0 : 40.0};
    p.inset = 6;
    grid_->place(b, cell(column, row, span), std::move(p));
    return b;
}

std::shared_ptr<UIView> PaneBuilder::area(int column, int row, int columns, int rows) {
    auto v = std::make_shared<UIView>();
    PaneGridView::Placement p;
    p.inset = 8;
    grid_->place(v, cell(column, row, columns, rows), std::move(p));
    return v;
}

std::shared_ptr<UILabel> PaneBuilder::headsUp() {
    auto l = PaneStyle::label("", 12);
    PaneGridView::Placement p;
    // The height comes from the font and is kept, so the text stays whole when the 16-unit strip
    // is scaled down. The strip lies over the top of the first row's cells.
    p.size = {0, std::ceil(l->font().lineHeight()) + 2};
    p.keepHeight = true;
    p.inset = 0;
    grid_->place(l, {0, 0, grid_->design().width, 16}, std::move(p));
    return l;
}

std::pair<std::shared_ptr<NSLayoutConstraint>, std::shared_ptr<NSLayoutConstraint>> PaneBuilder::finish(CGFloat margin) {
    const auto root = controller_.view();
    root->setBackgroundColor(PaneStyle::background());
    auto margined = std::make_shared<MarginedView>(root->bounds());
    // The view starts at the root's bounds, and the mask makes it follow them when the root is
    // resized.
    margined->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
    root->addSubview(margined);
    return margined->install(grid_, margin);
}

std::string paneSceneIdentifier(const std::string& base) {
    return UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone ? base + "Phone" : base;
}

void registerPaneStoryboard() {
    if (UIStoryboard::isRegistered("Panes")) return;
    UIStoryboardDefinition def{"Panes", "MainPanel", {}};
    def.scenes.push_back(MainController::scene(false));
    def.scenes.push_back(MainController::scene(true));
    def.scenes.push_back(MoreController::scene(false));
    def.scenes.push_back(MoreController::scene(true));
    def.scenes.push_back(PCMController::scene());
    UIStoryboard::registerStoryboard(def);
}
