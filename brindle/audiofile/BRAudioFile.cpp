/*
 * Opens audio files, caches their contents, resolves file names to paths and clears old audio out
 * of the temporary directory. The float arrays and the peak level both start from pcmBuffer(), so
 * one successful read of the file serves them all. Each of the three results has its own cache and
 * setter, and replacing one leaves those already computed as they are. Failures travel as NSError:
 * reading and path building throw it, while the directory cleanup and the sampler makers log it
 * and carry on.
 */
#include "brindle/audiofile/BRAudioFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "brindle/internals/BRLog.hpp"
#include "brindle/midi/BRMIDISampler.hpp"
#include "brindle/playback/BRPlayer.hpp"
#include "brindle/samplers/BRAppleSampler.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"

namespace {
std::string lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first: with a shorter text the subtraction would wrap round and
    // compare would throw. For "a.wav" and ".wav" the comparison starts at 5 - 4 = 1.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Being noreturn, it can end a branch of create() that has no path to return.
[[noreturn]] void cannotCreateFile() { throw NSError(NSURLErrorDomain, -3000); }
}  // namespace

// The factories use make_shared, which gives the file the shared owner that sampler(),
// midiSampler() and player() need.
std::shared_ptr<BRAudioFile> BRAudioFile::forReading(const URL& fileURL) {
    return std::make_shared<BRAudioFile>(fileURL);
}

std::shared_ptr<BRAudioFile> BRAudioFile::forReading(const URL& fileURL, AVAudioCommonFormat commonFormat,
                                                     bool interleaved) {
    return std::make_shared<BRAudioFile>(fileURL, commonFormat, interleaved);
}

std::shared_ptr<BRAudioFile> BRAudioFile::forWriting(const URL& fileURL, const AVAudioSettings& settings) {
    return std::make_shared<BRAudioFile>(fileURL, settings);
}

std::shared_ptr<BRAudioFile> BRAudioFile::forWriting(const URL& fileURL, const AVAudioSettings& settings,
                                                     AVAudioCommonFormat commonFormat, bool interleaved) {
    return std::make_shared<BRAudioFile>(fileURL, settings, commonFormat, interleaved);
}

std::shared_ptr<AVAudioPCMBuffer> BRAudioFile::pcmBuffer() {
    if (pcmBuffer_) return pcmBuffer_;
    // Taken before the read, because a read that fails part way may already have moved the
    // position.
    const AVAudioFramePosition start = framePosition();
    try {
        // Bounded by what the file holds, whatever its header claims.
        pcmBuffer_ = AVAudioFileReadToEnd(*this);
        return pcmBuffer_;
    } catch (const NSError& error) {
        BRLog("Cannot readIntBuffer " + error.localizedDescription(), BRLogHandle::fileHandling(), OSLogType::error);
        // Nothing is kept: the next use starts from the same place and tries again.
        setFramePosition(start);
        throw;
    }
}

// Float data or a level not yet computed will come from this buffer. A null one makes the next
// pcmBuffer() read the file again, from wherever the position then is.
void BRAudioFile::setPCMBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer) { pcmBuffer_ = std::move(buffer); }

const std::optional<BRAudioFile::FloatChannelData>& BRAudioFile::floatChannelData() {
    // A separate flag is needed because an empty optional is a valid answer. Testing the optional
    // itself would repeat the work on every call for an integer format.
    if (floatChannelDataReady_) return floatChannelData_;
    auto buffer = pcmBuffer();
    std::optional<FloatChannelData> data;
    if (buffer->floatChannelData()) {
        const std::size_t n = buffer->frameLength(), stride = buffer->stride();
        data.emplace(buffer->format()->channelCount(), std::vector<float>(n));
        for (std::uint32_t c = 0; c < data->size(); ++c) {
            const float* from = BRBufferHelpers::floatChannel(*buffer, c);
            // The stride steps over the other channels' samples when they are interleaved: with a
            // stride of 2, sample 3 is from[6].
            for (std::size_t j = 0; j < n; ++j) (*data)[c][j] = from[j * stride];
        }
    }
    // Stored only once complete, so an exception above leaves the cache unset and the next call
    // starts afresh.
    floatChannelData_ = std::move(data);
    floatChannelDataReady_ = true;
    return floatChannelData_;
}

