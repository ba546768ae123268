#pragma once
// Puts a presented controller's view into the presenter's window and takes it out again; the
// container views of each style (full screen, sheet, pop-over panel with arrow, alert).
// Decided here: a presentation is laid out in the space of the window's root view, with its
// bounds, transform and centre, so a root scaled to the window (the standalone's pad layout)
// shows its pop-ups at the same scale and inside the same area; the window keeps them there.
#include <memory>

class UIView;
class UIViewController;

class UIPresentation {
public:
    static void present(const std::shared_ptr<UIViewController>& presenter,
                        const std::shared_ptr<UIViewController>& presented, bool animated);
    static void dismiss(const std::shared_ptr<UIViewController>& presenter, bool animated);
    // Whether `view` holds a presentation (a child of the window that is not its root's view).
    static bool isContainer(const UIView& view);
    // Gives the container the root view's bounds, transform and centre, when they differ.
    static void matchRoot(UIView& container, const UIView& root);
};
