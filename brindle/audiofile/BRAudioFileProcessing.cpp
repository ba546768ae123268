// Whole-file operations that derive a new CAF file from a BRAudioFile. Every result keeps the
// source's sample rate; a file appended at another rate is resampled to the source's.
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
// Ends the operation when no result file can be made. Being noreturn, it lets callers use it as
// the last statement of a failing branch without returning a dummy value.
[[noreturn]] void cannotCreateFile() { throw NSError(NSURLErrorDomain, -3000); }

const std::string kProcessErrorDomain = "BRAudioFile ASync Process Unknown Error";

// The same localized text serves as description and failure reason, so a caller showing either one
// gets the full message. Code 0 in this domain sets a mismatch apart from the -3000 thrown when no
// file can be created.
NSError formatMismatchError() {
    std::string text = NSBundle::mainBundle().localizedString(
        "BRAudioFile append process Error", "Couldn't match source file format with appended file format");
    return NSError(kProcessErrorDomain, 0, {{NSLocalizedDescriptionKey, text}, {NSLocalizedFailureReasonErrorKey, text}});
}

// A deinterleaved float buffer at another rate, through libsoxr; null when it cannot be done.
std::shared_ptr<AVAudioPCMBuffer> resampled(const AVAudioPCMBuffer& in, double rate) {
    const auto& format = *in.format();
    // The code below takes one float pointer per channel, which holds only for the standard
    // layout, so other formats are turned away first.
    if (!format.isStandard()) return nullptr;
    const double ratio = rate / format.sampleRate();
    // 12000 frames going from 24000 to 48000 Hz give a ratio of 2 and 24000 frames. The count
    // stays a double until the limit check has passed, because casting a double that is out of
    // range to an integer is undefined.
    const double frames = std::round(in.frameLength() * ratio);
    if (frames > std::numeric_limits<AVAudioFrameCount>::max()) return nullptr;
    auto out = AVAudioPCMBuffer::create(AVAudioFormat::standard(rate, format.channelCount()),
                                        static_cast<AVAudioFrameCount>(frames));
    if (!out) return nullptr;
    // The _S sample types mean split channels: soxr then expects arrays of channel pointers, which
    // is why the two vectors below are built.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::vector<const float*> from(in.floatChannelData(), in.floatChannelData() + format.channelCount());
    std::vector<float*> to(out->floatChannelData(), out->floatChannelData() + format.channelCount());
    size_t done = 0;
    soxr_error_t error = soxr_oneshot(format.sampleRate(), rate, format.channelCount(), from.data(), in.frameLength(),
                                      nullptr, to.data(), out->frameCapacity(), &done, &io, &quality, nullptr);
    if (error) return nullptr;
    // The capacity was only a rounded estimate; the length is set to the frames soxr delivered, so
    // no unwritten tail is taken for audio.
    out->setFrameLength(static_cast<AVAudioFrameCount>(done));
    return out;
}
}  // namespace

// Starts from the shared BRSettings format and replaces only rate and channel count. Sample type
// and bit depth therefore come from the settings and not from the source file.
AVAudioSettings BRAudioFile::outputSettings(AVAudioChannelCount channels) const {
    AVAudioSettings settings = BRSettings::audioFormat()->settings();
    settings[AVSampleRateKey] = sampleRate();
    settings[AVNumberOfChannelsKey] = static_cast<std::int64_t>(channels);
    return settings;
}

// Returns a copy, so callers may change samples in place while the file's own cached data stays as
// it was. Without float data the result is one empty channel, not an empty list.
BRAudioFile::FloatChannelData BRAudioFile::channelsOrEmpty() {
    const auto& data = floatChannelData();
    return data ? *data : FloatChannelData{{}};
}

std::shared_ptr<BRAudioFile> BRAudioFile::normalized(BaseDirectory baseDir, const std::string& name,
                                                     float newMaxLevel) {
    const float level = maxLevel();
    if (samplesCount() == 0) {
        // There is nothing to normalise; an empty result would pass for success.
        BRLog("WARNING BRAudioFile: cannot normalize an empty file");
        cannotCreateFile();
    }
    FloatChannelData channels = channelsOrEmpty();
    if (level == silenceMarker) {
        // Silence has no level to scale to: the result is an unchanged copy.
        BRLog("WARNING BRAudioFile: cannot normalize a silent file");
    } else {
        // Both levels are in decibels and are turned into linear amplitudes before dividing. A
        // peak of 0.5 is about -6.02 dB, so a target of 0 gives 1 / 0.5 = 2. One gain serves all
        // channels, which keeps their balance, and a target above 0 may push samples past 1.
        const auto gain = static_cast<float>(std::pow(10.0, newMaxLevel / 20.0) / std::pow(10.0, level / 20.0));
        for (auto& channel : channels)
            for (auto& sample : channel) sample *= gain;
    }
    // Only the URL is kept. The file object that wrote the samples is released at the end of this
    // statement, before the same path is opened for reading.
    auto url = createFileFromFloats(channels, sampleRate(), baseDir, name)->url();
    return forReading(url);
}

