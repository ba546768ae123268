/*
 * Creates the shared screen and device on first use, each with one environment variable that can
 * override its default, and derives the device's traits from both.
 */
#include "platform/uikit/UIScreen.hpp"

#include <cstdlib>
#include <string>

#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIWindow.hpp"

UIScreen::UIScreen() {
    if (const char* s = std::getenv("BRINDLE_UI_SCALE")) {
        // atof() gives 0 for text that is not a number, so "abc", "0" and "-2" all leave the scale
        // at 1, while "1.5" is taken as it is.
        double v = std::atof(s);
        if (v > 0) scale_ = v;
    }
}

UIScreen& UIScreen::main() {
    // Never deleted, so it stays usable while static objects are destroyed at exit.
    static UIScreen* screen = new UIScreen;
    return *screen;
}

CGRect UIScreen::bounds() const {
    if (auto w = UIWindow::keyWindow()) return {{0, 0}, w->bounds().size};
    return {{0, 0}, size_};
}

UIDevice::UIDevice() : idiom_(UIUserInterfaceIdiom::pad) {
    if (const char* s = std::getenv("BRINDLE_UI_IDIOM")) {
        std::string v = s;
        if (v == "phone") idiom_ = UIUserInterfaceIdiom::phone;
    }
}

UIDevice& UIDevice::current() {
    static UIDevice* device = new UIDevice;
    return *device;
}

UITraitCollection UIDevice::traitCollection() const {
    UITraitCollection t;
    t.userInterfaceIdiom = idiom_;
    t.displayScale = UIScreen::main().scale();
    if (idiom_ == UIUserInterfaceIdiom::phone) t.horizontalSizeClass = UIUserInterfaceSizeClass::compact;
    return t;
}
