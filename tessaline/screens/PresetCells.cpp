/*
 * Builds the two kinds of preset browser row and lays out their buttons. Subviews and tap handlers
 * are attached on the first `configure` or `layoutSubviews`, not in the constructors, because the
 * handlers need `shared_from_this`. Selection drives the layout: `setSelected` stores the strip's
 * width in the `stripWidth` constraint and asks for a layout, and `layoutSubviews` reads it back
 * to place the strip and shorten the label. A tap travels through `wire` to the cell's `onAction`.
 */
#include "tessaline/screens/PresetCells.hpp"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIFont.hpp"
#include "platform/uikit/UIImage.hpp"
#include "tessaline/presets/PresetBank.hpp"

namespace {
constexpr CGFloat kStripFontPoints = 13;

// A strip button's title in the largest font up to 13 points its height holds, 9 at least.
void fitTitle(UIButton& button) {
    const UIFont font = UIFont::systemFont(kStripFontPoints);
    const CGFloat room = button.bounds().height() - 1;
    // Scales 13 points by the room over the line height and rounds down. With a line height of 16
    // and a button 14 high, the room is 13 and 13 × 13 / 16 = 10.56 gives 10 points. A button
    // without height would give a negative size, which the clamp lifts to 9.
    const CGFloat size = std::clamp<CGFloat>(std::floor(kStripFontPoints * room / font.lineHeight()), 9, kStripFontPoints);
    button.titleLabel()->setFont(font.withSize(size));
    button.setNeedsDisplay();
}

// Phones get a smaller name so a row's text fits beside its buttons.
void usePhoneFont(UITableViewCell& cell) {
    if (UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone)
        cell.textLabel()->setFont(UIFont::systemFont(14));
}

std::shared_ptr<UIButton> stripButton(const std::string& title) {
    auto b = std::make_shared<UIButton>();
    b->setTitle(title);
    b->setTitleColor(UIColor(1, 1, 1, 1));
    b->setBackgroundColor(UIColor(0.25, 0.25, 0.27, 1));
    b->titleLabel()->setFont(UIFont::systemFont(kStripFontPoints));
    return b;
}

template <class Cell>
void wire(Cell& cell, const std::shared_ptr<UIButton>& button, const char* name) {
    // The cell owns the button and the button owns the handler, so the handler holds the cell
    // weakly to avoid a cycle. The cell must already be owned by a `shared_ptr` here.
    std::weak_ptr<Cell> weak = std::static_pointer_cast<Cell>(cell.shared_from_this());
    // `name` is captured as a bare pointer and has to outlive the button, as string literals do.
    // `onAction` is looked up at the tap, so it may be set or replaced after wiring.
    button->addTarget([weak, name](UIControl&, UIEvent*) {
        if (const auto c = weak.lock(); c && c->onAction) c->onAction(*c, name);
    }, UIControlEvents::touchUpInside);
}

// Buttons side by side filling a strip.
void lineUp(UIView& strip, const std::vector<std::shared_ptr<UIButton>>& buttons) {
    const CGRect b = strip.bounds();
    const CGFloat w = buttons.empty() ? 0 : b.width() / CGFloat(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Each button gives up a point on either side: a 172-point strip split in three has slots
        // of about 57.3 and buttons of about 55.3.
        buttons[i]->setFrame({w * CGFloat(i) + 1, 2, w - 2, b.height() - 4});
        fitTitle(*buttons[i]);
    }
}
}  // namespace

PresetCell::PresetCell() : UITableViewCell(UITableViewCellStyle::defaultStyle, "PresetCell") {
    favoriteButton = std::make_shared<UIButton>();
    duplicateButton = stripButton("Copy");
    renameButton = stripButton("Rename");
    shareButton = stripButton("Share");
    stripWidth = std::make_shared<NSLayoutConstraint>(buttonStrip, NSLayoutAttribute::width, 0);
}

void PresetCell::build() {
    // A second pass would add the handlers again, and one tap would then call `onAction` twice.
    if (built_) return;
    built_ = true;
    usePhoneFont(*this);
    for (const auto& b : {duplicateButton, renameButton, shareButton}) buttonStrip->addSubview(b);
    contentView()->addSubview(buttonStrip);
    contentView()->addSubview(favoriteButton);
    stripWidth->setActive(true);
    wire(*this, favoriteButton, "favorite");
    wire(*this, duplicateButton, "duplicate");
    wire(*this, renameButton, "rename");
    wire(*this, shareButton, "share");
    // Brings colour, strip width and visibility in line with the current selection, which may not
    // have changed since construction.
    setSelected(isSelected());
}

