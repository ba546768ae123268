/*
 * Turns an SFZ text into regions, decodes their samples and hands them to a sampler. `parse` walks
 * the lines with one running `Settings` and takes a snapshot of it for each line that names a
 * sample. `loadSFZAndFixBackslash` then checks and decodes region by region into a list, and
 * touches the sampler after the last one has succeeded. A region with an unsupported ending or an
 * inverted key range is dropped, while a path, file or decoding failure abandons the whole load.
 */
#include "tessaline/audio/InstrumentSFZReader.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "brindle/internals/BRLog.hpp"
#include "brindle/samplers/sampler/BRSFZText.hpp"
#include "brindle/samplers/sampler/BRSampleFileCache.hpp"
#include "brindle/samplers/sampler/BRSamplerSFZ.hpp"
#include "platform/foundation/FileManager.hpp"
#include "tessaline/audio/ASCIIText.hpp"

namespace {

using namespace BRSFZText;

// The default argument is evaluated where the call stands, so the log line carries the caller's
// line number, not this function's.
void logReason(const std::string& text, std::source_location where = std::source_location::current()) {
    if (!BRLogIsEnabled()) return;
    BRLogWrite(BRLogHandle::general(), OSLogType::info, where.file_name(), "loadSFZAndFixBackslash(url:)", where.line(),
               text);
}

// An optional sign and digits within 32 bits, clamped into the MIDI range 0…127.
bool parseMIDIValue(const std::string& text, std::int32_t& out) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
    // Empty text and a lone sign hold no digits and are refused.
    if (i == text.size()) return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The limit is 2147483648, one past the largest 32-bit value, so that -2147483648 still
        // gets through; the positive form is refused below.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    // `out` changes on success alone, so a malformed value leaves the earlier setting standing. A
    // number out of range is accepted and clamped: 300 becomes 127, -5 becomes 0.
    out = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, 127));
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    // `strtof` skips leading white space by itself, so that is refused beforehand; the end pointer
    // check below refuses trailing characters, as in "1x".
    if (text.empty() || isBlank(text[0]) || isNewline(text[0])) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

// The state that carries over from line to line; its initial values are what a region gets when
// nothing was set.
struct Settings {
    std::int32_t lowKey = 0, highKey = 127, rootKey = 60, lowVelocity = 0, highVelocity = 127;
    std::string loopMode;
    float loopStart = 0, loopEnd = 0;

    // "<global>" keeps the loop mode.
    void reset() {
        // The loop mode is moved aside because the assignment below overwrites every member.
        std::string mode = std::move(loopMode);
        *this = Settings();
        loopMode = std::move(mode);
    }
    BRSampleDescriptor descriptor() const {
        BRSampleDescriptor d{};
        d.noteNumber = rootKey;
        // Equal temperament from key 69 at 440 Hz: root key 60 gives 440 * 2^(-9/12), about 261.63
        // Hz.
        d.noteFrequency = static_cast<float>(440.0 * std::pow(2.0, (rootKey - 69) / 12.0));
        d.minimumNoteNumber = lowKey;
        d.maximumNoteNumber = highKey;
        d.minimumVelocity = lowVelocity;
        d.maximumVelocity = highVelocity;
        // Any mode other than "no_loop" loops, "one_shot" included; with no mode set the region
        // does not loop.
        d.isLooping = !loopMode.empty() && loopMode != "no_loop";
        d.loopStartPoint = loopStart;
        d.loopEndPoint = loopEnd;
        d.startPoint = 0;
        d.endPoint = 0;
        return d;
    }
};

struct Region {
    BRSampleDescriptor descriptor;
    std::string samplePath;
};

