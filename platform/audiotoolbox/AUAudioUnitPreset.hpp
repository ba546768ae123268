#pragma once
// A preset of a unit: a number and a name. Factory presets have numbers of 0 and above.
#include <memory>
#include <string>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"

class AUAudioUnitPreset {
public:
    NSInteger number() const { return number_; }
    void setNumber(NSInteger n) { number_ = n; }
    // Absent until set.
    const std::string* name() const { return hasName_ ? &name_ : nullptr; }
    void setName(std::string n) { name_ = std::move(n); hasName_ = true; }

private:
    NSInteger number_ = 0;
    std::string name_;
    bool hasName_ = false;
};
