#include "platform/uikit/UITextField.hpp"

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/NSStringDrawing.hpp"

bool UITextFieldDelegate::textFieldShouldReturn(UITextField& field) {
    field.resignFirstResponder();
    return true;
}

UITextField::UITextField(CGRect frame) : UIControl(frame) {}

void UITextField::setText(std::optional<std::string> t) {
    text_ = std::move(t);
    caret_ = text_ ? text_->size() : 0;
    setNeedsDisplay();
}

bool UITextField::becomeFirstResponder() {
    const bool was = isFirstResponder();
    if (!UIControl::becomeFirstResponder()) return false;
    caret_ = text_ ? text_->size() : 0;
    setNeedsDisplay();
    if (!was) sendActions(UIControlEvents::editingDidBegin, nullptr);
    return true;
}

void UITextField::touchesBegan(const UITouchSet&, UIEvent*) {
    if (!isFirstResponder()) becomeFirstResponder();
}

void UITextField::insert(const std::string& t) {
    if (t.empty()) return;
    if (!text_) text_ = std::string();
    caret_ = std::min(caret_, text_->size());
    text_->insert(caret_, t);
    caret_ += t.size();
    setNeedsDisplay();
    sendActions(UIControlEvents::editingChanged, nullptr);
}

void UITextField::insertText(const std::string& t) {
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
    std::string flat = clip;
    for (char& ch : flat)
        if (ch == '\n' || ch == '\r') ch = ' ';
    insert(flat);
}

void UITextField::deleteBackward() {
    if (!text_ || caret_ == 0) return;
    // A whole UTF-8 character: back over its continuation bytes.
    std::size_t from = caret_ - 1;
    while (from > 0 && (static_cast<unsigned char>((*text_)[from]) & 0xC0) == 0x80) --from;
    text_->erase(from, caret_ - from);
    caret_ = from;
    setNeedsDisplay();
    sendActions(UIControlEvents::editingChanged, nullptr);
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
    if (!(empty && placeholder.empty())) shown.draw(CGPoint{b.minX(), y}, attributes);
    if (isFirstResponder()) {
        const CGFloat x = b.minX() + (empty ? 0 : NSString(text_->substr(0, caret_)).size(attributes).width);
        c->setFillColor(textColor.cgColor());
        c->fill(CGRect{x, y, 1.5, size.height});
    }
}
