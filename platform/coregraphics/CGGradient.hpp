#pragma once
// A linear colour ramp of stops at locations 0…1.
// Decided here: stops may share a location (a hard edge there; the earlier stop lies below it);
// without locations the stops are spread evenly; locations are taken as given, in order.
#include <memory>
#include <optional>
#include <vector>

#include "platform/coregraphics/CGColor.hpp"

enum class CGGradientDrawingOptions : unsigned { none = 0, drawsBeforeStartLocation = 1, drawsAfterEndLocation = 2 };
inline constexpr CGGradientDrawingOptions operator|(CGGradientDrawingOptions a, CGGradientDrawingOptions b) {
    return CGGradientDrawingOptions(unsigned(a) | unsigned(b));
}
inline constexpr bool hasOption(CGGradientDrawingOptions set, CGGradientDrawingOptions o) {
    return (unsigned(set) & unsigned(o)) != 0;
}

class CGGradient {
public:
    struct Stop {
        CGColor color;
        CGFloat location;
    };
    // Null when there are no colours or the locations' count differs from the colours'.
    static std::shared_ptr<CGGradient> create(const CGColorSpaceRef& space, const std::vector<CGColor>& colors,
                                              const std::optional<std::vector<CGFloat>>& locations = std::nullopt);
    explicit CGGradient(std::vector<Stop> stops) : stops_(std::move(stops)) {}
    const std::vector<Stop>& stops() const { return stops_; }
    // The colour at location t: the last stop at t where stops repeat, clamped at the ends.
    CGColor colorAt(CGFloat t) const;

private:
    std::vector<Stop> stops_;
};
