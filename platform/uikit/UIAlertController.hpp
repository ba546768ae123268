#pragma once
// An alert: a title, a message and buttons (actions), shown centred over a dimmed window.
// Decided here: a tap on an action's button dismisses the alert first, then runs the action's
// handler; the alert is 270 points wide; actions are laid out in a row when there are two,
// else in a column, in the order added (cancel-style actions last, as the platform shows them).
// Return triggers the only action or else the first default-style one, Escape the cancel-style one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.hpp"

class UIAlertAction {
public:
    enum class Style { defaultStyle = 0, cancel = 1, destructive = 2 };
    using Handler = std::function<void(UIAlertAction&)>;
    UIAlertAction(std::string title, Style style, Handler handler = {})
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<UIAlertAction> make(std::string title, Style style, Handler handler = {}) {
        return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
    }
    const std::string& title() const { return title_; }
    Style style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    void run() {
        if (handler_) handler_(*this);
    }

private:
    std::string title_;
    Style style_;
    Handler handler_;
    bool enabled_ = true;
};

class UIAlertController : public UIViewController {
public:
    enum class Style { actionSheet = 0, alert = 1 };
    UIAlertController(std::string title, std::string message, Style style);
    static std::shared_ptr<UIAlertController> make(std::string title, std::string message, Style style = Style::alert) {
        return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
    }

    const std::string& message() const { return message_; }
    Style preferredStyle() const { return style_; }
    void addAction(const std::shared_ptr<UIAlertAction>& action) { actions_.push_back(action); }
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
    // What a tap on the action's button does; false for an unknown title.
    bool triggerAction(const std::string& title);

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool pressKey(UIKey key, UIKeyModifiers modifiers) override;

private:
    std::string message_;
    Style style_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
};
