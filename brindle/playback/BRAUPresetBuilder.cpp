/*
 * Turns a list of sample descriptions into one property-list text and writes it to disk. Small
 * helpers each render one piece at a fixed indentation, `layer` joins such pieces into one layer,
 * and `buildInstrument` wraps the finished layers and file references in the document.
 * `createAUPreset` drives this in a single pass over the list, gathering two texts side by side:
 * the layers and the file references. A sample number ties the two together, since a zone names
 * its file only by that number. Text is appended strictly in document order, so the order of calls
 * is the order of keys in the result.
 */
#include "brindle/playback/BRAUPresetBuilder.hpp"

#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NumberText.hpp"

std::optional<SampleTriggerMode> SampleTriggerMode::fromRaw(std::string_view raw) {
    if (raw == "hold") return Hold;
    if (raw == "trigger") return Trigger;
    if (raw == "loop") return Loop;
    if (raw == "repeat") return Repeat;
    return std::nullopt;
}

std::string SampleTriggerMode::rawValue() const {
    switch (value_) {
        case Hold: return "hold";
        case Trigger: return "trigger";
        case Loop: return "loop";
        case Repeat: return "repeat";
    }
    // Reached only when `value_` holds something outside the four enumerators, for instance after
    // a cast from an int.
    return "trigger";
}

namespace {
// The base for numbering distinct files: the first gets this value, the second 268435458, and so
// on.
constexpr std::int64_t kFirstSampleNumber = 268435457;  // 0x10000001
// This and the next two are the unshifted values, used as they stand by the default layer, whose
// ID is 0. `layerConnections` adds 256 per layer to them.
constexpr std::int64_t kPitchDestination = 816840704;
constexpr std::int64_t kGainDestination = 1343225856;
constexpr std::int64_t kVelocitySource = 536870912;
// Goes into the document verbatim; no argument influences it.
constexpr const char* kData = "AAAAAAAAAAAAAAAEAAADhAAAAAAAAAOFAAAAAAAAA4YAAAAAAAADhwAAAAA=";

// Depths of the pieces inside the document, four spaces a level.
constexpr int kTop = 1, kInstrument = 2, kLayer = 4, kLayerItem = 5;

// Quotes are left alone because the result is only used as element content, where XML allows them.
// It works byte by byte, and the bytes of a multi-byte UTF-8 character never equal these three
// ASCII characters, so such text passes unchanged.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// Property-list text, one element a line.
struct Text {
    std::string out;

