/*
 * Turns the LV2 plug-ins that lilv finds into registered audio components. A scan reads the lilv
 * world, drops what cannot be hosted and gives the rest a type and a repeatable subtype;
 * publishing then compares it with the components registered before, adding and withdrawing as
 * needed. The first scan and later rescans run under one process-wide mutex, and the change
 * notification goes out after its release. A separate table with its own lock numbers the URIs
 * that hosted plug-ins ask about.
 */
#include "platform/audiotoolbox/LV2Plugins.hpp"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/audiotoolbox/AULV2AudioUnit.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {
const os_log_t& lv2Log() {
    static const os_log_t& log = os_log_create_lasting("io.brindle.platform", "lv2");
    return log;
}

// What the host gives; hardRTCapable and inPlaceBroken describe the plug-in, they ask for nothing.
const std::set<std::string>& providedFeatures() {
    static const std::set<std::string> features{LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                                LV2_BUF_SIZE__boundedBlockLength, LV2_CORE__hardRTCapable,
                                                LV2_CORE__inPlaceBroken};
    return features;
}

// 32-bit FNV-1a: each byte is XORed in, then the hash is multiplied modulo 2^32. Unlike std::hash,
// its result is fixed by the algorithm, which descriptions that must match across runs depend on.
// The unsigned char keeps bytes above 127 from being sign-extended.
std::uint32_t fnv1a(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// The URI nodes that ports and plug-in classes are compared with. They are owned here and need the
// world they were made in, so pass this by reference and let it end before the world.
struct Nodes {
    explicit Nodes(LilvWorld* w)
        : audio(lilv_new_uri(w, LV2_CORE__AudioPort)),
          control(lilv_new_uri(w, LV2_CORE__ControlPort)),
          input(lilv_new_uri(w, LV2_CORE__InputPort)),
          output(lilv_new_uri(w, LV2_CORE__OutputPort)),
          atom(lilv_new_uri(w, LV2_ATOM__AtomPort)),
          midiEvent(lilv_new_uri(w, LV2_MIDI__MidiEvent)),
          optional(lilv_new_uri(w, LV2_CORE__connectionOptional)),
          latency(lilv_new_uri(w, LV2_CORE__reportsLatency)),
          instrument(lilv_new_uri(w, LV2_CORE__InstrumentPlugin)) {}
    ~Nodes() {
        for (LilvNode* n : {audio, control, input, output, atom, midiEvent, optional, latency, instrument})
            lilv_node_free(n);
    }
    LilvNode *audio, *control, *input, *output, *atom, *midiEvent, *optional, *latency, *instrument;
};

// Takes over the node and frees it, so use it just for lilv calls that return a new node, such as
// a port's name. A port's symbol is borrowed and must not come through here. A null node gives an
// empty string.
std::string text(LilvNode* node) {
    std::string s = node ? lilv_node_as_string(node) : "";
    lilv_node_free(node);
    return s;
}

// The plug-in's ports, or the reason it cannot be hosted.
bool readPorts(const LilvPlugin* p, const Nodes& n, std::vector<LV2PortInfo>& ports, std::string& why) {
    const std::uint32_t count = lilv_plugin_get_num_ports(p);
    std::vector<float> mins(count), maxs(count), defs(count);
    lilv_plugin_get_port_ranges_float(p, mins.data(), maxs.data(), defs.data());
    for (std::uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
        LV2PortInfo info;
        info.index = i;
        info.symbol = lilv_node_as_string(lilv_port_get_symbol(p, port));
        info.name = text(lilv_port_get_name(p, port));
        const bool in = lilv_port_is_a(p, port, n.input), out = lilv_port_is_a(p, port, n.output);
        using K = LV2PortInfo::Kind;
        if (lilv_port_is_a(p, port, n.audio) && (in || out)) {
            info.kind = in ? K::AudioIn : K::AudioOut;
        } else if (lilv_port_is_a(p, port, n.control) && (in || out)) {
            info.kind = in ? K::ControlIn : K::ControlOut;
            // lilv reports NaN for a value the plug-in does not state. A missing default takes the
            // minimum settled two lines above, so the order matters: with no range at all the port
            // gets 0, 1 and 0.
            info.minValue = std::isnan(mins[i]) ? 0.0f : mins[i];
            info.maxValue = std::isnan(maxs[i]) ? 1.0f : maxs[i];
            info.defaultValue = std::isnan(defs[i]) ? info.minValue : defs[i];
            info.reportsLatency = out && lilv_port_has_property(p, port, n.latency);
        } else if (lilv_port_is_a(p, port, n.atom) && lilv_port_supports_event(p, port, n.midiEvent) && (in || out)) {
            info.kind = in ? K::MIDIIn : K::MIDIOut;
        } else if (!lilv_port_has_property(p, port, n.optional)) {
            why = "port \"" + info.symbol + "\" is of a kind the host does not provide";
            return false;
        }
        // An optional port of an unsupported kind arrives here as Unused. It is still listed, so
        // in an accepted plug-in the position in the vector equals the port index.
        ports.push_back(std::move(info));
    }
    return true;
}

// The order of the tests decides: a plug-in with audio in, audio out and MIDI in is a music device
// when its class is instrument, and a music effect otherwise. Without audio input, MIDI in and
// audio out are enough for a music device. 0 means a shape that is not listed, such as audio out
// alone.
OSType typeFor(const LilvPlugin* p, const Nodes& n, const LV2PluginInfo& info) {
    using K = LV2PortInfo::Kind;
    const auto audioIn = info.count(K::AudioIn), audioOut = info.count(K::AudioOut);
    const auto midiIn = info.count(K::MIDIIn), midiOut = info.count(K::MIDIOut);
    const bool instrumentClass = lilv_node_equals(lilv_plugin_class_get_uri(lilv_plugin_get_class(p)), n.instrument);
    if (audioOut && midiIn && (instrumentClass || !audioIn)) return kAudioUnitType_MusicDevice;
    if (audioIn && audioOut) return midiIn ? kAudioUnitType_MusicEffect : kAudioUnitType_Effect;
    if (midiIn && midiOut && !audioIn && !audioOut) return kAudioUnitType_MIDIProcessor;
    return 0;
}

struct Current {
    std::mutex mutex;  // one scan at a time; guards the fields below
    std::shared_ptr<LV2Scan> scan;
    std::map<std::string, AudioComponent> components;  // by URI, those registered now
};
Current& current() {
    static Current c;
    return c;
}

// Registers the scan's plug-ins and withdraws those it lacks; true when anything changed.
bool publish(Current& c, const std::shared_ptr<LV2Scan>& scan) {
    // The caller holds c.mutex throughout.
    bool changed = false;
    std::map<std::string, AudioComponent> now;
    for (const auto& info : scan->plugins()) {
        // The registry keeps the factory, so the scan is held weakly; a strong pointer would keep
        // a replaced world loaded.
        std::weak_ptr<LV2Scan> weak = scan;
        const std::string uri = info.uri;
        AudioComponentFactory factory = [weak, uri](const AudioComponentDescription& d,
                                                    AudioComponentInstantiationOptions o) -> std::shared_ptr<AUAudioUnit> {
            auto s = weak.lock();
            // This takes the mutex of Current, which is not recursive, so the fallback must not
            // run while publish is working.
            if (!s) s = LV2PluginsCurrent();
            return std::make_shared<AULV2AudioUnit>(d, o, s, uri);
        };
        bool one = false;
        now[uri] = AudioComponentRegisterQuietly(info.description, info.author.empty() ? info.name : info.author + ": " + info.name,
                                                 1, std::move(factory), &one);
        changed = changed || one;
    }
    std::vector<std::string> gone;
    // With A and B registered before and B and C found now, A is withdrawn here; C was registered
    // above.
    for (const auto& [uri, component] : c.components)
        if (!now.count(uri)) {
            AudioComponentWithdraw(component);
            gone.push_back(uri);
            changed = true;
        }
    c.components = std::move(now);
    // This lets go of the previous scan, whose world is freed unless a unit still holds it.
    c.scan = scan;
    if (!gone.empty()) AULV2AudioUnit::invalidateUnitsOf(gone);
    return changed;
}
}  // namespace

