#pragma once
// The one shared source of the controls' theme colours: the current theme, a background and a
// font colour per theme, a cycle of five accent colours handed out one after another to new
// controls (one counter for both themes, not reset by a theme change), and two signal colours.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/uikit/UIColor.hpp"

enum class BRTheme { basic, midnight };

class BRStylist {
public:
    static BRStylist& sharedInstance();

    BRTheme theme() const { return theme_; }
    void setTheme(BRTheme t) { theme_ = t; }
    UIColor bgColor() const { return bgColors_.at(theme_); }
    UIColor fontColor() const { return fontColors_.at(theme_); }
    // Advances the cycle: from a fresh stylist the 2nd, 3rd, 4th, 5th, then 1st colour, and so on.
    UIColor nextColor();
    UIColor colorForTrueValue() const { return UIColor(35.0 / 255, 206.0 / 255, 92.0 / 255, 1); }
    UIColor colorForFalseValue() const { return UIColor(1, 22.0 / 255, 22.0 / 255, 1); }

    // Tests only: back to a fresh stylist (theme midnight, counter 0).
    void resetForTesting();

private:
    BRStylist();
    BRTheme theme_ = BRTheme::midnight;
    std::map<BRTheme, UIColor> bgColors_;
    std::map<BRTheme, UIColor> fontColors_;
    std::map<BRTheme, std::vector<UIColor>> colorCycle_;
    std::int64_t counter_ = 0;
};