void PresetCell::configure(const std::optional<InstrumentPreset>& p, std::optional<std::uint8_t> programNumber,
                           std::optional<std::uint8_t> bankNumber, bool isFavorite) {
    build();
    preset = p;
    std::string text;
    // Bank 2, program 5 and the name "Lead" give "2 ▸ 5: Lead"; without a bank it is "5: Lead". An
    // empty preset leaves just the numbers.
    if (bankNumber) text += std::to_string(*bankNumber) + " \u25b8 ";
    if (programNumber) text += std::to_string(*programNumber) + ": ";
    textLabel()->setText(text + (p ? p->name : ""));
    favoriteButton->setImage(UIImage::named(isFavorite ? "br_favfilled" : "br_fav"));
}

void PresetCell::setSelected(bool s, bool animated) {
    UITableViewCell::setSelected(s, animated);
    textLabel()->setTextColor(s ? UIColor(1, 1, 1, 1) : UIColor(0.75, 0.75, 0.78, 1));
    stripWidth->setConstant(s ? kStripWidth : 0);
    buttonStrip->setHidden(!s);
    setNeedsLayout();
}

void PresetCell::layoutSubviews() {
    build();
    // The base class goes first because the label's frame is read and narrowed below. In a
    // selected row 400 wide and 44 high, the strip starts at 228 and the square star at 184; a
    // label starting at 16 gets 168.
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const CGFloat strip = stripWidth->constant(), star = b.height();
    buttonStrip->setFrame({b.width() - strip, 0, strip, b.height()});
    favoriteButton->setFrame({b.width() - strip - star, 0, star, b.height()});
    lineUp(*buttonStrip, {duplicateButton, renameButton, shareButton});
    CGRect label = textLabel()->frame();
    label.size.width = std::max<CGFloat>(0, b.width() - strip - star - label.minX());
    textLabel()->setFrame(label);
}

PresetCollectionCell::PresetCollectionCell() : UITableViewCell(UITableViewCellStyle::defaultStyle, "PresetCollectionCell") {
    editButton = stripButton("Edit");
    shareButton = stripButton("Share");
    stripWidth = std::make_shared<NSLayoutConstraint>(editStrip, NSLayoutAttribute::width, 0);
}

void PresetCollectionCell::build() {
    if (built_) return;
    built_ = true;
    usePhoneFont(*this);
    editStrip->addSubview(editButton);
    editStrip->addSubview(shareButton);
    contentView()->addSubview(editStrip);
    stripWidth->setActive(true);
    wire(*this, editButton, "edit");
    wire(*this, shareButton, "share");
}

void PresetCollectionCell::configure() {
    build();
    textLabel()->setText((bankText ? *bankText + ": " : std::string()) +
                         (collection ? collection->name : std::string("No collection defined in cell")));
    // A reused row may now hold another collection or another `isEditable`, so the buttons'
    // visibility is worked out again even if the selection stays the same.
    setSelected(isSelected());
}

void PresetCollectionCell::setSelected(bool s, bool animated) {
    UITableViewCell::setSelected(s, animated);
    stripWidth->setConstant(s ? kStripWidth : 0);
    editButton->setHidden(!(s && isEditable));
    // Share depends on the collection's actual type; a null collection fails the cast and hides
    // the button.
    shareButton->setHidden(!(s && dynamic_cast<const PresetBank*>(collection.get())));
    setNeedsLayout();
}

void PresetCollectionCell::layoutSubviews() {
    build();
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    const CGFloat strip = stripWidth->constant();
    editStrip->setFrame({b.width() - strip, 0, strip, b.height()});
    // The buttons stack with 2 points above, between and below: at a height of 44, edit covers 2 …
    // 21 and share 23 … 42. Each keeps its place when the other is hidden.
    editButton->setFrame({0, 2, strip, b.height() / 2 - 3});
    shareButton->setFrame({0, b.height() / 2 + 1, strip, b.height() / 2 - 3});
    fitTitle(*editButton);
    fitTitle(*shareButton);
    CGRect label = textLabel()->frame();
    label.size.width = std::max<CGFloat>(0, b.width() - strip - label.minX());
    textLabel()->setFrame(label);
}
