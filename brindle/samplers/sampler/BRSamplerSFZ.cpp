#include "brindle/samplers/sampler/BRSamplerSFZ.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "brindle/internals/BRLog.hpp"
#include "brindle/samplers/sampler/BRSampler.hpp"
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"
#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"

namespace {

bool isNewline(char c) { return c >= 0x0A && c <= 0x0D; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (isBlank(s[b]) || isNewline(s[b]))) ++b;
    while (e > b && (isBlank(s[e - 1]) || isNewline(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::string word;
    for (char c : s) {
        if (isBlank(c)) {
            out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    out.push_back(word);
    return out;
}

// The text between the first and the second "=", or nothing without one.
bool valueOf(const std::string& word, std::string& value) {
    const std::size_t first = word.find('=');
    if (first == std::string::npos) return false;
    const std::size_t second = word.find('=', first + 1);
    value = word.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    return true;
}

// An optional sign and digits, 0…255.
bool parseByte(const std::string& text, std::int32_t& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > 255) return false;
    }
    if (negative && value != 0) return false;
    out = value;
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    if (text.empty() || isBlank(text[0]) || isNewline(text[0])) return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

}  // namespace

bool BRParseSFZ(const std::string& text, std::vector<BRSFZRegion>& regions, std::string& error) {
    for (unsigned char c : text)
        if (c >= 0x80) {
            error = "The file is not ASCII text.";
            return false;
        }
    std::int32_t root = 60, lo = 0, hi = 127, lovel = 0, hivel = 127;
    std::string loopMode, sample;
    float loopStart = 0, loopEnd = 0;

    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isNewline(text[end])) ++end;
        line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || startsWith(line, "//")) continue;
        std::string value;
        if (startsWith(line, "<group>")) {
            for (const std::string& w : words(line.substr(7))) {
                if (!valueOf(w, value)) continue;
                std::int32_t n;
                if (startsWith(w, "key")) {
                    if (parseByte(value, n)) root = lo = hi = n;
                } else if (startsWith(w, "lokey")) {
                    if (parseByte(value, n)) lo = n;
                } else if (startsWith(w, "hikey")) {
                    if (parseByte(value, n)) hi = n;
                } else if (startsWith(w, "pitch_keycenter")) {
                    if (parseByte(value, n)) root = n;
                }
            }
        } else if (startsWith(line, "<region>")) {
            for (const std::string& w : words(line.substr(8))) {
                if (!valueOf(w, value)) continue;
                std::int32_t n;
                float f;
                if (startsWith(w, "lovel")) {
                    if (parseByte(value, n)) lovel = n;
                } else if (startsWith(w, "hivel")) {
                    if (parseByte(value, n)) hivel = n;
                } else if (startsWith(w, "loop_mode")) {
                    loopMode = value;
                } else if (startsWith(w, "loop_start")) {
                    if (parseFloat(value, f)) loopStart = f;
                } else if (startsWith(w, "loop_end")) {
                    if (parseFloat(value, f)) loopEnd = f;
                } else if (startsWith(w, "sample")) {
                    // A word like "samplex=1" on a line without "sample=" names no path.
                    std::size_t at = line.find("sample=");
                    if (at == std::string::npos) continue;
                    at += 7;
                    const std::size_t next = line.find("sample=", at);
                    sample = line.substr(at, next == std::string::npos ? std::string::npos : next - at);
                }
            }
            BRSFZRegion r;
            r.descriptor.noteNumber = root;
            r.descriptor.noteFrequency = static_cast<float>(440.0 * std::pow(2.0, (root - 69) / 12.0));
            r.descriptor.minimumNoteNumber = lo;
            r.descriptor.maximumNoteNumber = hi;
            r.descriptor.minimumVelocity = lovel;
            r.descriptor.maximumVelocity = hivel;
            r.descriptor.isLooping = !loopMode.empty() && loopMode != "no_loop";
            r.descriptor.loopStartPoint = loopStart;
            r.descriptor.loopEndPoint = loopEnd;
            r.descriptor.startPoint = 0;
            r.descriptor.endPoint = 0;
            r.samplePath = sample;
            regions.push_back(std::move(r));
        }
    }
    return true;
}