    // Writes `text` raw, so callers must escape free text first. Depth 2 gives eight spaces.
    void line(int depth, std::string_view text) {
        out.append(static_cast<std::size_t>(depth) * 4, ' ');
        out += text;
        out += '\n';
    }
    void key(int depth, std::string_view key) { line(depth, "<key>" + escaped(key) + "</key>"); }
    void integer(int depth, std::string_view k, std::int64_t v) {
        key(depth, k);
        line(depth, "<integer>" + std::to_string(v) + "</integer>");
    }
    // Takes the number as finished text so that its digits reach the file exactly as given; `real`
    // is the variant that formats a double.
    void realText(int depth, std::string_view k, const std::string& text) {
        key(depth, k);
        line(depth, "<real>" + text + "</real>");
    }
    void real(int depth, std::string_view k, double v) { realText(depth, k, swiftDescription(v)); }
    void boolean(int depth, std::string_view k, bool v) {
        key(depth, k);
        line(depth, v ? "<true/>" : "<false/>");
    }
    void string(int depth, std::string_view k, std::string_view v) {
        key(depth, k);
        line(depth, "<string>" + escaped(v) + "</string>");
    }
    void enabledPiece(int depth, std::string_view k) {
        key(depth, k);
        line(depth, "<dict>");
        integer(depth + 1, "ID", 0);
        boolean(depth + 1, "enabled", true);
        line(depth, "</dict>");
    }
};

// Filled by position in the tables below, so reordering the fields would silently shift their
// values. `scale` decides the form: when it is set, the two range texts are ignored and may be
// empty.
struct Connection {
    std::int64_t id, control, destination;
    bool inverse;
    std::optional<std::int64_t> scale;    // else the range below
    std::string maxValue, minValue;
    std::int64_t source, transform;
};

void connection(Text& t, const Connection& c) {
    const int d = kLayerItem + 1;
    t.line(kLayerItem, "<dict>");
    t.integer(d, "ID", c.id);
    t.integer(d, "control", c.control);
    t.integer(d, "destination", c.destination);
    t.boolean(d, "enabled", true);
    t.boolean(d, "inverse", c.inverse);
    if (c.scale) {
        // An integer conversion inside a real element: 12800 comes out as "12800", where `real`
        // would give "12800.0".
        t.realText(d, "scale", std::to_string(*c.scale));
    } else {
        t.realText(d, "max value", c.maxValue);
        t.realText(d, "min value", c.minValue);
    }
    t.integer(d, "source", c.source);
    t.integer(d, "transform", c.transform);
    t.line(kLayerItem, "</dict>");
}

// The three connections of a numbered layer. The destinations and the velocity source move by 256
// per layer while sources 300 and 301 stay fixed: for layer 1 the pitch destination is 816840704 +
// 256 = 816840960. `layer` must be the same number as the layer's ID.
std::string layerConnections(std::int64_t layer) {
    const std::int64_t b = layer * 256;
    Text t;
    connection(t, {0, 0, kPitchDestination + b, false, 12800, "", "", 300, 1});
    connection(t, {1, 0, kGainDestination + b, true, -96, "", "", kVelocitySource + b, 1});
    connection(t, {2, 0, kGainDestination + b, true, -96, "", "", 301, 1});
    return t.out;
}

// Used when no connections are supplied for the default layer. The entries are written in this
// order, not sorted by ID, and the ID 3 does not occur.
std::string defaultConnections() {
    Text t;
    connection(t, {0, 0, kPitchDestination, false, 12800, "", "", 300, 1});
    connection(t, {1, 0, kGainDestination, true, -96, "", "", 301, 2});
    connection(t, {2, 0, kGainDestination, true, -96, "", "", 7, 2});
    connection(t, {4, 0, 1344274432, false, std::nullopt, "0.50800001621246338", "-0.50800001621246338", 10, 1});
    connection(t, {7, 241, kPitchDestination, false, std::nullopt, "12800", "-12800", 224, 1});
    connection(t, {8, 0, kPitchDestination, false, std::nullopt, "100", "-100", 242, 1});
    connection(t, {6, 1, kPitchDestination, false, std::nullopt, "50", "-50", 268435456, 1});
    connection(t, {5, 0, kGainDestination, true, -96, "", "", kVelocitySource, 1});
    return t.out;
}

// Renders one envelope as seven stages numbered 0 to 6. Stage 4 is the odd one: it carries
// `sustain` as a level and has neither a curve nor a time, which is why it is written out by hand
// between the `stage` calls.
std::string envelope(std::int64_t id, double delay, double attack, double hold, double decay, double sustain,
                     double release) {
    Text t;
    // The stage dictionaries sit at d + 1, between the array's depth and that of their own
    // entries, hence the step of two.
    const int d = kLayerItem + 1, s = d + 2;
    t.line(kLayerItem, "<dict>");
    t.integer(d, "ID", id);
    t.key(d, "Stages");
    t.line(d, "<array>");
    const auto stage = [&](std::int64_t number, std::int64_t curve, const std::string& time) {
        t.line(d + 1, "<dict>");
        t.integer(s, "curve", curve);
        t.integer(s, "stage", number);
        t.realText(s, "time", time);
        t.line(d + 1, "</dict>");
    };
    stage(0, 20, swiftDescription(delay));
    stage(1, 22, swiftDescription(attack));
    stage(2, 20, swiftDescription(hold));
    stage(3, 20, swiftDescription(decay));
    t.line(d + 1, "<dict>");
    t.real(s, "level", sustain);
    t.integer(s, "stage", 4);
    t.line(d + 1, "</dict>");
    stage(5, 20, swiftDescription(release));
    // The last stage has a fixed time, passed as text so that it is not reformatted.
    stage(6, 20, "0.004999999888241291");
    t.line(d, "</array>");
    t.boolean(d, "enabled", true);
    t.line(kLayerItem, "</dict>");
    return t.out;
}

// Unlike the other pieces, this one includes its own key and sits at layer depth, so `layer`
// appends it directly instead of wrapping it in an array. The filter is written as disabled, yet
// with its cutoff and resonance.
std::string filterPiece(double cutoff, double resonance) {
    Text t;
    t.key(kLayer, "Filters");
    t.line(kLayer, "<dict>");
    t.integer(kLayerItem, "ID", 0);
    t.real(kLayerItem, "cutoff", cutoff);
    t.boolean(kLayerItem, "enabled", false);
    t.real(kLayerItem, "resonance", resonance);
    t.integer(kLayerItem, "type", 40);
    t.line(kLayer, "</dict>");
    return t.out;
}

std::string lfo(std::int64_t id, double delay, double rate, std::int64_t waveform) {
    Text t;
    const int d = kLayerItem + 1;
    t.line(kLayerItem, "<dict>");
    t.integer(d, "ID", id);
    t.real(d, "delay", delay);
    t.boolean(d, "enabled", true);
    t.real(d, "rate", rate);
    // Waveform 0 is expressed by leaving the key out.
    if (waveform != 0) t.integer(d, "waveform", waveform);
    t.line(kLayerItem, "</dict>");
    return t.out;
}

std::string zone(std::int64_t id, int root, int start, int end, std::int64_t sampleNumber, std::int64_t offset,
                 bool loop) {
    Text t;
    const int d = kLayerItem + 1;
    t.line(kLayerItem, "<dict>");
    t.integer(d, "ID", id);
    t.boolean(d, "enabled", true);
    t.boolean(d, "loop enabled", loop);
    t.integer(d, "max key", end);
    t.integer(d, "min key", start);
    t.integer(d, "root key", root);
    // Must match the number in a "Sample:<number>" key of the file references, because this is the
    // zone's only link to its file.
    t.integer(d, "waveform", sampleNumber + offset);
    t.line(kLayerItem, "</dict>");
    return t.out;
}

// Joins rendered pieces without checking or re-indenting them, so each must already be complete
// lines at the right depth. An empty `zones` still yields a valid, empty array.
std::string layer(const std::string& connections, const std::string& envelopes, const std::string& filter,
                  const std::string& lfos, const std::string& zones, std::int64_t id, bool ignoresNoteOff,
                  std::optional<std::int64_t> voiceCount) {
    Text t;
    t.line(kLayer - 1, "<dict>");
    t.enabledPiece(kLayer, "Amplifier");
    const auto array = [&](std::string_view key, const std::string& items) {
        t.key(kLayer, key);
        t.line(kLayer, "<array>");
        t.out += items;
        t.line(kLayer, "</array>");
    };
    array("Connections", connections);
    array("Envelopes", envelopes);
    t.out += filter;
    t.integer(kLayer, "ID", id);
    array("LFOs", lfos);
    t.enabledPiece(kLayer, "Oscillator");
    array("Zones", zones);
    // Both closing keys are optional: without the flag or without a count, the key is absent
    // rather than written with a neutral value.
    if (ignoresNoteOff) t.integer(kLayer, "trigger mode", 11);
    if (voiceCount) t.integer(kLayer, "voice count", *voiceCount);
    t.line(kLayer - 1, "</dict>");
    return t.out;
}

// A whole number in 0...255, else absent.
std::optional<int> note(const nlohmann::json& description, const char* key) {
    auto it = description.find(key);
    if (it == description.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > 255) return std::nullopt;
        return v >= 0 && v <= 255 ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
    }
    const double v = it->get<double>();
    // The negated range test also rejects NaN, for which every comparison is false. 60.0 is
    // accepted as 60, while 60.5 counts as absent.
    if (!(v >= 0 && v <= 255) || std::floor(v) != v) return std::nullopt;
    return static_cast<int>(v);
}

