#pragma once
// A controller of one view tree: loads its view on first use, hears its appearance and layout,
// holds child controllers, presents others modally or as pop-overs, and follows the segues its
// storyboard scene declares.
// Decided here:
// - `present` puts the presented view above everything in the window (a full-screen style fills
//   it; sheets are centred, 540 × 620 at most, on a pad and full-screen on a phone; a pop-over is
//   placed as UIPopoverPresentationController.hpp says) and cancels every touch in progress. It
//   and `dismiss` finish at once, animated or not, and call their completion before returning.
// - Presenting from a controller whose view is in no window, or that already presents one,
//   logs it and does nothing.
// - The appearance calls go to the presented controller (will/did appear) and, for styles that
//   cover the screen (full screen, page and form sheets), to the presenter (will/did disappear).
// - Status-bar, home-indicator and gesture overrides are accepted and have no effect.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIResponder.hpp"
#include "platform/uikit/UIView.hpp"

class UIStoryboard;
class UIStoryboardSegue;
class UIPopoverPresentationController;
class UIBarButtonItem;

enum class UIModalPresentationStyle : int {
    fullScreen = 0,
    pageSheet = 1,
    formSheet = 2,
    currentContext = 3,
    custom = 4,
    overFullScreen = 5,
    overCurrentContext = 6,
    popover = 7,
    none = -1,
    automatic = -2,
};

struct UINavigationItem {
    std::string title;
    // Shown at the right of a navigation controller's bar.
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem;
};

class UIViewController : public UIResponder {
public:
    UIViewController();
    explicit UIViewController(const NSCoder& coder);
    ~UIViewController() override;

    // The view, loaded on first use (`loadView`, then `viewDidLoad`).
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { view(); }
    void setView(const std::shared_ptr<UIView>& v);
    // Builds the view: the storyboard scene's builder when there is one, else a plain view.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void awakeFromNib() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // `viewWillTransition(to:with:)`: the window holding this root controller takes a new size
    // (points); its view has not been resized yet. There is no animation to coordinate with.
    virtual void viewWillTransition(CGSize) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); navigationItem_.title = title_; }
    UINavigationItem& navigationItem() { return navigationItem_; }

    // Containment.
    const std::vector<std::shared_ptr<UIViewController>>& children() const { return children_; }
    std::shared_ptr<UIViewController> parent() const { return parent_.lock(); }
    void addChild(const std::shared_ptr<UIViewController>& child);
    void removeFromParent();
    virtual void willMove(const std::shared_ptr<UIViewController>&) {}
    virtual void didMove(const std::shared_ptr<UIViewController>&) {}

    // Presentation.
    void present(const std::shared_ptr<UIViewController>& controller, bool animated,
                 std::function<void()> completion = {});
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
    UIModalPresentationStyle modalPresentationStyle() const { return style_; }
    void setModalPresentationStyle(UIModalPresentationStyle s) { style_ = s; }
    CGSize preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(CGSize s) { preferredContentSize_ = s; }
    // Made with the pop-over style; null for other styles.
    std::shared_ptr<UIPopoverPresentationController> popoverPresentationController();
    bool isBeingPresented() const { return presenting_.lock() != nullptr; }

    // Segues and scenes.
    std::shared_ptr<UIStoryboard> storyboard() const { return storyboard_; }
    const std::string& sceneIdentifier() const { return scene_; }
    // Raises NSException naming the identifier when this controller's scene declares no such segue.
    void performSegue(const std::string& identifier, const std::shared_ptr<UIResponder>& sender);
    virtual bool shouldPerformSegue(const std::string&, const std::shared_ptr<UIResponder>&) { return true; }
    virtual void prepare(UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>& sender);

    // Accepted, without effect.
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual bool prefersHomeIndicatorAutoHidden() const { return false; }
    virtual int preferredScreenEdgesDeferringSystemGestures() const { return 0; }
    void setNeedsStatusBarAppearanceUpdate() {}
    void setNeedsUpdateOfHomeIndicatorAutoHidden() {}
    void setNeedsUpdateOfScreenEdgesDeferringSystemGestures() {}

    std::shared_ptr<UIResponder> next() const override;
    UITraitCollection traitCollection() const;

    // Used by the window, the presentation and the storyboard.
    void beginAppearance(bool appearing, bool animated = false);
    void endAppearance(bool appearing, bool animated = false);
    void setStoryboard(std::shared_ptr<UIStoryboard> s, std::string scene) {
        storyboard_ = std::move(s);
        scene_ = std::move(scene);
    }
    // The view in the window that holds the presented view (its container).
    std::shared_ptr<UIView> presentationContainer() const { return container_; }

private:
    friend class UIPresentation;
    std::shared_ptr<UIView> view_;
    std::string title_;
    UINavigationItem navigationItem_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::weak_ptr<UIViewController> parent_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::shared_ptr<UIView> container_;  // for a presented controller
    UIModalPresentationStyle style_ = UIModalPresentationStyle::automatic;
    CGSize preferredContentSize_;
    std::shared_ptr<UIPopoverPresentationController> popover_;
    std::shared_ptr<UIStoryboard> storyboard_;
    std::string scene_;
    bool loading_ = false;
};
