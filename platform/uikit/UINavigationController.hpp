#pragma once
// A controller that shows one content controller under a navigation bar: the bar carries the
// content's `navigationItem` title and its right bar button item; bar button items run their
// action when tapped. Pushing and popping are not needed here and are not offered.
// Decided here: the bar is 44 points high at the top of the view; after each layout pass of its
// view the bar shows the content's item as the content left it (the content may replace the item
// in its own `viewDidLayoutSubviews`); the bar keeps one button view and rebinds it to the current
// item, so a new item per pass causes no new layout; the system items show "Done", "Cancel",
// "Edit" and "Save".
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIViewController.hpp"

enum class UIBarButtonSystemItem : int { done = 0, cancel = 1, edit = 2, save = 3 };

class UIBarButtonItem {
public:
    using Action = std::function<void()>;
    UIBarButtonItem(UIBarButtonSystemItem item, Action action);
    UIBarButtonItem(std::string title, Action action) : title_(std::move(title)), action_(std::move(action)) {}
    // Target and action: the action runs while the target lives.
    template <class T>
    UIBarButtonItem(UIBarButtonSystemItem item, const std::shared_ptr<T>& target, void (T::*action)())
        : UIBarButtonItem(item, [weak = std::weak_ptr<T>(target), action] {
              if (auto t = weak.lock()) ((*t).*action)();
          }) {}

    const std::string& title() const { return title_; }
    std::optional<UIBarButtonSystemItem> systemItem() const { return system_; }
    void trigger() const {
        if (action_) action_();
    }

private:
    std::string title_;
    std::optional<UIBarButtonSystemItem> system_;
    Action action_;
};

class UINavigationBar : public UIView {
public:
    static constexpr CGFloat kHeight = 44;
    explicit UINavigationBar(CGRect frame = {});
    std::shared_ptr<UILabel> titleLabel = std::make_shared<UILabel>();
    // Hidden while there is no right item.
    std::shared_ptr<UIButton> rightButton = std::make_shared<UIButton>(CGRect{}, UIButtonType::system);
    void show(const UINavigationItem& item);
    std::shared_ptr<UIBarButtonItem> rightItem() const { return right_; }
    void layoutSubviews() override;

private:
    // Views are added once the bar is held by a shared pointer.
    void installSubviews();
    std::shared_ptr<UIBarButtonItem> right_;
};

class UINavigationController : public UIViewController {
public:
    explicit UINavigationController(std::shared_ptr<UIViewController> rootViewController);

    std::shared_ptr<UIViewController> topViewController() const { return root_; }
    std::shared_ptr<UINavigationBar> navigationBar() const { return bar_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // The content hears the appearance calls this controller hears.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<UIViewController> root_;
    std::shared_ptr<UINavigationBar> bar_ = std::make_shared<UINavigationBar>();
};