std::vector<Region> parse(const std::string& text) {
    std::vector<Region> regions;
    Settings s;
    std::string sample;
    std::size_t start = 0;
    // `<=` lets the last line through without a newline at its end. An empty text makes one pass
    // over an empty line, and `start` then lies past the size.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isNewline(text[end])) ++end;
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || startsWith(line, "//")) continue;
        for (const std::string& t : words(line)) {
            std::string value;
            std::int32_t n;
            float f;
            // Words take effect from left to right, so settings ahead of "<global>" on the same
            // line are lost and those after it stay.
            if (startsWith(t, "<global>")) {
                s.reset();
            } else if (!valueOf(t, value)) {
                continue;  // a name without a value says nothing
            } else if (startsWith(t, "key=")) {
                // One value sets low, high and root key; a later word may widen it again: "key=60
                // hikey=64" covers 60 to 64 with root 60.
                if (parseMIDIValue(value, n)) s.lowKey = s.highKey = s.rootKey = n;
            } else if (startsWith(t, "lokey")) {
                if (parseMIDIValue(value, n)) s.lowKey = n;
            } else if (startsWith(t, "hikey")) {
                if (parseMIDIValue(value, n)) s.highKey = n;
            } else if (startsWith(t, "pitch_keycenter")) {
                if (parseMIDIValue(value, n)) s.rootKey = n;
            } else if (startsWith(t, "lovel")) {
                if (parseMIDIValue(value, n)) s.lowVelocity = n;
            } else if (startsWith(t, "hivel")) {
                if (parseMIDIValue(value, n)) s.highVelocity = n;
            } else if (startsWith(t, "loop_mode")) {
                s.loopMode = value;
            } else if (startsWith(t, "loop_start")) {
                if (parseFloat(value, f)) s.loopStart = f;
            } else if (startsWith(t, "loop_end")) {
                if (parseFloat(value, f)) s.loopEnd = f;
            } else if (startsWith(t, "sample")) {
                // The path is taken from the whole line because `words` has split it at its
                // blanks. In "sample=Grand Piano C4.wav" the words "Piano" and "C4.wav" then have
                // no value and are passed over.
                if (!samplePathIn(line, sample)) continue;
                for (char& c : sample)
                    if (c == '\\') c = '/';
            }
        }
        // The region is made after the line's last word, so an opcode behind the path still
        // counts: "sample=b.wav lokey=50" starts at key 50. Clearing the path keeps the next line
        // from repeating it.
        if (!sample.empty()) {
            regions.push_back({s.descriptor(), sample});
            sample.clear();
        }
    }
    return regions;
}

// One region ready to load, its samples decoded.
struct Load {
    BRSampleDescriptor descriptor;
    std::shared_ptr<const BRDecodedSample> samples;
};

}  // namespace

bool loadSFZAndFixBackslash(BRSampler& sampler, const URL& url) {
    const std::filesystem::path folder(url.deletingLastPathComponent().path());
    std::string error;
    const auto text = readASCIIFile(url.path(), error);
    if (!text) {
        logReason(error);
        return false;
    }

    std::error_code failed;
    // Resolved once for all regions; the error-code form reports a failure here instead of
    // throwing.
    const std::filesystem::path resolvedFolder = std::filesystem::weakly_canonical(folder, failed);
    if (failed) {
        logReason(url.path() + ": the instrument\u2019s folder cannot be followed: " + failed.message() + ".");
        return false;
    }

    // Every sample is decoded before the loaded set is touched, each file once however many
    // regions name it.
    std::vector<Load> loads;
    BRSampleFileCache cache(BRDecodeSFZSample);
    for (const Region& r : parse(*text)) {
        const BRSampleDescriptor& d = r.descriptor;
        const bool wavPack = endsWith(r.samplePath, ".wv");
        if (!wavPack && !endsWith(r.samplePath, ".wav") && !endsWith(r.samplePath, ".aif")) {
            logReason("Skipped \u201c" + r.samplePath + "\u201d: a sample must be a .wv, .wav or .aif file.");
            continue;
        }
        // The two skips come before the path checks, so a dropped region cannot fail the load
        // through a bad or missing sample.
        if (d.minimumNoteNumber > d.maximumNoteNumber) {
            logReason("Skipped \u201c" + r.samplePath + "\u201d: its low key " + std::to_string(d.minimumNoteNumber) +
                      " lies above its high key " + std::to_string(d.maximumNoteNumber) + ".");
            continue;
        }
        // ".wav" and ".aif" are both four characters long: "t.wav" gives "t.wv".
        const std::string twin = wavPack ? r.samplePath : r.samplePath.substr(0, r.samplePath.size() - 4) + ".wv";
        if (!BRSFZPathStaysInside(r.samplePath)) {
            logReason(url.path() + ": the sample path \u201c" + r.samplePath + "\u201d leaves the instrument\u2019s folder.");
            return false;
        }
        // Both choices are named strings of the same type, so the reference binds to one of them
        // without a copy.
        const std::string& chosen =
            wavPack || FileManager::defaultManager().fileExists((folder / twin).string()) ? twin : r.samplePath;
        std::filesystem::path path;
        if (!BRResolveSFZSamplePath(folder, resolvedFolder, chosen, path, error)) {
            logReason(url.path() + ": " + error);
            return false;
        }
        if (!FileManager::defaultManager().fileExists(path.string())) {
            logReason(path.string() + ": there is no such file.");
            return false;
        }
        auto samples = cache.samples(path, error);
        if (!samples) {
            logReason(error);
            return false;
        }
        loads.push_back({d, std::move(samples)});
    }

    // Nothing from here on returns false. Voices are stopped before their samples are unloaded,
    // and the key map is built once all regions are in. With no regions left the sampler ends up
    // empty and the result is still true.
    sampler.stopAllVoices();
    sampler.unloadAllSamples();
    for (Load& l : loads) {
        BRLoadSFZRegion(sampler, l.descriptor, *l.samples);
        // Gives up this region's hold on the decoded samples as soon as the sampler has been
        // handed them.
        l.samples.reset();
    }
    sampler.buildKeyMap();
    sampler.restartVoices();
    return true;
}
