#pragma once
// Puts a presented controller's view into the presenter's window and takes it out again; the
// container views of each style (full screen, sheet, pop-over panel with arrow, alert).
#include <memory>

class UIViewController;

class UIPresentation {
public:
    static void present(const std::shared_ptr<UIViewController>& presenter,
                        const std::shared_ptr<UIViewController>& presented, bool animated);
    static void dismiss(const std::shared_ptr<UIViewController>& presenter, bool animated);
};
