/*
 * Edits a string of UTF-8 bytes through two byte offsets, a caret and an anchor, with the
 * selection being what lies between them. Typing, pasting and deleting all end in insert or
 * deleteBackward, which change the text, bring both offsets together and send editingChanged;
 * plain caret moves and setText send nothing. The offsets have to stay on character boundaries,
 * because erasing, copying and measuring cut the string at them. Drawing works out the scroll, the
 * highlight and the caret from the widths of the text before those offsets.
 */
#include "platform/uikit/UITextField.hpp"

#include <algorithm>
#include <cctype>

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/NSStringDrawing.hpp"
#include "platform/uikit/UIPasteboard.hpp"

bool UITextFieldDelegate::textFieldShouldReturn(UITextField& field) {
    field.resignFirstResponder();
    return true;
}

UITextField::UITextField(CGRect frame) : UIControl(frame) {}

void UITextField::setText(std::optional<std::string> t) {
    text_ = std::move(t);
    // Both offsets move together, which drops any selection and keeps them inside the new text.
    caret_ = anchor_ = text_ ? text_->size() : 0;
    setNeedsDisplay();
}

bool UITextField::becomeFirstResponder() {
    // Read before the base call, which changes the answer. A touch on a field already being edited
    // moves the caret to the end but does not announce a second beginning.
    const bool was = isFirstResponder();
    if (!UIControl::becomeFirstResponder()) return false;
    caret_ = anchor_ = text_ ? text_->size() : 0;
    setNeedsDisplay();
    if (!was) sendActions(UIControlEvents::editingDidBegin, nullptr);
    return true;
}

// A touch on the field being edited gives up its selection, as a click in any desktop field does.
void UITextField::touchesBegan(const UITouchSet&, UIEvent*) { becomeFirstResponder(); }

std::pair<std::size_t, std::size_t> UITextField::selection() const {
    const std::size_t size = text_ ? text_->size() : 0;
    // The anchor may lie on either side of the caret, so the pair is ordered here: anchor 2 and
    // caret 0 give 0 and 2.
    const std::size_t a = std::min(anchor_, size), c = std::min(caret_, size);
    return {std::min(a, c), std::max(a, c)};
}

void UITextField::selectAll() {
    anchor_ = 0;
    caret_ = text_ ? text_->size() : 0;
    setNeedsDisplay();
}

// Removes the selection without telling anyone; false when nothing was selected.
bool UITextField::eraseSelection() {
    const auto [from, to] = selection();
    // A field without text has size 0 and ends here, so text_ is set whenever the erase below
    // runs.
    if (from == to) return false;
    text_->erase(from, to - from);
    caret_ = anchor_ = from;
    return true;
}

void UITextField::insert(const std::string& t) {
    // Leaves before the selection is erased, so an empty paste does not delete what is selected.
    if (t.empty()) return;
    // The erase is silent, so replacing a selection sends one editingChanged, not two.
    eraseSelection();
    if (!text_) text_ = std::string();
    caret_ = std::min(caret_, text_->size());
    text_->insert(caret_, t);
    caret_ += t.size();
    anchor_ = caret_;
    setNeedsDisplay();
    sendActions(UIControlEvents::editingChanged, nullptr);
}

void UITextField::insertText(const std::string& t) {
    // Gathers characters up to a line break so that they go in as one change. For "ab\ncd", "ab"
    // is inserted before the delegate is asked, so it sees the text typed so far, and "cd"
    // follows.
    std::string run;
    for (char ch : t) {
        if (ch == '\n' || ch == '\r') {
            insert(run);
            run.clear();
            const auto d = delegate.lock();
            if (d) d->textFieldShouldReturn(*this);
            else resignFirstResponder();
            continue;
        }
        run += ch;
    }
    insert(run);
}

void UITextField::paste(const std::string& clip) {
    // Flattened before inserting, not sent through insertText, where a line break would count as
    // Return.
    std::string flat = clip;
    for (char& ch : flat)
        if (ch == '\n' || ch == '\r') ch = ' ';
    insert(flat);
}

void UITextField::deleteBackward() {
    if (!text_) return;
    if (!eraseSelection()) {
        // Nothing stands before the caret, so nothing changes and no event is sent.
        if (caret_ == 0) return;
        const std::size_t from = previousCharacter(caret_);
        text_->erase(from, caret_ - from);
        caret_ = anchor_ = from;
    }
    setNeedsDisplay();
    sendActions(UIControlEvents::editingChanged, nullptr);
}

namespace {
bool isWordByte(char ch) {
    // isalnum must not get a negative value, which a plain char above 0x7F can be. Bytes from 0x80
    // up count as word bytes, so a word never ends inside a multi-byte character.
    const auto b = static_cast<unsigned char>(ch);
    return b >= 0x80 || std::isalnum(b);
}
}  // namespace

// A whole UTF-8 character: over its continuation bytes.
std::size_t UITextField::previousCharacter(std::size_t from) const {
    if (!text_ || from == 0) return 0;
    // Goes back one byte, then over continuation bytes. In "año" the ñ takes bytes 1 and 2, so
    // from offset 3 this lands on 2 and the loop goes on to 1.
    from = std::min(from, text_->size()) - 1;
    while (from > 0 && (static_cast<unsigned char>((*text_)[from]) & 0xC0) == 0x80) --from;
    return from;
}

