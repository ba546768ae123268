#pragma once
// The system's LV2 plug-ins in the component registry, read through liblilv from the folders of
// $LV2_PATH (lilv's default folders when it is unset). Decided here:
// - Instruments are music devices; plug-ins with audio in and out are effects (music effects when
//   they also take MIDI); plug-ins with MIDI in and out and no audio are MIDI processors. Other
//   shapes are not listed.
// - Every plug-in is registered under kAudioUnitManufacturer_LV2 with a subtype hashed from its
//   URI, so the description stays the same across runs; a clash moves the later URI (in URI
//   order) to the next free subtype. The name is "Author: Name".
// - The host gives urid map and unmap, options (sample rate, block lengths) and bounded block
//   length. A plug-in requiring another feature, or with a required port of a kind the host does
//   not feed, is left out with one log line.
// - The first search of the registry that could match an LV2 plug-in scans once; a rescan that
//   finds another set posts kAudioComponentRegistrationsChangedNotification, withdraws the plug-ins
//   that left, and invalidates their running units.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AudioComponent.hpp"

struct LV2PortInfo {
    enum class Kind { AudioIn, AudioOut, ControlIn, ControlOut, MIDIIn, MIDIOut, Unused };
    std::uint32_t index = 0;
    Kind kind = Kind::Unused;
    std::string symbol, name;
    float minValue = 0, maxValue = 1, defaultValue = 0;
    bool reportsLatency = false;
};

struct LV2PluginInfo {
    std::string uri, name, author;
    AudioComponentDescription description;
    std::vector<LV2PortInfo> ports;
    std::uint32_t count(LV2PortInfo::Kind kind) const;
};

// One lilv world and the plug-ins it found. Units keep the scan they were made from alive, so
// their plug-in's library stays loaded after a rescan.
class LV2Scan {
public:
    ~LV2Scan();
    LV2Scan(const LV2Scan&) = delete;
    LV2Scan& operator=(const LV2Scan&) = delete;

    const std::vector<LV2PluginInfo>& plugins() const { return plugins_; }
    const LV2PluginInfo* find(const std::string& uri) const;
    const LV2PluginInfo* find(const AudioComponentDescription& desc) const;
    // The lilv plug-in (const LilvPlugin*) by URI; lilv is used under `mutex()` only.
    const void* lilvPlugin(const std::string& uri) const;
    std::mutex& mutex() const { return mutex_; }

    // Reads the folders now; logs each plug-in left out (once per process).
    static std::shared_ptr<LV2Scan> make();

private:
    LV2Scan() = default;
    void* world_ = nullptr;  // LilvWorld*
    std::vector<LV2PluginInfo> plugins_;
    std::vector<const void*> lilvPlugins_;  // in the order of plugins_
    mutable std::mutex mutex_;
};

// The scan registered now (scanning first when none was made yet).
std::shared_ptr<LV2Scan> LV2PluginsCurrent();
void LV2PluginsScanOnce();
// Scans again; true (and the change notification posted) when the set of plug-ins differs.
bool LV2PluginsRescan();

// URIDs of the host, shared by every hosted plug-in; the map is thread-safe.
std::uint32_t LV2URIDMap(const char* uri);
const char* LV2URIDUnmap(std::uint32_t urid);
