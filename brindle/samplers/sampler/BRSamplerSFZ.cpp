/*
 * Turns an SFZ text into the playing sample set of a BRSampler. BRSampler::loadSFZ reads the text
 * with a size limit, has BRParseSFZ cut it into regions, then checks and decodes the audio file of
 * each region through a cache. Decoded audio is gathered in a list of LoadedRegion first, and the
 * sampler itself is touched only once that list is complete. Helpers report failure by returning
 * false and filling an error string, which loadSFZ logs. The BR functions near the end give other
 * code the same path check, decoding and region loading that loadSFZ uses.
 */
#include "brindle/samplers/sampler/BRSamplerSFZ.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "brindle/internals/BRLog.hpp"
#include "brindle/samplers/sampler/BRSFZText.hpp"
#include "brindle/samplers/sampler/BRSampler.hpp"
#include "brindle/samplers/sampler/BRSampleFileCache.hpp"
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"
#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"

namespace {

using namespace BRSFZText;

// An optional sign and digits, 0…255.
bool parseByte(const std::string& text, std::int32_t& out) {
    // The output is written only on success, so a caller that ignores a bad value keeps the number
    // it had. "+64" gives 64, "-0" gives 0, and "-5", "+", "" and "256" are refused.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value never goes above 2559 and a very long run of digits
        // cannot overflow it.
        if (value > 255) return false;
    }
    if (negative && value != 0) return false;
    out = value;
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    // strtof skips leading white space by itself, so text that starts with it has to be refused
    // beforehand.
    if (text.empty() || isBlank(text[0]) || isNewline(text[0])) return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    // The end pointer must reach the end of the string: "12x" stops at the x and is refused.
    // ERANGE catches numbers outside what a float can represent, and errno is cleared above
    // because strtof does not reset it on success.
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

}  // namespace

// Regions are appended to the vector, which is not cleared first. The only failure is a non-ASCII
// byte, found before any region is made; unknown opcodes and malformed numbers are passed over,
// and a text with no region succeeds with nothing appended.
bool BRParseSFZ(const std::string& text, std::vector<BRSFZRegion>& regions, std::string& error) {
    // The loop variable is unsigned because plain char may be signed, and bytes from 0x80 up would
    // then be negative and pass the comparison.
    for (unsigned char c : text)
        if (c >= 0x80) {
            error = "The file is not ASCII text.";
            return false;
        }
    // These values live outside the line loop and no header resets them, so the keys set under a
    // group apply to the regions that follow it.
    std::int32_t root = 60, lo = 0, hi = 127, lovel = 0, hivel = 127;
    std::string loopMode, sample;
    float loopStart = 0, loopEnd = 0;
    // A header's opcodes go on over the following lines until the next header; a region is made
    // once all of them are read.
    enum class Section { none, group, region } section = Section::none;
    // Must run before section changes, since it looks at the section being left. It does nothing
    // unless that section is a region, so it can be called at every header.
    auto endSection = [&] {
        if (section != Section::region) return;
        BRSFZRegion r;
        r.descriptor.noteNumber = root;
        // Equal temperament with note 69 at 440 Hz and twelve notes to a doubling: root 57 gives
        // 440 × 2^(-1) = 220 Hz, and root 60 about 261.6 Hz.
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
    };

    std::string line;
    std::size_t start = 0;
    // start moves one past the newline, so after a final newline it equals the size and one
    // harmless empty line is read. Without a final newline it becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isNewline(text[end])) ++end;
        line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || startsWith(line, "//")) continue;
        if (startsWith(line, "<group>")) {
            endSection();
            section = Section::group;
            // Only the header's 7 characters are removed, so opcodes written on the same line are
            // still read below. The region case does the same with its 8.
            line.erase(0, 7);
        } else if (startsWith(line, "<region>")) {
            endSection();
            section = Section::region;
            line.erase(0, 8);
        } else if (line[0] == '<' && line.find('>') != std::string::npos) {
            endSection();  // a header this reader does not read
            // With no section set, the lines under this header match neither branch below and are
            // ignored until the next group or region.
            section = Section::none;
            continue;
        }
        std::string value;
        if (section == Section::group) {
            // Keys are read only here, and velocities, loop settings and the sample only under a
            // region; an opcode in the other kind of section has no effect.
            for (const std::string& w : words(line)) {
                if (!valueOf(w, value)) continue;
                std::int32_t n;
                if (startsWith(w, "key")) {
                    // Sets the root and both ends of the range, so order counts: "key=60 lokey=58"
                    // gives the range 58 to 60, while "lokey=58 key=60" gives 60 to 60.
                    if (parseByte(value, n)) root = lo = hi = n;
                } else if (startsWith(w, "lokey")) {
                    if (parseByte(value, n)) lo = n;
                } else if (startsWith(w, "hikey")) {
                    if (parseByte(value, n)) hi = n;
                } else if (startsWith(w, "pitch_keycenter")) {
                    if (parseByte(value, n)) root = n;
                }
            }
        } else if (section == Section::region) {
            for (const std::string& w : words(line)) {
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
                    samplePathIn(line, sample);
                }
            }
        }
    }
    // The last region has no header after it to close it, so the end of the text does.
    endSection();
    return true;
}

