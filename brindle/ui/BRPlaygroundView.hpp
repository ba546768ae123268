#pragma once
// Conveniences for a demonstration screen: a view that stacks what is added to it in one column
// and grows to fit, a controller over a vertical stack view of fixed-width rows, and a loop that
// calls a handler at a fixed period on the main run loop.
// Decided here: the loop holds itself weakly and ends with `stop()` or when it is freed.
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIStackView.hpp"
#include "platform/uikit/UIView.hpp"
#include "platform/uikit/UIViewController.hpp"

class BRPlaygroundView : public UIView {
public:
    // The frame constructor and then `setup()`, so a subclass's content is built.
    template <class T = BRPlaygroundView>
    static std::shared_ptr<T> create(CGRect frame = {0, 0, 500, 1000}) {
        auto v = std::make_shared<T>(frame);
        v->setup();
        return v;
    }
    explicit BRPlaygroundView(CGRect frame);
    // Interface files are not supported: throws NSException.
    explicit BRPlaygroundView(const NSCoder& coder);

    CGFloat elementHeight = 30;
    std::int64_t yPosition = 25;
    std::int64_t spacing = 25;

    virtual void setup() {}
    virtual std::shared_ptr<UILabel> addTitle(const std::string& text);
    virtual std::shared_ptr<UILabel> addLabel(const std::string& text);
    // Places the view at the foot of the column (x at least 30) and grows to fit.
    void addSubview(const std::shared_ptr<UIView>& view);

private:
    std::shared_ptr<UILabel> makeLabel(const std::string& text, CGFloat fontSize);
};

class BRLiveViewController : public UIViewController {
public:
    using UIViewController::UIViewController;
    std::shared_ptr<UIStackView> stackView;

    void loadView() override;
    virtual void addTitle(const std::string& text);
    virtual std::shared_ptr<UILabel> addLabel(const std::string& text);
    virtual void addView(const std::shared_ptr<UIView>& view);
};

class BRPlaygroundLoop : public std::enable_shared_from_this<BRPlaygroundLoop> {
public:
    // Calls the handler at once, then every `every` seconds.
    static std::shared_ptr<BRPlaygroundLoop> create(double every, std::function<void()> handler);
    static std::shared_ptr<BRPlaygroundLoop> createWithFrequency(double frequency, std::function<void()> handler) {
        return create(1 / frequency, std::move(handler));
    }
    BRPlaygroundLoop(double duration, std::function<void()> handler)
        : internalHandler(std::move(handler)), duration(duration) {}

    std::function<void()> internalHandler = [] {};
    double duration;

    virtual void update();
    void stop() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    void schedule();
    bool stopped_ = false;
};