// Passing nullopt also counts as an answer: floatChannelData() then returns it without reading the
// file.
void BRAudioFile::setFloatChannelData(std::optional<FloatChannelData> data) {
    floatChannelData_ = std::move(data);
    floatChannelDataReady_ = true;
}

float BRAudioFile::maxLevel() {
    if (maxLevel_) return *maxLevel_;
    auto buffer = pcmBuffer();
    // Stays the result for no frames, for all zeros and for a buffer without float data. The
    // marker is a tiny positive number, not a very low level, so silence has to be recognised by
    // comparing with it.
    float level = silenceMarker;
    if (samplesCount() > 0 && channelCount() > 0) {
        float peak = 0;
        if (buffer->floatChannelData()) {
            const std::size_t n = buffer->frameLength(), stride = buffer->stride();
            for (std::uint32_t c = 0; c < buffer->format()->channelCount(); ++c) {
                const float* s = BRBufferHelpers::floatChannel(*buffer, c);
                // One peak is shared by all channels, and the absolute value lets a negative swing
                // count: samples 0.2 and -0.5 give 0.5.
                for (std::size_t j = 0; j < n; ++j) peak = std::max(peak, std::fabs(s[j * stride]));
            }
        }
        // Full scale is 0 dB: a peak of 1 gives 0, and 0.5 gives about -6.02. The test keeps out
        // log10(0), which is minus infinity.
        if (peak > 0) level = 20.0f * std::log10(peak);
    }
    maxLevel_ = level;
    return level;
}

void BRAudioFile::setMaxLevel(float level) { maxLevel_ = level; }

double BRAudioFile::duration() const {
    double rate = sampleRate();
    // 88200 samples at 44100 Hz give 2 seconds; a rate of zero gives 0 instead of a division by
    // zero.
    return rate > 0 ? static_cast<double>(samplesCount()) / rate : 0;
}

std::string BRAudioFile::description() const {
    char head[64];
    std::snprintf(head, sizeof head, "<BRAudioFile: %p>", static_cast<const void*>(this));
    return std::string(head) + "\n" + fileFormat()->description();
}

std::string BRAudioFile::commonFormatName(AVAudioCommonFormat format) {
    switch (format) {
        case AVAudioCommonFormat::otherFormat: return "OtherFormat";
        case AVAudioCommonFormat::pcmFormatFloat32: return "PCMFormatFloat32";
        case AVAudioCommonFormat::pcmFormatFloat64: return "PCMFormatFloat64";
        case AVAudioCommonFormat::pcmFormatInt16: return "PCMFormatInt16";
        case AVAudioCommonFormat::pcmFormatInt32: return "PCMFormatInt32";
    }
    // Reached only by a value outside the listed cases, such as one cast from a raw number.
    return "Unknown Type";
}

std::optional<std::string> BRAudioFile::mimeTypeForExtension(const std::string& extension) {
    static const std::map<std::string, std::string> types = {
        {"wav", "audio/wav"},   {"caf", "audio/x-caf"}, {"aif", "audio/aiff"}, {"aiff", "audio/aiff"},
        {"aifc", "audio/aiff"}, {"m4r", "audio/x-m4r"}, {"m4a", "audio/x-m4a"}, {"mp4", "audio/mp4"},
        {"m2a", "audio/mpeg"},  {"mp2", "audio/mpeg"},  {"aac", "audio/aac"},  {"mp3", "audio/mpeg3"},
    };
    // The keys are lower case and have no dot, so "WAV" is found and ".wav" is not.
    auto it = types.find(lower(extension));
    if (it == types.end()) return std::nullopt;
    return it->second;
}