std::shared_ptr<BRAudioFile> BRAudioFile::reversed(BaseDirectory baseDir, const std::string& name) {
    // Unlike normalizing, reversing nothing is a valid request: a file with no samples is created
    // with the source's channel count and rate.
    if (samplesCount() == 0) return forReading(writeIn(baseDir, name, outputSettings(channelCount()))->url());
    FloatChannelData channels = channelsOrEmpty();
    for (auto& channel : channels) std::reverse(channel.begin(), channel.end());
    auto url = createFileFromFloats(channels, sampleRate(), baseDir, name)->url();
    return forReading(url);
}

std::shared_ptr<BRAudioFile> BRAudioFile::extracted(std::int64_t fromSample, std::int64_t toSample,
                                                    BaseDirectory baseDir, const std::string& name) {
    if (fromSample == std::numeric_limits<std::int64_t>::min()) {
        // its magnitude has no signed 64-bit value
        BRLog("ERROR BRAudioFile: cannot extract, from must be less than to");
        cannotCreateFile();
    }
    // A negative start counts by its magnitude from the beginning, not back from the end: -100
    // starts at sample 100.
    const std::int64_t from = fromSample < 0 ? -fromSample : fromSample;
    // An end of 0 means the end of the file, and a larger end is cut to the length. A negative end
    // is kept as it is and fails the range check below.
    std::int64_t to = (toSample == 0 || toSample > samplesCount()) ? samplesCount() : toSample;
    const auto& data = floatChannelData();
    // Every channel must reach the end of the range; a file that decoded shorter ends earlier.
    if (data)
        for (const auto& channel : *data) to = std::min<std::int64_t>(to, static_cast<std::int64_t>(channel.size()));
    // An empty file ends up with 0 >= 0 and is refused here too; appendedBy relies on this error
    // when it converts such a file.
    if (from >= to || !data) {
        BRLog("ERROR BRAudioFile: cannot extract, from must be less than to");
        cannotCreateFile();
    }
    FloatChannelData excerpt;
    // The range is half open: 3 to 5 copies samples 3 and 4. Since the end was cut to the shortest
    // channel, both iterators stay inside each one.
    for (const auto& channel : *data) excerpt.emplace_back(channel.begin() + from, channel.begin() + to);
    auto url = createFileFromFloats(excerpt, sampleRate(), baseDir, name)->url();
    return forReading(url);
}

std::shared_ptr<BRAudioFile> BRAudioFile::appendedBy(BRAudioFile& file, BaseDirectory baseDir,
                                                     const std::string& name) {
    // Both buffers are loaded before the formats are compared, so an unreadable file throws before
    // any converted copy is made.
    auto source = pcmBuffer();
    auto appended = file.pcmBuffer();
    if (!sameFormat(fileFormat(), file.fileFormat())) {
        BRLog("WARNING BRAudioFile.append: appended file should be of same format as source file");
        BRLog("WARNING BRAudioFile.append: trying to fix by converting files...");
        std::shared_ptr<BRAudioFile> convertedSource;
        try {
            // Extracting from 0 to 0 copies the whole file into the output settings. This settles
            // container and sample type, but rate and channel count stay those of the file. The
            // UUID name keeps the copy from colliding with others.
            convertedSource = extracted(0, 0, BaseDirectory::temp, UUID().uuidString());
            source = convertedSource->pcmBuffer();
        } catch (const NSError&) {
            BRLog("ERROR BRAudioFile: Cannot convert sourceFile to .CAF");
            throw;
        }
        BRLog("BRAudioFile.append: source file has been successfully converted");
        // The appended file is converted only if it still differs from the converted source; one
        // already in the output settings is used directly.
        if (!sameFormat(convertedSource->fileFormat(), file.fileFormat())) {
            try {
                auto convertedAppended = file.extracted(0, 0, BaseDirectory::temp, UUID().uuidString());
                appended = convertedAppended->pcmBuffer();
            } catch (const NSError&) {
                BRLog("ERROR BRAudioFile.append: cannot set append file format match source file format");
                BRLog("ERROR BRAudioFile: Cannot convert sourceFile to .CAF");
                throw;
            }
            BRLog("BRAudioFile.append: appended file has been successfully converted");
        }
    }
    // Another rate is converted, so the appended audio keeps its pitch and speed.
    if (appended->format()->sampleRate() != source->format()->sampleRate() &&
        appended->format()->channelCount() == source->format()->channelCount()) {
        // If resampling yields nothing, the old buffer remains and the next check reports the
        // mismatch.
        if (auto converted = resampled(*appended, source->format()->sampleRate())) appended = converted;
    }
    if (!sameFormat(appended->format(), source->format())) {
        BRLog("ERROR BRAudioFile.append: Couldn't match source file format with appended file format");
        throw formatMismatchError();
    }

    URL url;
    {
        // The inner scope releases the output file before the path is reopened for reading; only
        // the URL outlives it.
        auto output = writeIn(baseDir, name, outputSettings(source->format()->channelCount()));
        url = output->url();
        try {
            output->write(*source);
            output->write(*appended);
        } catch (const NSError& error) {
            BRLog("ERROR BRAudioFile: cannot writeFromBuffer Error: " + error.description());
            throw;
        }
    }
    return forReading(url);
}
