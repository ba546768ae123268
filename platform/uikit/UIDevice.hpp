#pragma once
// The device the program runs on.
// Decided here: a desktop is a pad. The setting BRINDLE_UI_IDIOM ("phone" or "pad") chooses
// otherwise, and tests choose with `setUserInterfaceIdiom` (the test driver makes it phone).
#include <string>

#include "platform/uikit/UITraitCollection.hpp"

class UIDevice {
public:
    static UIDevice& current();
    UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }
    std::string systemName() const { return "Linux"; }
    std::string model() const { return idiom_ == UIUserInterfaceIdiom::phone ? "iPhone" : "iPad"; }
    UITraitCollection traitCollection() const;

private:
    UIDevice();
    UIUserInterfaceIdiom idiom_;
};