namespace {

namespace fs = std::filesystem;

// Far above any instrument's text; bounds what a wrong file can make the reader hold.
constexpr AVAudioFrameCount readChunkFrames = 1 << 14;

// One region with its sample, read before anything of the loaded instrument is touched.
struct LoadedRegion {
    BRSampleDescriptor descriptor;
    // Shared ownership keeps the audio alive after the cache in loadSFZ has gone, and lets several
    // regions point at one decoded sample.
    std::shared_ptr<const BRDecodedSample> samples;
};

std::string quoted(const std::string& text) { return "\u201c" + text + "\u201d"; }

// Whether a relative path stays inside its folder as written.
bool staysInside(const std::string& samplePath) {
    // Works on the text alone, without asking the disk. Normalising folds inner steps first:
    // "a/../b" becomes "b" and is accepted, while "a/../../b" becomes "../b", takes the depth to
    // -1 and is refused. An empty path is refused too.
    const fs::path relative(samplePath);
    if (samplePath.empty() || relative.is_absolute()) return false;
    int depth = 0;
    for (const auto& part : relative.lexically_normal()) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    return true;
}

// The sample's path in the folder, when both the path as written and the file it reaches through
// symbolic links stay inside the folder (`resolvedFolder` is the folder with its links resolved).
bool resolveInside(const fs::path& folder, const fs::path& resolvedFolder, const std::string& samplePath,
                   fs::path& out, std::string& error) {
    // Filled in beforehand because two of the failures below share it. It stays set on success as
    // well, so callers must go by the return value and not by whether error is empty.
    error = "The sample path " + quoted(samplePath) + " leaves the instrument\u2019s folder.";
    if (!staysInside(samplePath)) return false;
    // The caller gets the path as written, only normalised; the resolved form below serves for the
    // comparison alone.
    out = (folder / samplePath).lexically_normal();
    std::error_code failed;
    // weakly_canonical accepts a path whose last parts do not exist, so a missing sample file is
    // not caught here but when it is opened for decoding.
    const fs::path resolved = fs::weakly_canonical(out, failed);
    if (failed) {
        error = "The sample path " + quoted(samplePath) + " cannot be followed: " + failed.message() + ".";
        return false;
    }
    // Compares whole path components, not characters, so with the folder "/a/kit" the file
    // "/a/kit2/x.wav" does not match. The whole folder must be matched and something must remain
    // after it, which also refuses the folder itself.
    const auto [f, r] = std::mismatch(resolvedFolder.begin(), resolvedFolder.end(), resolved.begin(), resolved.end());
    return f == resolvedFolder.end() && r != resolved.end();
}

bool decodeWavPack(const fs::path& path, BRDecodedSample& s, std::string& error) {
    BRWavPackSamples w;
    if (!BRDecodeWavPackFile(path.c_str(), w, error)) {
        // error already holds the decoder's reason here and is wrapped with the path, so it is
        // read before it is overwritten.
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

// Read in chunks, interleaved, after checking what the header claims against the limit and, for
// PCM, against the bytes on disk; so nothing is allocated for frames the file does not hold.
bool decodeAudioFile(const fs::path& path, BRDecodedSample& s, std::string& error) {
    std::int64_t bytes = 0;
    // Opened only to learn whether it can be opened and how many bytes it has; BRAudioFile opens
    // it again from its path.
    std::FILE* checked = BROpenRegularFile(path.c_str(), error, &bytes);
    if (!checked) {
        error = "The sample " + quoted(path.string()) + " couldn\u2019t be opened because " + error + ".";
        return false;
    }
    std::fclose(checked);
    const std::string unreadable = "The samples of " + path.string() + " cannot be read.";
    try {
        // Asks for interleaved 32-bit floats whatever the file stores, and the copying loop below
        // depends on that layout.
        BRAudioFile file(URL::fileURLWithPath(path.string()), AVAudioCommonFormat::pcmFormatFloat32, true);
        const std::int64_t frames = file.length();
        const std::int64_t channels = file.processingFormat()->channelCount();
        const AudioStreamBasicDescription& disk = file.fileFormat()->streamDescription();
        if (channels < 1 || frames < 0) {
            error = unreadable;
            return false;
        }
        // The limit counts values over all channels, so a stereo file may have half the frames of
        // a mono one. Dividing the limit avoids the overflow that frames * channels could cause,
        // and channels is known to be at least 1 by now.
        if (frames > BRMaximumSampleValues / channels) {
            error = "The sample " + quoted(path.string()) + " is longer than a sample may be (" +
                    std::to_string(BRMaximumSampleValues) + " values).";
            return false;
        }
        // Compressed formats report 0 bytes per frame, so this test also guards the division that
        // follows. With 16-bit stereo a frame is 4 bytes, and a 4000-byte file can hold at most
        // 1000 frames.
        const bool pcm = disk.mFormatID == kAudioFormatLinearPCM && disk.mBytesPerFrame > 0;
        if (pcm && frames > bytes / disk.mBytesPerFrame) {
            error = "The sample " + quoted(path.string()) + " claims more frames than the file holds.";
            return false;
        }
        auto buffer = AVAudioPCMBuffer::create(file.processingFormat(), readChunkFrames);
        if (!buffer || !buffer->floatChannelData()) {
            error = unreadable;
            return false;
        }
        // Only for PCM has the frame count been checked against the file's size; for other formats
        // the vector grows with what is really read.
        if (pcm) s.data.reserve(static_cast<std::size_t>(frames * channels));
        std::int64_t done = 0;
        while (done < frames) {
            // The request is capped at what remains: 40000 frames are read as 16384, 16384 and
            // 7232.
            file.read(*buffer, static_cast<AVAudioFrameCount>(std::min<std::int64_t>(readChunkFrames, frames - done)));
            const std::int64_t got = buffer->frameLength();
            // An empty read would otherwise repeat forever; the shortfall is reported after the
            // loop.
            if (got == 0) break;
            // Interleaved audio lies wholly in the first buffer, so one pointer covers got *
            // channels floats.
            const float* from = buffer->floatChannelData()[0];
            s.data.insert(s.data.end(), from, from + got * channels);
            done += got;
        }
        if (done != frames) {
            error = unreadable;
            return false;
        }
        s.sampleRate = static_cast<float>(file.sampleRate());
        s.channelCount = static_cast<std::int32_t>(channels);
        // The narrowing holds as long as BRMaximumSampleValues fits in 32 signed bits, since
        // frames was checked against it above.
        s.sampleCount = static_cast<std::int32_t>(frames);
        s.interleaved = channels > 1;
        return true;
    } catch (const NSError& e) {
        // Errors from opening or reading the audio file arrive as exceptions and become the usual
        // false result here. s may already hold part of the samples, so it must not be used after
        // a failure.
        error = path.string() + ": " + e.localizedDescription();
        return false;
    }
}

bool decodeSampleFile(const fs::path& path, BRDecodedSample& s, std::string& error) {
    // Chosen by the name's ending alone, not by content. loadSFZ also hands this function to its
    // cache as the way to decode a file.
    return endsWith(path.string(), ".wv") ? decodeWavPack(path, s, error) : decodeAudioFile(path, s, error);
}

bool readText(const fs::path& path, std::string& text, std::string& error) {
    const std::string name = quoted(path.filename().string());
    std::int64_t bytes = 0;
    // The owner closes the file on every return below, and does not call fclose when the open gave
    // null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(BROpenRegularFile(path.c_str(), error, &bytes), std::fclose);
    if (!in) {
        error = "The file " + name + " couldn\u2019t be opened because " + error + ".";
        return false;
    }
    const std::string tooLarge = "The file " + name + " is larger than an instrument may be (" +
                                 std::to_string(BRSFZText::maximumBytes >> 20) + " MB).";
    // Refuses an oversized file before reading it, and keeps the reserve below within the limit.
    if (bytes > BRSFZText::maximumBytes) {
        error = tooLarge;
        return false;
    }
    // Read to the end, not to the size measured, so a file that grew meanwhile is still bounded.
    text.clear();
    text.reserve(static_cast<std::size_t>(bytes));
    char chunk[1 << 14];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) {
        // Tested before appending, so text never grows past the limit, not even by one chunk.
        if (text.size() + got > static_cast<std::size_t>(BRSFZText::maximumBytes)) {
            error = tooLarge;
            return false;
        }
        text.append(chunk, got);
    }
    // fread returns 0 both at the end and on an error, and only ferror tells a complete text from
    // a cut one.
    if (std::ferror(in.get())) {
        error = "The file " + name + " couldn\u2019t be read.";
        return false;
    }
    return true;
}

}  // namespace

bool BRSFZPathStaysInside(const std::string& samplePath) { return staysInside(samplePath); }

bool BRResolveSFZSamplePath(const fs::path& folder, const fs::path& resolvedFolder, const std::string& samplePath,
                            fs::path& out, std::string& error) {
    return resolveInside(folder, resolvedFolder, samplePath, out, error);
}

bool BRDecodeSFZSample(const fs::path& path, BRDecodedSample& samples, std::string& error) {
    return decodeSampleFile(path, samples, error);
}

// The descriptor passed on points straight into samples, so samples must stay alive and unchanged
// for the whole call.
void BRLoadSFZRegion(BRSampler& sampler, const BRSampleDescriptor& descriptor, const BRDecodedSample& samples) {
    BRSampleDataDescriptor d{};
    d.sampleDescriptor = descriptor;
    d.sampleRate = samples.sampleRate;
    d.isInterleaved = samples.interleaved;
    d.channelCount = samples.channelCount;
    d.sampleCount = samples.sampleCount;
    // Read, never written: the kernel keeps one copy of equal audio for every region naming it.
    d.data = const_cast<float*>(samples.data.data());
    sampler.loadRawSampleData(d);
}

// Each failure returns before stopAllVoices, so an instrument that cannot be loaded leaves the
// current one playing with its samples in place. One bad region is enough to refuse the whole
// file.
bool BRSampler::loadSFZ(const URL& url) {
    const fs::path file(url.path());
    const fs::path folder = file.parent_path();
    auto fail = [](const std::string& reason) {
        BRLog("Could not load SFZ: " + reason);
        return false;
    };

    std::string text, error;
    std::vector<BRSFZRegion> regions;
    if (!readText(file, text, error) || !BRParseSFZ(text, regions, error)) return fail(error);
    std::error_code failed;
    // Resolved once for all regions, with the same function resolveInside applies to each sample,
    // so that links in the folder's own path do not make the two differ.
    const fs::path resolvedFolder = fs::weakly_canonical(folder, failed);
    if (failed) return fail("The instrument\u2019s folder cannot be followed: " + failed.message() + ".");

    std::vector<LoadedRegion> loaded;
    {
        // The inner block ends the cache before the swap, so that it holds no reference to the
        // audio while the regions are handed over.
        BRSampleFileCache cache(decodeSampleFile);
        for (const BRSFZRegion& r : regions) {
            const BRSampleDescriptor& d = r.descriptor;
            BRLog("load " + std::to_string(d.noteNumber) + " " + swiftDescription(d.noteFrequency) + " NN range " +
                  std::to_string(d.minimumNoteNumber) + "-" + std::to_string(d.maximumNoteNumber) + " vel " +
                  std::to_string(d.minimumVelocity) + "-" + std::to_string(d.maximumVelocity) + " " + r.samplePath);
            const bool plain = endsWith(r.samplePath, ".wav") || endsWith(r.samplePath, ".aif");
            if (!plain && !endsWith(r.samplePath, ".wv"))
                return fail("A region for keys " + std::to_string(d.minimumNoteNumber) + "-" +
                            std::to_string(d.maximumNoteNumber) + " loads nothing: its sample " +
                            (r.samplePath.empty() ? std::string("is not named")
                                                  : quoted(r.samplePath) + " is not a .wav, .aif or .wv file") +
                            ".");
            // The compressed twin is preferred; the file to be read is the one that must stay inside.
            std::string chosen = r.samplePath;
            if (plain) {
                // Both plain endings are 4 characters long, so "piano/C4.wav" and "piano/C4.aif"
                // each give "piano/C4.wv".
                const std::string twin = r.samplePath.substr(0, r.samplePath.size() - 4) + ".wv";
                // The text check comes first, so the disk is not asked about a path that climbs
                // out of the folder. If the lookup fails, exists returns false and the plain file
                // is used.
                if (staysInside(twin) && fs::exists(folder / twin, failed)) chosen = twin;
            }
            fs::path path;
            // Checks the file actually chosen, since the twin may be a symbolic link leading
            // somewhere else than the plain file does.
            if (!resolveInside(folder, resolvedFolder, chosen, path, error)) return fail(error);
            auto samples = cache.samples(path, error);
            if (!samples) return fail(error);
            loaded.push_back({d, std::move(samples)});
        }
    }

    // Everything is in memory: the new set replaces the playing one.
    stopAllVoices();
    // Runs after the voices are stopped, because they play from the samples being removed. The key
    // map is built only when the last region is in, and the voices start again after that.
    unloadAllSamples();
    for (LoadedRegion& r : loaded) {
        BRLoadSFZRegion(*this, r.descriptor, *r.samples);
        // Drops this region's hold on the audio at once, so decoded samples are freed as the loop
        // goes on instead of all at the end; audio shared between regions goes with its last one.
        r.samples.reset();
    }
    buildKeyMap();
    restartVoices();
    return true;
}

bool BRSampler::loadSFZ(const std::string& path, const std::string& fileName) {
    // Joins the folder and the file name into one URL, so both forms share the same checks and
    // result.
    return loadSFZ(URL::fileURLWithPath(path).appendingPathComponent(fileName));
}
