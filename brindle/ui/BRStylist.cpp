/*
 * Fills the per-theme colour maps once, when sharedInstance() is first called, then steps one
 * counter through the cycle of the current theme. The lookups use at(), which throws on a missing
 * key, so a new BRTheme value needs an entry in all three maps.
 */
#include "brindle/ui/BRStylist.hpp"

namespace {
UIColor rgb(int r, int g, int b) { return UIColor(r / 255.0, g / 255.0, b / 255.0, 1); }
}  // namespace

BRStylist::BRStylist() {
    const CGFloat night = CGFloat(0.1019608f);
    bgColors_ = {{BRTheme::basic, UIColor::white()}, {BRTheme::midnight, UIColor(night, night, night, 1)}};
    fontColors_ = {{BRTheme::basic, UIColor::black()}, {BRTheme::midnight, UIColor::white()}};
    std::vector<UIColor> cycle = {rgb(165, 26, 216), rgb(238, 66, 102), rgb(244, 96, 54), rgb(36, 110, 185),
                                  rgb(14, 173, 105)};
    colorCycle_ = {{BRTheme::basic, cycle}, {BRTheme::midnight, cycle}};
}

BRStylist& BRStylist::sharedInstance() {
    // Never deleted, so the reference stays usable while other statics are destroyed at exit.
    static BRStylist* stylist = new BRStylist;
    return *stylist;
}

UIColor BRStylist::nextColor() {
    const auto& colors = colorCycle_.at(theme_);
    ++counter_;
    if (counter_ >= std::int64_t(colors.size())) counter_ = 0;
    return colors[std::size_t(counter_)];
}

void BRStylist::resetForTesting() {
    theme_ = BRTheme::midnight;
    counter_ = 0;
}
