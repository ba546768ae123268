#pragma once
// The environment a view is shown in: idiom, display scale and size classes.
// Decided here: the idiom is pad on a desktop; tests and the setting BRINDLE_UI_IDIOM=phone
// make it phone (see UIDevice). Size classes follow the idiom: regular on pad, compact width
// on phone.
#include "platform/coregraphics/CGGeometry.hpp"

enum class UIUserInterfaceIdiom : int { unspecified = -1, phone = 0, pad = 1, tv = 2, carPlay = 3, mac = 5 };
enum class UIUserInterfaceSizeClass : int { unspecified = 0, compact = 1, regular = 2 };
enum class UIUserInterfaceStyle : int { unspecified = 0, light = 1, dark = 2 };

struct UITraitCollection {
    UIUserInterfaceIdiom userInterfaceIdiom = UIUserInterfaceIdiom::pad;
    CGFloat displayScale = 1;
    UIUserInterfaceSizeClass horizontalSizeClass = UIUserInterfaceSizeClass::regular;
    UIUserInterfaceSizeClass verticalSizeClass = UIUserInterfaceSizeClass::regular;
    UIUserInterfaceStyle userInterfaceStyle = UIUserInterfaceStyle::light;
    friend bool operator==(const UITraitCollection&, const UITraitCollection&) = default;
};
