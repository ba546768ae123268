#pragma once
// One instrument parameter as the Conductor and the screens share it: its audio-unit parameter
// (full key "tessaline" + key string) and the MIDI controllers learned for it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AUParameter.hpp"
#include "tessaline/audio/BaseParameter.hpp"

class InstrumentParameter {
public:
    // `initialValue` is normalized, or a sound number for the layer sounds.
    InstrumentParameter(BaseParameter baseParameter, float initialValue);

    BaseParameter baseParameter;
    std::string instrumentID;
    std::vector<std::uint8_t> midiControllers;
    std::string identifierPrefix = "tessaline";
    std::optional<float> defaultOverride;
    std::shared_ptr<AUParameter> param;

    std::string fullKey() const { return identifierPrefix + baseParameter.identifier(); }
    // Remakes `param` and sets it to `initialValue`.
    void makeParameter(float initialValue);
};
