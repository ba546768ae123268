/*
 * Pairs colours with locations when a gradient is made, then finds the colour at a location by
 * walking the stops in order and mixing the two neighbours. The walk expects ascending locations,
 * which create does not sort or check.
 */
#include "platform/coregraphics/CGGradient.hpp"

std::shared_ptr<CGGradient> CGGradient::create(const CGColorSpaceRef&, const std::vector<CGColor>& colors,
                                               const std::optional<std::vector<CGFloat>>& locations) {
    if (colors.empty()) return nullptr;
    if (locations && locations->size() != colors.size()) return nullptr;
    std::vector<Stop> stops;
    stops.reserve(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Three colours without locations get 0, 0.5 and 1; a single colour is handled apart
        // because the division would be by zero.
        CGFloat t = locations ? (*locations)[i] : (colors.size() == 1 ? 0.0 : CGFloat(i) / CGFloat(colors.size() - 1));
        stops.push_back({colors[i], t});
    }
    return std::make_shared<CGGradient>(std::move(stops));
}

CGColor CGGradient::colorAt(CGFloat t) const {
    if (stops_.empty()) return CGColor::clear();
    if (t <= stops_.front().location) {
        // At the first location itself the last stop there wins.
        std::size_t i = 0;
        while (i + 1 < stops_.size() && stops_[i + 1].location <= t) ++i;
        return stops_[i].color;
    }
    for (std::size_t i = 0; i + 1 < stops_.size(); ++i) {
        const Stop& s0 = stops_[i];
        const Stop& s1 = stops_[i + 1];
        // The half-open test skips pairs that share a location, so the division below never sees a
        // zero span.
        if (t >= s0.location && t < s1.location) {
            CGFloat f = (t - s0.location) / (s1.location - s0.location);
            return {s0.color.red + (s1.color.red - s0.color.red) * f,
                    s0.color.green + (s1.color.green - s0.color.green) * f,
                    s0.color.blue + (s1.color.blue - s0.color.blue) * f,
                    s0.color.alpha + (s1.color.alpha - s0.color.alpha) * f};
        }
    }
    // Reached at or past the last location.
    return stops_.back().color;
}