std::uint32_t LV2PluginInfo::count(LV2PortInfo::Kind kind) const {
    return static_cast<std::uint32_t>(std::count_if(ports.begin(), ports.end(), [&](const auto& p) { return p.kind == kind; }));
}

// The pointers in lilvPlugins_ belong to the world and end with it.
LV2Scan::~LV2Scan() {
    if (world_) lilv_world_free(static_cast<LilvWorld*>(world_));
}

// The result points into plugins_, which does not change after make, so it is valid as long as the
// scan lives.
const LV2PluginInfo* LV2Scan::find(const std::string& uri) const {
    for (const auto& p : plugins_)
        if (p.uri == uri) return &p;
    return nullptr;
}

// Type, subtype and manufacturer decide the match; the flags of `desc` are ignored.
const LV2PluginInfo* LV2Scan::find(const AudioComponentDescription& desc) const {
    for (const auto& p : plugins_)
        if (p.description.componentType == desc.componentType && p.description.componentSubType == desc.componentSubType &&
            p.description.componentManufacturer == desc.componentManufacturer)
            return &p;
    return nullptr;
}

const void* LV2Scan::lilvPlugin(const std::string& uri) const {
    for (std::size_t i = 0; i < plugins_.size(); ++i)
        if (plugins_[i].uri == uri) return lilvPlugins_[i];
    return nullptr;
}

