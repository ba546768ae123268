/*
 * Makes a zone that is one key wide until its range is edited, and writes its settings as a JSON
 * object, which leaves out the file path.
 */
#include "brindle/sequencing/BRPresetZone.hpp"

BRPresetZone::BRPresetZone(std::string path, std::int32_t key)
    : maxKey(key), minKey(key), rootKey(key), filePath(std::move(path)) {}

nlohmann::json BRPresetZone::asDictionary() const {
    nlohmann::json d = nlohmann::json::object();
    d["enabled"] = enabled;
    d["loop enabled"] = loopEnabled;
    d["max key"] = maxKey;
    d["min key"] = minKey;
    d["root key"] = rootKey;
    d["pitch tracking"] = pitchTracking;
    d["waveform"] = waveform ? nlohmann::json(*waveform) : nlohmann::json();
    d["ID"] = ID ? nlohmann::json(*ID) : nlohmann::json();
    return d;
}