// The name check is textual and strict: "a..b.caf" is refused too, though it names no parent. An
// embedded NUL is refused because C path functions would stop reading there.
std::string BRAudioFile::BaseDirectory::create(const std::string& file, bool write) const {
    // Names come from callers and users; one that reaches outside the directory is refused.
    if (file.find('/') != std::string::npos || file.find("..") != std::string::npos ||
        file.find('\0') != std::string::npos) {
        BRLog("BRAudioFile: refusing the file name " + file, BRLogHandle::fileHandling(), OSLogType::error);
        cannotCreateFile();
    }
    switch (value_) {
        // No separator is added, unlike for documents, so this relies on the directory's text
        // ending in one.
        case temp: return NSTemporaryDirectory() + file;
        case documents: {
            auto paths = NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory::documentDirectory,
                                                             NSSearchPathDomainMask::userDomainMask, true);
            if (paths.empty()) cannotCreateFile();
            return paths.front() + "/" + file;
        }
        case resources: {
            if (write) cannotCreateFile();  // the bundle is read-only
            auto path = NSBundle::mainBundle().pathForResource(file, "");
            if (!path) cannotCreateFile();
            return *path;
        }
        // Leaves the switch for the log and throw below, as does a value outside the enum.
        case custom: break;
    }
    BRLog("BRAudioFile: custom directory not implemented", BRLogHandle::fileHandling(), OSLogType::error);
    cannotCreateFile();
}

void BRAudioFile::cleanTempDirectory() {
    const std::string dir = NSTemporaryDirectory();
    auto& files = FileManager::defaultManager();
    std::vector<std::string> names;
    try {
        // The names are collected before anything is deleted, so removals can't disturb the
        // listing.
        names = files.contentsOfDirectory(dir);
    } catch (const NSError& error) {
        BRLog("Couldn't access Temp Directory " + error.localizedDescription(), BRLogHandle::fileHandling(),
              OSLogType::error);
        return;
    }
    int deleted = 0;
    for (const auto& name : names) {
        // Lower case serves only the suffix test, so "Take.WAV" matches. The path below keeps the
        // original name, which a case-sensitive file system needs.
        const std::string key = lower(name);
        if (!(endsWith(key, ".wav") || endsWith(key, ".caf") || endsWith(key, ".aif") || endsWith(key, ".mp4") ||
              endsWith(key, ".m4a")))
            continue;
        const std::string path = dir + name;
        bool isDirectory = false;
        // A folder that happens to carry an audio suffix is not an audio file.
        if (files.fileExists(path, &isDirectory) && isDirectory) continue;
        try {
            files.removeItem(path);
            ++deleted;
            BRLog("\"" + name + "\" deleted.", BRLogHandle::fileHandling());
        } catch (const NSError& error) {
            BRLog("Couldn't delete " + name + " from Temp Directory " + error.localizedDescription(),
                  BRLogHandle::fileHandling(), OSLogType::error);
        }
    }
    BRLog(std::to_string(deleted) + " files deleted", BRLogHandle::fileHandling(), OSLogType::error);
}

namespace {
// The sampler is handed back whether or not the file loads.
template <class Sampler>
std::shared_ptr<Sampler> loaded(std::shared_ptr<Sampler> sampler, const std::shared_ptr<BRAudioFile>& file) {
    try {
        // Only an NSError is absorbed here; any other exception reaches the caller.
        sampler->loadAudioFile(file);
    } catch (const NSError& error) {
        BRLog("Cannot create sampler: " + error.localizedDescription(), BRLogHandle::fileHandling(), OSLogType::error);
    }
    return sampler;
}
}  // namespace

std::shared_ptr<BRAppleSampler> BRAudioFile::sampler() {
    // shared_from_this() throws std::bad_weak_ptr when no shared_ptr owns the file, and that
    // happens before loaded() is entered.
    return loaded(std::make_shared<BRAppleSampler>(), shared_from_this());
}

std::shared_ptr<BRMIDISampler> BRAudioFile::midiSampler() { return loaded(BRMIDISampler::create(), shared_from_this()); }

std::shared_ptr<BRPlayer> BRAudioFile::player() { return std::make_shared<BRPlayer>(shared_from_this(), true); }
