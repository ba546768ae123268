#pragma once
// The about pane: texts about the instrument, a contact button that writes a mail to the maker
// through the mail composer, and link controls (website, more apps, the video thumbnail and the
// "Watch the Video" button under it) that open the web page.
// Decided here: the storyboard "About" holds the pad scene "AboutController" and the phone scene
// "iPhoneAboutController", both built in code; whether mail can be sent is asked before a
// composer is made; the page opens in the desktop's browser, and the video button opens it as
// the thumbnail above it does, since a button named so that did nothing would look broken.
#include <memory>
#include <string>

#include "platform/uikit/MFMailComposeViewController.hpp"
#include "platform/uikit/UIGestureRecognizer.hpp"
#include "platform/uikit/UIImageView.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/controls/ButtonControls.hpp"

struct UIStoryboardScene;

class AboutController : public UIViewController, public MFMailComposeViewControllerDelegate {
public:
    static constexpr const char* contactAddress = "hello@tessaline.example";
    static constexpr const char* webPageAddress = "https://tessaline.example/";
    static constexpr const char* mailSubject = "From Tessaline";

    AboutController() = default;
    explicit AboutController(const NSCoder& coder) : UIViewController(coder) {}
    static UIStoryboardScene scene(bool phone);
    // Registered once; later calls do nothing.
    static void registerStoryboard();

    std::weak_ptr<PresetUIButton> contactButton;
    std::weak_ptr<PresetUIButton> websiteButton;
    std::weak_ptr<PresetUIButton> videoButton;
    std::weak_ptr<PresetUIButton> moreAppsButton;

    void viewDidLoad() override;
    void videoThumbnailTapped(UIGestureRecognizer& sender);
    void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                               const std::optional<NSError>& error) override;

    void sendEmail();
    // Asks the desktop to open the linked page; returns its address.
    std::string openLink();
};
