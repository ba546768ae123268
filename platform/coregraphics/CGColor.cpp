/*
 * Hands every caller the same colour space, created on first use.
 */
#include "platform/coregraphics/CGColor.hpp"

std::shared_ptr<CGColorSpace> CGColorSpace::createDeviceRGB() {
    static const auto space = std::make_shared<CGColorSpace>();
    return space;
}
