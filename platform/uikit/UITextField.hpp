#pragma once
// A one-line editable text: a touch makes it the first responder, typing inserts at the caret,
// Backspace removes the character before it, and Return asks the delegate (which by default lets
// it end editing).
// Decided here: the caret sits after the text when editing begins and moves only by typing;
// `paste` inserts the given text at the caret as typing would (line breaks become spaces).
#include <memory>
#include <optional>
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

    void paste(const std::string& clip);
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void draw(const CGRect& rect) override;

private:
    void insert(const std::string& text);
    std::optional<std::string> text_;
    std::size_t caret_ = 0;
};
