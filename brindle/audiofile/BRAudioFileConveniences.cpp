// The ways of making a BRAudioFile in a base directory.
#include <limits>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
// The noreturn mark lets functions that promise a file end on this call without a return
// statement.
[[noreturn]] void cannotCreateFile() { throw NSError(NSURLErrorDomain, -3000); }

// Takes the framework's configured format and replaces just its rate and channel count, so sample
// type and bit depth stay as configured.
AVAudioSettings frameworkSettings(double sampleRate, AVAudioChannelCount channels) {
    AVAudioSettings settings = BRSettings::audioFormat()->settings();
    settings[AVSampleRateKey] = sampleRate;
    settings[AVNumberOfChannelsKey] = static_cast<std::int64_t>(channels);
    return settings;
}
}  // namespace

std::shared_ptr<BRAudioFile> BRAudioFile::writeIn(BaseDirectory baseDir, const std::optional<std::string>& name,
                                                  AVAudioSettings settings) {
    // The extension is added without looking at the name: "take" gives "take.caf", and "take.caf"
    // would give "take.caf.caf". Without a name, a fresh UUID keeps files apart.
    const std::string fileName = (name ? *name : UUID().uuidString()) + ".caf";
    // Outside the try below, so an error thrown here reaches the caller unchanged and is not
    // logged.
    const URL url = URL::fileURLWithPath(baseDir.create(fileName, true));
    bool isDirectory = false;
    if (!FileManager::defaultManager().fileExists(url.deletingLastPathComponent().path(), &isDirectory) || !isDirectory)
        cannotCreateFile();
    // The settings were passed by value, so the caller's copy keeps its own layout.
    settings[AVLinearPCMIsNonInterleaved] = false;
    try {
        return forWriting(url, settings);
    } catch (const NSError& error) {
        // The caller gets the general error, so the log is where the platform's own reason is
        // kept.
        BRLog("Couldn't create an BRAudioFile " + error.description());
        cannotCreateFile();
    }
}

std::shared_ptr<BRAudioFile> BRAudioFile::createFileFromFloats(const FloatChannelData& floats, BaseDirectory baseDir,
                                                               const std::string& name) {
    return createFileFromFloats(floats, BRSettings::sampleRate(), baseDir, name);
}

// The first channel sets the length: {1, 2, 3} with {4, 5, 6, 7, 8} gives 3 frames, and 7 and 8
// are dropped. The checks on the input come before writeIn, so refused samples leave no file
// behind.
std::shared_ptr<BRAudioFile> BRAudioFile::createFileFromFloats(const FloatChannelData& floats, double sampleRate,
                                                               BaseDirectory baseDir, const std::string& name) {
    // Every channel must supply the first channel's frames; anything else would read past an end.
    if (floats.empty() || floats.size() > std::numeric_limits<AVAudioChannelCount>::max() ||
        floats.front().size() > std::numeric_limits<AVAudioFrameCount>::max())
        cannotCreateFile();
    const std::size_t frames = floats.front().size();
    for (const auto& channel : floats)
        if (channel.size() < frames) cannotCreateFile();
    // The limits checked above keep this cast and the one for the frame count from cutting off
    // high bits.
    const auto channels = static_cast<AVAudioChannelCount>(floats.size());

    auto file = writeIn(baseDir, name, frameworkSettings(sampleRate, channels));
    // The standard format keeps each channel in its own float array, which is why the samples are
    // copied channel by channel.
    auto buffer = AVAudioPCMBuffer::create(AVAudioFormat::standard(sampleRate, channels),
                                           static_cast<AVAudioFrameCount>(frames));
    if (!buffer) cannotCreateFile();
    for (AVAudioChannelCount c = 0; c < channels; ++c)
        std::copy_n(floats[c].begin(), frames, buffer->floatChannelData()[c]);
    // Capacity is just room; a write covers frameLength frames, so the length must be set after
    // filling.
    buffer->setFrameLength(buffer->frameCapacity());
    try {
        file->write(*buffer);
    } catch (const NSError& error) {
        BRLog("Cannot writeFromBuffer: " + error.description());
        // Passes on the platform's own error, where writeIn puts a general one in its place.
        throw;
    }
    return file;
}

std::shared_ptr<BRAudioFile> BRAudioFile::fromAVAudioPCMBuffer(const AVAudioPCMBuffer& buffer, BaseDirectory baseDir,
                                                               const std::string& name) {
    // The buffer is written at its own rate and channel count, never relabelled.
    auto file = writeIn(baseDir, name, frameworkSettings(buffer.format()->sampleRate(), buffer.format()->channelCount()));
    try {
        file->write(buffer);
    } catch (const NSError& error) {
        BRLog("ERROR BRAudioFile: cannot writeFromBuffer Error: " + error.description());
        throw;
    }
    return file;
}

// The name is used whole, extension included: a file made as "second" is opened as "second.caf".
std::shared_ptr<BRAudioFile> BRAudioFile::readFileName(const std::string& name, BaseDirectory baseDir) {
    return forReading(URL::fileURLWithPath(baseDir.create(name, false)));
}

std::shared_ptr<BRAudioFile> BRAudioFile::silent(std::int64_t samples, BaseDirectory baseDir, const std::string& name) {
    if (samples < 0) {
        BRLog("ERROR BRAudioFile: cannot create silent BRAUdioFile with negative samples count");
        cannotCreateFile();
    }
    // Just the URL is kept from the writing step. The writing object is let go before the file is
    // opened again for reading.
    URL url;
    if (samples == 0) {
        url = writeIn(baseDir, name, BRSettings::audioFormat()->settings())->url();
    } else {
        // Checked before the samples are allocated. The cast can't wrap, as negative counts were
        // turned away above.
        if (static_cast<std::uint64_t>(samples) > std::numeric_limits<AVAudioFrameCount>::max()) cannotCreateFile();
        std::vector<float> zeros(static_cast<std::size_t>(samples), 0.0f);
        // The same zeros are given twice, which makes a stereo file at the framework's rate.
        url = createFileFromFloats({zeros, zeros}, baseDir, name)->url();
    }
    return forReading(url);
}

// The result is a time in seconds, not a level.
double BRAudioFile::findPeak(const AVAudioPCMBuffer& buffer) { return BRBufferHelpers::peakTime(buffer); }
