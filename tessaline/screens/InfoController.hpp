#pragma once
// A small information pop-up: a framed box of texts and a close button. Two scenes use it: the
// MIDI tips the settings pop-up opens ("MIDITips") and the first-run welcome ("IntroController").
// Decided here: both scenes are built in code, 420 × 300 points, texts of our own.
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIControl.hpp"
#include "platform/uikit/UIViewController.hpp"

struct UIStoryboardScene;

class InfoController : public UIViewController {
public:
    InfoController() = default;
    explicit InfoController(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene midiTipsScene();
    static UIStoryboardScene introScene();
    static constexpr CGSize kSize{420, 300};

    std::weak_ptr<UIView> moreView;

    void viewDidLoad() override;
    void closePressed(UIControl& sender);

private:
    static UIStoryboardScene scene(std::string identifier, std::string title, std::vector<std::string> lines);
};