std::shared_ptr<LV2Scan> LV2Scan::make() {
    std::shared_ptr<LV2Scan> scan(new LV2Scan);
    LilvWorld* world = lilv_world_new();
    // Stored at once, so the destructor frees the world even if a later step throws.
    scan->world_ = world;
    lilv_world_load_all(world);
    const Nodes nodes(world);
    std::vector<std::pair<std::string, const LilvPlugin*>> found;
    const LilvPlugins* all = lilv_world_get_all_plugins(world);
    LILV_FOREACH (plugins, it, all) {
        const LilvPlugin* p = lilv_plugins_get(all, it);
        found.emplace_back(lilv_node_as_uri(lilv_plugin_get_uri(p)), p);
    }
    // Sorting makes clashes resolve in URI order, independent of the order in which lilv lists the
    // plug-ins.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::set<OSType> usedSubtypes;
    for (const auto& [uri, p] : found) {
        std::string why;
        LilvNodes* required = lilv_plugin_get_required_features(p);
        LILV_FOREACH (nodes, it, required) {
            const std::string feature = lilv_node_as_uri(lilv_nodes_get(required, it));
            // The first missing feature is kept as the reason; the loop still finishes so that the
            // collection is freed below.
            if (!providedFeatures().count(feature) && why.empty()) why = "it requires the feature " + feature;
        }
        lilv_nodes_free(required);
        LV2PluginInfo info;
        info.uri = uri;
        // The body is empty because readPorts leaves its reason in `why`, which the next test
        // picks up.
        if (why.empty() && !readPorts(p, nodes, info.ports, why)) {}
        if (!why.empty()) {
            // Once per process: a rescan finds the same plug-ins again.
            static std::mutex loggedMutex;
            static std::set<std::string> logged;
            std::lock_guard<std::mutex> lock(loggedMutex);
            if (logged.insert(uri).second)
                os_log_with_type(lv2Log(), OSLogType::info, "LV2 plug-in " + uri + " left out: " + why);
            continue;
        }
        const OSType type = typeFor(p, nodes, info);
        // Unlisted shapes are passed over without a log line.
        if (!type) continue;
        info.name = text(lilv_plugin_get_name(p));
        info.author = text(lilv_plugin_get_author_name(p));
        // Subtype 0 acts as a wildcard in component searches, so it is skipped, also when the
        // increment wraps. If two URIs both hash to 500, the earlier gets 500 and the later 501,
        // even when their types differ.
        OSType subtype = fnv1a(uri);
        while (subtype == 0 || usedSubtypes.count(subtype)) ++subtype;
        usedSubtypes.insert(subtype);
        info.description = {type, subtype, kAudioUnitManufacturer_LV2, 0, 0};
        // Both vectors must grow together, since lilvPlugin uses an index into one for the other.
        scan->plugins_.push_back(std::move(info));
        scan->lilvPlugins_.push_back(p);
    }
    return scan;
}

std::shared_ptr<LV2Scan> LV2PluginsCurrent() {
    // Called before locking, because the first scan takes the same mutex.
    LV2PluginsScanOnce();
    std::lock_guard<std::mutex> lock(current().mutex);
    return current().scan;
}

void LV2PluginsScanOnce() {
    static std::once_flag once;
    // Callers that arrive during the first scan wait here until it has been published.
    std::call_once(once, [] {
        auto& c = current();
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!c.scan) publish(c, LV2Scan::make());
    });
}

bool LV2PluginsRescan() {
    // Gives the rescan a published set to compare with, even when it is the first call in the
    // process.
    LV2PluginsScanOnce();
    auto& c = current();
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        changed = publish(c, LV2Scan::make());
    }
    // Posted after the lock is released, so an observer can call LV2PluginsCurrent without
    // blocking on it.
    if (changed) NSNotificationCenter::defaultCenter().post(kAudioComponentRegistrationsChangedNotification);
    return changed;
}

namespace {
struct URIDs {
    std::mutex mutex;
    std::unordered_map<std::string, std::uint32_t> ids;
    std::deque<std::string> uris;  // a deque keeps the strings' addresses for unmap
};
URIDs& urids() {
    static URIDs u;
    return u;
}
}  // namespace

std::uint32_t LV2URIDMap(const char* uri) {
    if (!uri) return 0;
    auto& u = urids();
    std::lock_guard<std::mutex> lock(u.mutex);
    // Ids are positions in `uris` plus one, because 0 stands for no URID: the first URI gets 1. A
    // known URI keeps its entry and id.
    auto [it, added] = u.ids.try_emplace(uri, static_cast<std::uint32_t>(u.uris.size() + 1));
    if (added) u.uris.emplace_back(uri);
    return it->second;
}

const char* LV2URIDUnmap(std::uint32_t urid) {
    auto& u = urids();
    std::lock_guard<std::mutex> lock(u.mutex);
    // 0 and ids not handed out yet give null. Entries are never removed, so the returned string
    // outlives the lock.
    return urid >= 1 && urid <= u.uris.size() ? u.uris[urid - 1].c_str() : nullptr;
}