// The pointer refers into `description` itself, so it is good only while that object lives and
// keeps the entry.
const std::string* stringOf(const nlohmann::json& description, const char* key) {
    auto it = description.find(key);
    return it != description.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}
}  // namespace

// Every early return below comes before the write, so one entry without a usable filename abandons
// the whole preset and leaves `path` untouched. An entry that merely lacks notes costs only its
// own layer.
void BRAUPresetBuilder::createAUPreset(const std::vector<nlohmann::json>& dict, const std::string& path,
                                       const std::string& instrumentName, std::optional<double> attack,
                                       std::optional<double> release) {
    std::vector<nlohmann::json> processed;
    std::string layers;
    std::int64_t distinctFiles = 0;
    Text refs;
    for (std::size_t i = 0; i < dict.size(); ++i) {
        // Works on a copy because notes and a sample number are added to it. An entry that is no
        // object becomes an empty one and then fails the filename check.
        nlohmann::json copy = dict[i].is_object() ? dict[i] : nlohmann::json::object();
        bool alreadyLoaded = false;
        std::int64_t sampleNumber = 0;
        // Looks for an earlier entry with the same filename to share its number. The loop runs on
        // after a match, which is harmless because all entries with one filename carry the same
        // number.
        for (const auto& earlier : processed) {
            const std::string* a = stringOf(earlier, "filename");
            const std::string* b = stringOf(copy, "filename");
            if (!a || !b) {
                BRLog("Unable to load new sound in PresetBuilder");
                return;
            }
            if (*a != *b) continue;
            alreadyLoaded = true;
            auto number = earlier.find("sampleNum");
            if (number == earlier.end() || !number->is_number_integer()) {
                BRLog("No sampleNum provided in PresetBuilder");
                return;
            }
            sampleNumber = number->get<std::int64_t>();
        }
        // If either bound is missing, both are replaced by the root: root 60 with a start of 50
        // and no end gives the single key 60, not 50 to 60.
        if ((!copy.contains("startnote") || !copy.contains("endnote")) && copy.contains("rootnote")) {
            copy["startnote"] = copy["rootnote"];
            copy["endnote"] = copy["rootnote"];
        }
        if (!alreadyLoaded) {
            // Only a new filename uses up a number and a reference. The list a, b, a gets
            // 268435457, 268435458, 268435457 and two references.
            sampleNumber = kFirstSampleNumber + distinctFiles;
            const std::string* filename = stringOf(copy, "filename");
            if (!filename) {
                BRLog("No filename provided in PresetBuilder");
                return;
            }
            refs.string(kInstrument, "Sample:" + std::to_string(sampleNumber), *filename);
            ++distinctFiles;
        }
        const auto root = note(copy, "rootnote");
        // Catches a bound that is present but unusable: root 60, start 300, end 72 becomes 60 to
        // 72.
        const auto start = note(copy, "startnote") ? note(copy, "startnote") : root;
        const auto end = note(copy, "endnote") ? note(copy, "endnote") : root;
        const std::string* trigger = stringOf(copy, "triggerMode");
        const bool loops = trigger && *trigger == "loop";
        // True for "trigger", "repeat", an unknown text and a missing mode alike.
        const bool ignoresNoteOff = !trigger || (*trigger != "loop" && *trigger != "hold");
        copy["sampleNum"] = sampleNumber;
        // `trigger` points into `copy`, so everything read through it has to be worked out before
        // this move.
        processed.push_back(std::move(copy));

        // A missing time is the default envelope's 0, not the end of the preset.
        const std::string amplitude = envelope(0, 0, attack.value_or(0), 0, 0, 1, release.value_or(0));
        // The skipped entry's file reference stays, and its position still counts: if the second
        // of three entries is skipped, the layers have the IDs 1 and 3.
        if (!root || !start || !end) continue;
        const auto index = static_cast<std::int64_t>(i);
        // Layer IDs start at 1 and zone IDs at 0. The same index + 1 goes to `layerConnections`,
        // which keeps its shifted values in step with the layer's ID.
        layers += layer(layerConnections(index + 1), amplitude, filterPiece(20000, 0), lfo(0, 0, 3, 0),
                        zone(index, *root, *start, *end, sampleNumber, 0, loops), index + 1, ignoresNoteOff, 1);
    }
    // No layer: the default one with an empty zone list, which every reader takes.
    const std::string text = buildInstrument(instrumentName, "", "", "", "", "", refs.out, layers);
    // A failed write ends in the log only; the caller gets neither an exception nor a result.
    try {
        FileManager::defaultManager().writeFileAtomically(path, text);
    } catch (const NSError& error) {
        BRLog("Could not write to " + path);
        BRLog(error.localizedDescription());
    }
}

