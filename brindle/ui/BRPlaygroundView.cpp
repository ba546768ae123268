/*
 * Builds simple demonstration screens and runs a repeating handler. BRPlaygroundView keeps a
 * running yPosition: each added view is placed there, then the position moves on and the view's
 * own height follows it. BRLiveViewController leaves placement to a stack view, which is created
 * when the first row is added if it does not exist yet. BRPlaygroundLoop queues one delayed call
 * at a time on the main queue, and each update queues the next.
 */
#include "brindle/ui/BRPlaygroundView.hpp"

#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSException.hpp"
#include "platform/uikit/NSLayoutConstraint.hpp"

BRPlaygroundView::BRPlaygroundView(CGRect frame) : UIView(frame) {
    setBackgroundColor(BRStylist::sharedInstance().bgColor());
}

BRPlaygroundView::BRPlaygroundView(const NSCoder& coder) : UIView(coder) {
    throw NSException("NSInternalInconsistencyException", "init(coder:) has not been implemented");
}

std::shared_ptr<UILabel> BRPlaygroundView::makeLabel(const std::string& text, CGFloat fontSize) {
    // The 60 points are a margin of 30 on each side, matching the least x in addSubview: in a view
    // 500 wide the label runs from 30 to 470.
    auto l = std::make_shared<UILabel>(CGRect{0, 0, bounds().width() - 60, elementHeight});
    l->setText(text);
    l->setTextColor(BRStylist::sharedInstance().fontColor());
    l->setFont(UIFont::boldSystemFont(fontSize));
    return l;
}

std::shared_ptr<UILabel> BRPlaygroundView::addTitle(const std::string& text) {
    auto l = makeLabel(text, 24);
    l->setTextAlignment(NSTextAlignment::center);
    addSubview(l);
    return l;
}

std::shared_ptr<UILabel> BRPlaygroundView::addLabel(const std::string& text) {
    auto l = makeLabel(text, 20);
    addSubview(l);
    return l;
}

void BRPlaygroundView::addSubview(const std::shared_ptr<UIView>& view) {
    if (!view) {
        BRLog("Unable to create view in addSubview");
        return;
    }
    CGRect f = view->frame();
    f.origin.y = double(yPosition);
    if (f.origin.x < 30) f.origin.x = 30;
    view->setFrame(f);
    UIView::addSubview(view);
    // With the defaults, a label 30 high is placed at 25 and moves the position to 25 + 30 + 25 =
    // 80. Fractions of a point are dropped, so a height of 30.7 also counts as 30.
    yPosition += std::int64_t(std::trunc(view->frame().height())) + spacing;
    CGRect own = frame();
    // The height is replaced, not merely raised: a view created 1000 high becomes 80 high after
    // that first label.
    own.size.height = double(yPosition);
    setFrame(own);
}

// MARK: live view controller

void BRLiveViewController::loadView() {
    stackView = std::make_shared<UIStackView>(CGRect{0, 0, 400, 100});
    stackView->setAxis(UILayoutConstraintAxis::vertical);
    stackView->setAlignment(UIStackViewAlignment::center);
    stackView->setDistribution(UIStackViewDistribution::fillEqually);
    stackView->setSpacing(10);
    setView(stackView);
}

void BRLiveViewController::addTitle(const std::string& text) {
    auto l = std::make_shared<UILabel>();
    l->setText(text);
    l->setTextAlignment(NSTextAlignment::center);
    l->setTextColor(BRStylist::sharedInstance().fontColor());
    l->setFont(UIFont::boldSystemFont(24));
    heightAnchor(l).constraint(80)->setActive(true);
    addView(l);
}

std::shared_ptr<UILabel> BRLiveViewController::addLabel(const std::string& text) {
    auto l = std::make_shared<UILabel>(CGRect{0, 0, 400, 80});
    l->setText(text);
    l->setTextColor(BRStylist::sharedInstance().fontColor());
    l->setFont(UIFont::systemFont(18));
    heightAnchor(l).constraint(80)->setActive(true);
    addView(l);
    return l;
}

void BRLiveViewController::addView(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    // stackView is null until loadView has run, so this must come before the row is added.
    loadViewIfNeeded();
    const CGFloat h = view->frame().height();
    // Rows are at least 60 high: a view of height 45 gets 60, one of 120 keeps 120. Constant sizes
    // involve no second view, so they can be activated before the row joins the stack.
    NSLayoutConstraint::activate({widthAnchor(view).constraint(400), heightAnchor(view).constraint(h <= 60 ? 60 : h)});
    stackView->addArrangedSubview(view);
}

// MARK: loop

std::shared_ptr<BRPlaygroundLoop> BRPlaygroundLoop::create(double every, std::function<void()> handler) {
    auto loop = std::make_shared<BRPlaygroundLoop>(every, std::move(handler));
    // Runs before create returns, so the handler cannot yet use the returned pointer. An empty
    // handler would throw std::bad_function_call here.
    loop->internalHandler();
    loop->schedule();
    return loop;
}

void BRPlaygroundLoop::schedule() {
    std::weak_ptr<BRPlaygroundLoop> weak = shared_from_this();
    // duration is read for each wait, so a change takes effect from the next one queued. A loop
    // freed or stopped during the wait makes this block do nothing.
    DispatchQueue::main().asyncAfter(duration, [weak] {
        if (auto self = weak.lock(); self && !self->stopped_) self->update();
    });
}

void BRPlaygroundLoop::update() {
    internalHandler();
    // Checked after the handler, so a handler that calls stop prevents any further call.
    if (!stopped_) schedule();
}
