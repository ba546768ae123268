// Writes the LV2 bundle's descriptions from the instrument's own data, so they cannot drift from
// it: manifest.ttl, tessaline.ttl (ports from the parameter table, layer-sound scale points from
// the sound database, and the view: an X11 UI in the same module) and presets.ttl (the factory banks, as port values and as plug-in state).
// Usage: tessaline-lv2-ttl <bundle folder> <module file name> <sound database .tsv>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/URL.hpp"
#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/audio/DBFileReader.hpp"
#include "tessaline/plugin/TessalineLV2URIs.hpp"
#include "tessaline/presets/FactoryBankTable.hpp"
#include "tessaline/presets/PresetBank.hpp"

namespace {
// A Turtle string literal.
std::string quoted(const std::string& text) {
    // Only the quote, the backslash and three control characters are escaped; other bytes, UTF-8
    // among them, pass unchanged. JSON text survives the nesting because its own backslashes are
    // doubled: a JSON \n is written as \\n, and a Turtle reader turns it back into \n.
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// The shortest decimal text (no exponent, which Turtle would read as a double) that reads back as
// the same float.
std::string number(double value) {
    char text[64];
    // Starting at one digit guarantees a decimal point, so 1 becomes "1.0". 0.25 first gives
    // "0.2", which reads back as another float, then "0.25", which matches and ends the loop. If
    // nothing matches, the text with 12 digits is kept.
    for (int digits = 1; digits <= 12; ++digits) {
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        if (static_cast<float>(std::strtod(text, nullptr)) == static_cast<float>(value)) break;
    }
    return text;
}

// Turtle prefixes hold only within one document, so each of the three generated files starts with
// this whole block. A prefix newly used in any of the writers has to be declared here.
const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The manifest and presets.ttl both take their URIs from these two helpers. The texts must be
// identical, as a host joins the statements of the two files by URI alone.
std::string presetURI(const InstrumentPreset& preset) { return std::string(TessalineLV2::kPresetPrefix) + preset.uid; }
std::string bankURI(const PresetBank& bank) { return std::string(TessalineLV2::kBankPrefix) + bank.uuid.uuidString(); }

// Builds the index a host reads first: the plug-in, its view, and each preset and bank by URI,
// with rdfs:seeAlso leading to the file that holds the details. The module name goes between angle
// brackets as a relative reference, which resolves against the manifest's own place, so the module
// belongs beside it in the bundle.
std::string manifest(const std::string& module, const std::vector<PresetBank>& banks) {
    std::ostringstream out;
    out << kPrefixes << "<" << TessalineLV2::kPluginURI << ">\n    a lv2:Plugin , lv2:InstrumentPlugin ;\n"
        << "    lv2:binary <" << module << "> ;\n    ui:ui <" << TessalineLV2::kUIURI << "> ;\n"
        << "    rdfs:seeAlso <tessaline.ttl> .\n\n"
        << "<" << TessalineLV2::kUIURI << ">\n    a ui:X11UI ;\n    ui:binary <" << module << "> ;\n"
        << "    rdfs:seeAlso <tessaline.ttl> .\n";
    // Presets are only announced here; their labels, port values and state are in presets.ttl.
    for (const auto& bank : banks)
        for (const auto& preset : bank.presets)
            out << "\n<" << presetURI(preset) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << TessalineLV2::kPluginURI
                << "> ;\n    rdfs:seeAlso <presets.ttl> .\n";
    // Here, which hosts always read, so they can name the banks before loading any preset.
    for (const auto& bank : banks)
        out << "\n<" << bankURI(bank) << ">\n    a pset:Bank ;\n    rdfs:label " << quoted(bank.name) << " .\n";
    return out.str();
}

// Each row of sounds must have at least three cells, since cells 0 and 2 are read without a check;
// main drops shorter rows beforehand.
std::string plugin(const std::vector<std::vector<std::string>>& sounds) {
    std::ostringstream out;
    out << kPrefixes << "<" << TessalineLV2::kPluginURI << ">\n"
        << "    a lv2:Plugin , lv2:InstrumentPlugin ;\n"
        << "    doap:name \"Tessaline\" ;\n"
        << "    doap:license <https://opensource.org/licenses/MIT> ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , opts:options , bufsz:boundedBlockLength , log:log ;\n"
        << "    opts:supportedOption bufsz:nominalBlockLength , bufsz:maxBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" << TessalineLV2::kUIURI << "> ;\n"
        << "    lv2:port";
    // The ports form one comma-separated object list under a single lv2:port, so only the first
    // goes without a comma. The fixed ports further down start with a comma and so rely on at
    // least one parameter having been written.
    const char* separator = " ";
    for (const BaseParameter p : BaseParameter::allCases()) {
        const TessalineLV2::PortRange range = TessalineLV2::portRange(p);
        // The raw value of the parameter is its port index. LV2 wants indexes that run from 0
        // without gaps or repeats, so adding a parameter means the constants for the freewheel,
        // MIDI and audio ports must still fit after it.
        out << separator << "[\n        a lv2:InputPort , lv2:ControlPort ;\n"
            << "        lv2:index " << p.rawValue() << " ;\n"
            << "        lv2:symbol " << quoted(p.identifier()) << " ;\n"
            << "        lv2:name " << quoted(p.displayName()) << " ;\n";
        // A sound port holds a number from the database rather than a continuous value, so its
        // default and limits are written as integers, with any fraction cut off.
        if (range.isSound) {
            out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n"
                << "        lv2:default " << static_cast<int>(p.defaultNormalizedValue()) << " ;\n"
                << "        lv2:minimum " << static_cast<int>(range.minimum) << " ;\n        lv2:maximum "
                << static_cast<int>(range.maximum);
            // Each scale point brings its own leading semicolon, which is why the maximum above
            // ends without one. With no rows the port still closes correctly. Cell 0 goes out
            // bare, as a Turtle number, while cell 2 is quoted as the label.
            for (const auto& row : sounds)
                out << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(row[2]) << " ; rdf:value " << row[0]
                    << " ]";
            out << "\n    ]";
        } else {
            out << "        lv2:default " << number(p.defaultNormalizedValue()) << " ;\n"
                << "        lv2:minimum " << number(range.minimum) << " ;\n        lv2:maximum "
                << number(range.maximum) << "\n    ]";
        }
        separator = " , ";
    }
    out << " , [\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << TessalineLV2::kFreewheelPort << " ;\n"
        << "        lv2:symbol \"freewheel\" ;\n        lv2:name \"Freewheel\" ;\n"
        << "        lv2:designation lv2:freeWheeling ;\n"
        << "        lv2:portProperty lv2:toggled , lv2:connectionOptional ;\n"
        << "        lv2:default 0 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1\n    ] , [\n"
        << "        a lv2:InputPort , atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        lv2:index " << TessalineLV2::kMIDIPort << " ;\n"
        << "        lv2:symbol \"midi_in\" ;\n        lv2:name \"MIDI In\"\n    ]";
    // The right output takes the index kLeftPort + 1, so that number must stay free for it.
    const char* sides[2][2] = {{"out_left", "Left"}, {"out_right", "Right"}};
    for (int i = 0; i < 2; ++i)
        out << " , [\n        a lv2:OutputPort , lv2:AudioPort ;\n"
            << "        lv2:index " << TessalineLV2::kLeftPort + i << " ;\n"
            << "        lv2:symbol \"" << sides[i][0] << "\" ;\n        lv2:name \"" << sides[i][1] << "\"\n    ]";
    // The full stop ends the plug-in's own description; the state property and the view that
    // follow are separate subjects.
    out << " .\n\n";
    // The one property of the state and of the factory presets' states.
    out << "<" << TessalineLV2::kStateURI << ">\n    a rdf:Property , owl:DatatypeProperty ;\n"
        << "    rdfs:label \"Full state\" ;\n"
        << "    rdfs:comment \"The instrument's whole sound, its current preset among it, as JSON text.\" ;\n"
        << "    rdfs:range atom:String .\n\n";
    // The view works on the instance's own unit and idles on the host's UI thread.
    out << "<" << TessalineLV2::kUIURI << ">\n    a ui:X11UI ;\n"
        << "    lv2:requiredFeature urid:map , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:resize , ui:idleInterface ;\n"
        << "    lv2:extensionData ui:idleInterface , ui:resize .\n";
    return out.str();
}

// Writes each preset as a full set of port values, so loading one leaves no port at the setting of
// the preset before it. The label joins bank and preset name, as in "Bank: Preset", and pset:bank
// ties the preset to the bank named in the manifest.
std::string presets(const std::vector<PresetBank>& banks) {
    std::ostringstream out;
    out << kPrefixes;
    for (const auto& bank : banks)
        for (const auto& preset : bank.presets) {
            out << "<" << presetURI(preset) << ">\n    a pset:Preset ;\n    lv2:appliesTo <"
                << TessalineLV2::kPluginURI << "> ;\n    rdfs:label " << quoted(bank.name + ": " + preset.name)
                << " ;\n    pset:bank <" << bankURI(bank) << "> ;\n"
                << "    lv2:port";
            const char* separator = " ";
            for (const BaseParameter p : BaseParameter::allCases()) {
                // The default stands unless the preset holds a value for this parameter. Null
                // entries are skipped, and if a key occurs twice the last one wins.
                double value = p.defaultNormalizedValue();
                // Presets store their values under a prefixed key: an identifier "abc" is looked
                // up as "tessalineabc", while the port symbol written below stays "abc".
                const std::string key = "tessaline" + p.identifier();
                for (const auto& pair : preset.parameterValues)
                    if (pair && pair->identifier() == key) value = pair->value();
                out << separator << "[\n        lv2:symbol " << quoted(p.identifier()) << " ;\n        pset:value "
                    << number(value) << "\n    ]";
                separator = " , ";
            }
            // The whole preset as the plug-in's state, so restoring it also makes it the current
            // preset and brings what no port carries (the mod-wheel destination).
            const auto dictionary = preset.dictionary();
            // A preset that yields no dictionary is still written, with port values alone; the
            // closing full stop comes after this block for both cases.
            if (dictionary) {
                nlohmann::json state = nlohmann::json::object();
                // The preset is wrapped under one key, dumped as JSON text and then quoted for
                // Turtle, so the file holds "{\"appStatePreset\":{…}}" as a single string. Code
                // that restores the state has to look for this same key.
                state["appStatePreset"] = *dictionary;
                out << " ;\n    state:state [\n        <" << TessalineLV2::kStateURI << "> " << quoted(state.dump())
                    << "\n    ]";
            }
            out << " .\n\n";
        }
    return out.str();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <bundle folder> <module file name> <sound database .tsv>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const auto rows = DBFileReader::read(URL::fileURLWithPath(argv[3]));
    if (!rows) {
        std::fprintf(stderr, "%s: cannot read the sound database %s\n", argv[0], argv[3]);
        return 1;
    }
    std::vector<std::vector<std::string>> sounds;
    // Row 0 is skipped, and so are rows with fewer than three cells, because plugin() reads cell
    // 2. An empty table gives no sounds and no error.
    for (std::size_t i = 1; i < rows->size(); ++i)
        if ((*rows)[i].size() >= 3) sounds.push_back((*rows)[i]);
    // One table feeds both the manifest and presets.ttl, so the presets announced are exactly
    // those described.
    const auto banks = factoryBankTable();
    try {
        auto& files = FileManager::defaultManager();
        files.createDirectory(folder.string(), true);
        // Each text is complete before its write begins. An NSError ends the run with status 1,
        // and files already written stay in place.
        files.writeFileAtomically((folder / "manifest.ttl").string(), manifest(argv[2], banks));
        files.writeFileAtomically((folder / "tessaline.ttl").string(), plugin(sounds));
        files.writeFileAtomically((folder / "presets.ttl").string(), presets(banks));
    } catch (const NSError& e) {
        std::fprintf(stderr, "%s\n", e.localizedDescription().c_str());
        return 1;
    }
    return 0;
}