std::size_t UITextField::nextCharacter(std::size_t from) const {
    const std::size_t size = text_ ? text_->size() : 0;
    if (from >= size) return size;
    ++from;
    while (from < size && (static_cast<unsigned char>((*text_)[from]) & 0xC0) == 0x80) ++from;
    return from;
}

// The start of the word before `from`, past the separators in between.
std::size_t UITextField::previousWord(std::size_t from) const {
    if (!text_) return 0;
    // For "Warm Pad" with two spaces after it, the first loop goes from 10 back to 8 and the
    // second to 5, the start of "Pad".
    from = std::min(from, text_->size());
    while (from > 0 && !isWordByte((*text_)[from - 1])) --from;
    while (from > 0 && isWordByte((*text_)[from - 1])) --from;
    return from;
}

// The end of the word after `from`.
std::size_t UITextField::nextWord(std::size_t from) const {
    const std::size_t size = text_ ? text_->size() : 0;
    while (from < size && !isWordByte((*text_)[from])) ++from;
    while (from < size && isWordByte((*text_)[from])) ++from;
    return from;
}

void UITextField::moveCaret(std::size_t to, bool extend) {
    caret_ = to;
    // With extend the anchor stays where it was, and that is what makes the selection grow or
    // shrink.
    if (!extend) anchor_ = to;
    setNeedsDisplay();
}

bool UITextField::pressKey(UIKey key, UIKeyModifiers m) {
    const std::size_t size = text_ ? text_->size() : 0;
    const auto [from, to] = selection();
    switch (key) {
    case UIKey::backspace:
        // Selects the word by moving the anchor, so deleteBackward removes it as a selection, in
        // one change.
        if (m.control && from == to && caret_ > 0) anchor_ = previousWord(caret_);
        deleteBackward();
        return true;
    case UIKey::left:
        // A selection given up by a plain arrow leaves the caret at its edge, as other fields do.
        if (!m.shift && from != to) moveCaret(from, false);
        else moveCaret(m.control ? previousWord(caret_) : previousCharacter(caret_), m.shift);
        return true;
    case UIKey::right:
        if (!m.shift && from != to) moveCaret(to, false);
        else moveCaret(m.control ? nextWord(caret_) : nextCharacter(caret_), m.shift);
        return true;
    case UIKey::home: moveCaret(0, m.shift); return true;
    case UIKey::end: moveCaret(size, m.shift); return true;
    case UIKey::a:
        if (!m.control) return false;
        selectAll();
        return true;
    case UIKey::c:
    case UIKey::x:
        if (!m.control) return false;
        // With nothing selected the pasteboard keeps its content, yet the key still counts as
        // handled.
        if (from != to) {
            UIPasteboard::general().setString(text_->substr(from, to - from));
            if (key == UIKey::x) deleteBackward();
        }
        return true;
    case UIKey::v:
        if (!m.control) return false;
        paste(UIPasteboard::general().string());
        return true;
    // Takes the same way as a typed line break, so both reach the delegate.
    case UIKey::enter: insertText("\n"); return true;
    // Keys of what holds the field (a panel's Escape) go on up the chain.
    case UIKey::escape:
    case UIKey::up:
    case UIKey::down: return UIControl::pressKey(key, m);
    }
    return false;
}

void UITextField::draw(const CGRect&) {
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds().insetBy(6, 0);
    NSStringAttributes attributes;
    attributes.font = font;
    const bool empty = !text_ || text_->empty();
    attributes.foregroundColor = empty ? UIColor(0.6, 0.6, 0.6, 1) : textColor;
    const NSString shown(empty ? placeholder : *text_);
    const CGSize size = shown.size(attributes);
    const CGFloat y = b.midY() - size.height / 2;
    // A text longer than the field scrolls so the caret stays in view.
    const CGFloat caretX = empty ? 0 : NSString(text_->substr(0, caret_)).size(attributes).width;
    // With 100 points of room and the caret at 150, the text shifts left by 51.5, which puts the
    // 1.5-point caret flush with the right edge. A field not being edited shows its text from the
    // start.
    const CGFloat left = b.minX() - (isFirstResponder() ? std::max<CGFloat>(0, caretX + 1.5 - b.width()) : 0);
    c->saveGState();
    c->clip(bounds());
    const auto [from, to] = selection();
    if (isFirstResponder() && from != to) {
        // Both edges are measured from the start of the text, and the highlight is filled first so
        // that the text lies on top of it.
        const CGFloat x0 = left + NSString(text_->substr(0, from)).size(attributes).width;
        const CGFloat x1 = left + NSString(text_->substr(0, to)).size(attributes).width;
        c->setFillColor(CGColor{0.7, 0.82, 1, 1});
        c->fill(CGRect{x0, y, x1 - x0, size.height});
    }
    if (!(empty && placeholder.empty())) shown.draw(CGPoint{left, y}, attributes);
    if (isFirstResponder()) {
        c->setFillColor(textColor.cgColor());
        c->fill(CGRect{left + caretX, y, 1.5, size.height});
    }
    c->restoreGState();
}