// When `layers` is not empty, the connection, envelope, filter, LFO and zone arguments are
// ignored. Apart from `name`, which is escaped, the arguments go in as raw markup and must be
// complete, indented lines.
std::string BRAUPresetBuilder::buildInstrument(const std::string& name, const std::string& connections,
                                               const std::string& envelopes, const std::string& filter,
                                               const std::string& lfos, const std::string& zones,
                                               const std::string& filerefs, const std::string& layers) {
    Text t;
    t.out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    t.line(kTop - 1, "<dict>");
    t.realText(kTop, "AU version", "1");
    t.key(kTop, "Instrument");
    t.line(kTop, "<dict>");
    t.key(kInstrument, "Layers");
    t.line(kInstrument, "<array>");
    if (!layers.empty()) {
        t.out += layers;
    } else {
        t.out += layer(connections.empty() ? defaultConnections() : connections,
                       envelopes.empty() ? envelope(0, 0, 0, 0, 0, 1, 0) : envelopes,
                       filter.empty() ? filterPiece(20000, 0) : filter, lfos.empty() ? lfo(0, 0, 3, 0) : lfos, zones,
                       0, false, std::nullopt);
    }
    t.line(kInstrument, "</array>");
    // The inner name is fixed; the caller's `name` goes into the top-level entry further down.
    t.string(kInstrument, "name", "Code Generated Instrument");
    t.line(kTop, "</dict>");
    t.integer(kTop, "coarse tune", 0);
    t.key(kTop, "data");
    t.line(kTop, "<data>");
    t.line(kTop, kData);
    t.line(kTop, "</data>");
    t.key(kTop, "file-references");
    t.line(kTop, "<dict>");
    t.out += filerefs;
    t.line(kTop, "</dict>");
    t.real(kTop, "fine tune", 0);
    t.real(kTop, "gain", 0);
    // This, the subtype and the type are four-character codes read as big-endian integers: 'appl'
    // is 0x6170706C, or 1634758764.
    t.integer(kTop, "manufacturer", 1634758764);
    t.string(kTop, "name", name);
    t.integer(kTop, "output", 0);
    t.real(kTop, "pan", 0);
    t.integer(kTop, "subtype", 1935764848);
    t.integer(kTop, "type", 1635085685);
    t.integer(kTop, "version", 0);
    t.integer(kTop, "voice count", 16);
    t.line(kTop - 1, "</dict>");
    t.out += "</plist>\n";
    return t.out;
}

// Stores the notes unchecked; a value outside 0 to 255 is only discarded when `createAUPreset`
// reads it. No trigger mode is set, so the resulting layer does not loop and gets the "trigger
// mode" key.
nlohmann::json BRAUPresetBuilder::generateDictionary(std::int64_t rootNote, const std::string& filename,
                                                     std::int64_t startNote, std::int64_t endNote) {
    nlohmann::json d = nlohmann::json::object();
    d["rootnote"] = rootNote;
    d["startnote"] = startNote;
    d["endnote"] = endNote;
    d["filename"] = filename;
    return d;
}