namespace {

// One region's sample, decoded before anything of the loaded instrument is touched.
struct DecodedSample {
    BRSampleDescriptor descriptor;
    float sampleRate = 0;
    std::int32_t channelCount = 0;
    std::int32_t sampleCount = 0;
    bool interleaved = false;
    std::vector<float> data;
};

// The sample's path inside the folder, or nothing when the path leaves it.
bool resolveInside(const std::filesystem::path& folder, const std::string& samplePath, std::filesystem::path& out) {
    const std::filesystem::path relative(samplePath);
    if (samplePath.empty() || relative.is_absolute()) return false;
    int depth = 0;
    for (const auto& part : relative.lexically_normal()) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    out = (folder / relative).lexically_normal();
    return true;
}

bool decodeWavPack(const std::filesystem::path& path, DecodedSample& s, std::string& error) {
    BRWavPackSamples w;
    if (!BRDecodeWavPackFile(path.c_str(), w, error)) {
        error = "Wavpack error loading " + path.string() + ": " + error;
        return false;
    }
    s.sampleRate = w.sampleRate;
    s.channelCount = w.channelCount;
    s.sampleCount = w.sampleCount;
    s.interleaved = w.channelCount > 1;
    s.data = std::move(w.data);
    return true;
}

bool decodeAudioFile(const std::filesystem::path& path, DecodedSample& s, std::string& error) {
    try {
        BRAudioFile file(URL::fileURLWithPath(path.string()));
        const auto& channels = file.floatChannelData();
        const std::int64_t frames = file.samplesCount();
        if (!channels || channels->empty() || frames > std::numeric_limits<std::int32_t>::max() / 2) {
            error = "The samples of " + path.string() + " cannot be read.";
            return false;
        }
        for (const auto& channel : *channels) {
            if (channel.size() < static_cast<std::size_t>(frames)) {
                error = "The samples of " + path.string() + " cannot be read.";
                return false;
            }
            s.data.insert(s.data.end(), channel.begin(), channel.begin() + frames);
        }
        s.sampleRate = static_cast<float>(file.sampleRate());
        s.channelCount = static_cast<std::int32_t>(channels->size());
        s.sampleCount = static_cast<std::int32_t>(frames);
        return true;
    } catch (const NSError& e) {
        error = path.string() + ": " + e.localizedDescription();
        return false;
    }
}

bool readText(const std::filesystem::path& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path)) {
        error = "The file \u201c" + path.filename().string() + "\u201d couldn\u2019t be opened because there is no such file.";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

}  // namespace

bool BRSampler::loadSFZ(const URL& url) {
    const std::filesystem::path file(url.path());
    const std::filesystem::path folder = file.parent_path();
    auto fail = [](const std::string& reason) {
        BRLog("Could not load SFZ: " + reason);
        return false;
    };

    std::string text, error;
    std::vector<BRSFZRegion> regions;
    if (!readText(file, text, error) || !BRParseSFZ(text, regions, error)) return fail(error);

    std::vector<DecodedSample> samples;
    for (const BRSFZRegion& r : regions) {
        const BRSampleDescriptor& d = r.descriptor;
        BRLog("load " + std::to_string(d.noteNumber) + " " + swiftDescription(d.noteFrequency) + " NN range " +
              std::to_string(d.minimumNoteNumber) + "-" + std::to_string(d.maximumNoteNumber) + " vel " +
              std::to_string(d.minimumVelocity) + "-" + std::to_string(d.maximumVelocity) + " " + r.samplePath);
        const bool wavPack = endsWith(r.samplePath, ".wv");
        const bool plain = endsWith(r.samplePath, ".wav") || endsWith(r.samplePath, ".aif");
        if (!wavPack && !plain) continue;
        std::filesystem::path path;
        if (!resolveInside(folder, r.samplePath, path))
            return fail("The sample path \u201c" + r.samplePath + "\u201d leaves the instrument\u2019s folder.");
        DecodedSample s;
        s.descriptor = d;
        bool ok;
        if (wavPack) {
            ok = decodeWavPack(path, s, error);
        } else {
            std::filesystem::path twin;
            const std::string twinPath = r.samplePath.substr(0, r.samplePath.size() - 4) + ".wv";
            if (resolveInside(folder, twinPath, twin) && std::filesystem::exists(twin))
                ok = decodeWavPack(twin, s, error);
            else
                ok = decodeAudioFile(path, s, error);
        }
        if (!ok) return fail(error);
        samples.push_back(std::move(s));
    }

    // Everything is in memory: the new set replaces the playing one.
    stopAllVoices();
    unloadAllSamples();
    for (DecodedSample& s : samples) {
        BRSampleDataDescriptor d{};
        d.sampleDescriptor = s.descriptor;
        d.sampleRate = s.sampleRate;
        d.isInterleaved = s.interleaved;
        d.channelCount = s.channelCount;
        d.sampleCount = s.sampleCount;
        d.data = s.data.data();
        loadRawSampleData(d);
        std::vector<float>().swap(s.data);
    }
    buildKeyMap();
    restartVoices();
    return true;
}

bool BRSampler::loadSFZ(const std::string& path, const std::string& fileName) {
    return loadSFZ(URL::fileURLWithPath(path).appendingPathComponent(fileName));
}
