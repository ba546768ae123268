#pragma once
// A one-line editable text: a touch makes it the first responder, typing inserts at the caret,
// Backspace removes the character before it, and Return asks the delegate (which by default lets
// it end editing).
// Decided here: the caret sits after the text when editing begins and after a touch on the field
// being edited; a text longer than the field scrolls sideways to keep the caret in view. The keys
// of any desktop field: Left/Right by character, Ctrl+Left/Right by word, Home/End, Shift with any
// of them extends the selection, Ctrl+A selects everything, Ctrl+Backspace removes the word before
// the caret, and Ctrl+C/X/V copy, cut and paste through `UIPasteboard`. Typing, pasting or
// Backspace replace a selection. A word is a run of letters and digits (any non-ASCII character
// counts as a letter).
// `paste` inserts the given text at the caret as typing would (line breaks become spaces).
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "platform/uikit/UIControl.hpp"
#include "platform/uikit/UIFont.hpp"

class UITextField;

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    // Return was pressed; the field ends editing when it answers true.
    virtual bool textFieldShouldReturn(UITextField& field);
};

class UITextField : public UIControl {
public:
    explicit UITextField(CGRect frame = {});

    // None until text is set or typed.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> t);
    std::string placeholder;
    UIFont font = UIFont::systemFont(17);
    UIColor textColor{0, 0, 0, 1};
    std::weak_ptr<UITextFieldDelegate> delegate;
    // Byte offset of the caret in the text.
    std::size_t caret() const { return caret_; }
    // The selected bytes, [first, second); empty when the selection is only the caret.
    std::pair<std::size_t, std::size_t> selection() const;
    void selectAll();

    void paste(const std::string& clip);
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool pressKey(UIKey key, UIKeyModifiers modifiers) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void draw(const CGRect& rect) override;

private:
    void insert(const std::string& text);
    bool eraseSelection();
    void moveCaret(std::size_t to, bool extend);
    std::size_t previousCharacter(std::size_t from) const;
    std::size_t nextCharacter(std::size_t from) const;
    std::size_t previousWord(std::size_t from) const;
    std::size_t nextWord(std::size_t from) const;
    std::optional<std::string> text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;  // the other end of the selection
};
