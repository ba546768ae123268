/*
 * Builds a small pop-up with a title, a few lines of text and a button that dismisses it. The two
 * public scene functions supply only an identifier and texts; the shared scene function wraps them
 * in two closures, one that makes the controller with its preferred size and one that fills its
 * view. The second also sets moreView, which viewDidLoad needs in order to draw the frame, so the
 * view has to be built before viewDidLoad runs.
 */
#include "tessaline/screens/InfoController.hpp"

#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/PopUpStyle.hpp"

void InfoController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto box = moreView.lock()) {
        box->layer()->setBorderColor(CGColor{0, 0, 0, 1});
        box->layer()->setBorderWidth(3);
        box->layer()->setCornerRadius(8);
    }
}

void InfoController::closePressed(UIControl&) { dismiss(true); }

UIStoryboardScene InfoController::scene(std::string identifier, std::string title, std::vector<std::string> lines) {
    UIStoryboardScene s;
    s.identifier = std::move(identifier);
    s.makeController = [](const NSCoder& coder) {
        auto c = std::make_shared<InfoController>(coder);
        c->setPreferredContentSize(kSize);
        return c;
    };
    // The closure owns the title and lines, because it runs after this function has returned. They
    // are only read inside, so the same scene can be built more than once.
    s.buildView = [title = std::move(title), lines = std::move(lines)](UIViewController& vc) {
        auto& c = static_cast<InfoController&>(vc);
        UIView& root = *c.view();
        PopUpStyle::makeRoot(root, kSize);
        auto box = std::make_shared<UIView>(CGRect{10, 10, kSize.width - 20, kSize.height - 20});
        // Centred in whatever room the presentation gives (a pop-over or a sheet).
        box->setAutoresizingMask(UIViewAutoresizing::flexibleLeftMargin | UIViewAutoresizing::flexibleRightMargin |
                                 UIViewAutoresizing::flexibleTopMargin | UIViewAutoresizing::flexibleBottomMargin);
        box->setBackgroundColor(UIColor(51 / 255.0, 51 / 255.0, 51 / 255.0, 1));
        root.addSubview(box);
        c.moreView = box;
        PopUpStyle::label(*box, title, {16, 12, box->bounds().width() - 32, 26}, 20, NSTextAlignment::center);
        // Each line takes 44 points and starts 48 below the last: three lines start at 48, 96 and
        // 144 and end at 188. The box is 280 high, so the button starts at 232; a fourth line
        // would end at 236 and run into it.
        CGFloat y = 48;
        for (const auto& line : lines) {
            PopUpStyle::label(*box, line, {20, y, box->bounds().width() - 40, 44}, 15);
            y += 48;
        }
        auto close = std::make_shared<UIButton>(CGRect{box->bounds().width() / 2 - 50, box->bounds().height() - 48, 100, 36},
                                                UIButtonType::system);
        close->setTitle("Close");
        close->setTitleColor(UIColor(0.9, 0.9, 0.9, 1));
        close->layer()->setBorderColor(CGColor{0.6, 0.6, 0.6, 1});
        close->layer()->setBorderWidth(1);
        close->layer()->setCornerRadius(4);
        close->addTarget(std::static_pointer_cast<InfoController>(c.shared_from_this()), &InfoController::closePressed,
                         UIControlEvents::touchUpInside);
        box->addSubview(close);
    };
    return s;
}

UIStoryboardScene InfoController::midiTipsScene() {
    return scene("MIDITips", "MIDI TIPS",
                 {"Every MIDI source the system offers is opened; untick one in the list to close it.",
                  "Omni plays notes of every channel; choose a channel to listen to that one only.",
                  "MIDI Learn: switch it on, touch a knob, then move a controller on your device."});
}

UIStoryboardScene InfoController::introScene() {
    return scene("IntroController", "WELCOME TO TESSALINE",
                 {"Two layers of sampled sounds play together on every key.",
                  "Tap the display to browse the presets; the arrows step through them.",
                  "The buttons beside the keyboard set velocity, keyboard look and the wheels."});
}
