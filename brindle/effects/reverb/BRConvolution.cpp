/*
 * Loads an impulse response while the node is being made and prepares the convolution engine with
 * it. Reading checks channel count, length and rate before it decodes samples, then mixes to mono
 * and converts the rate if needed. Each refusal is logged, kept in loadError_ and ends the setup
 * early, so the engine is started only with a response in hand.
 */
#include "brindle/effects/reverb/BRConvolution.hpp"

#include <soxr.h>

#include <cmath>

#include "brindle/audiofile/BRRateConversion.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

std::shared_ptr<BRConvolution> BRConvolution::create(const std::shared_ptr<BRNode>& input,
                                                     const URL& impulseResponseFileURL, std::int64_t partitionLength) {
    return make(input, impulseResponseFileURL, partitionLength);
}

// The default for `where` is evaluated at the call, so the log shows the line of the failing
// check. The status is appended to the text, which is why messages end in "Error = ".
void BRConvolution::fail(const std::string& message, OSStatus status, std::source_location where) {
    report(message + std::to_string(status), where);
    loadError_ = NSError(NSOSStatusErrorDomain, status, {{NSLocalizedDescriptionKey, message + std::to_string(status)}});
}

void BRConvolution::refuse(const std::string& message, std::source_location where) {
    report(message, where);
    loadError_ = NSError(NSOSStatusErrorDomain, kAudioFileUnsupportedDataFormatError, {{NSLocalizedDescriptionKey, message}});
}

// Messages of the reading name the function that reads, at the line that found the fault.
void BRConvolution::report(const std::string& message, std::source_location where) const {
    if (BRLogIsEnabled())
        BRLogWrite(BRLogHandle::general(), OSLogType::info, "BRConvolution.cpp", "readAudioFile()",
                   where.line(), message);
}

void BRConvolution::unitAdoptedBeforeConnecting() {
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 100 & 99 is 96.
    // The upper bound keeps the cast to 32 bits exact.
    const bool powerOfTwo = partitionLength_ >= 4 && partitionLength_ <= (1 << 30) &&
                            (partitionLength_ & (partitionLength_ - 1)) == 0;
    if (powerOfTwo) {
        unit()->setPartitionLength(static_cast<std::int32_t>(partitionLength_));
    } else {
        BRLog("Partition length " + std::to_string(partitionLength_) +
              " refused: it must be a power of two of at least 4");
    }
    auto response = readAudioFile();
    if (!response) return;  // no response: the kernel passes its input through
    // Set only here, so the count stays 0 after a failed read.
    frames_ = response->size();
    unit()->setupAudioFileTable(response->data(), static_cast<std::uint32_t>(frames_));
    unit()->initConvolutionEngine();
    unit()->start();
}

std::optional<std::vector<float>> BRConvolution::readAudioFile() {
    std::shared_ptr<AVAudioFile> file;
    // Opening reports failure by throwing; catching it here lets creation still return a node.
    try {
        file = AVAudioFile::forReading(url_);
    } catch (const NSError& e) {
        fail("ExtAudioFileOpenURL FAILED, Error = ", static_cast<OSStatus>(e.code()));
        return std::nullopt;
    }
    const auto& format = file->processingFormat();
    const AVAudioChannelCount channels = format->channelCount();
    if (channels >= 3) {
        refuse("Unsupported Format, channel count is greater than stereo");
        return std::nullopt;
    }
    const AVAudioFramePosition length = file->length();
    // The upper bound is exclusive: a file of exactly 2^30 frames is refused.
    if (length <= 0 || length >= kMaximumFrames) {
        fail("ExtAudioFileGetProperty(kExtAudioFileProperty_FileLengthFrames) FAILED, Error = ", kAudio_ParamError);
        return std::nullopt;
    }
    // Before anything is read: a damaged rate would make the response enormous.
    const double fileRate = format->sampleRate(), rate = BRSettings::audioFormat()->sampleRate();
    if (auto why = BRRateConversion::refusal(fileRate, length, rate)) {
        refuse(*why);
        return std::nullopt;
    }
    std::shared_ptr<AVAudioPCMBuffer> buffer;
    try {
        // Sized by what the file holds, not by what its header claims.
        buffer = AVAudioFileReadToEnd(*file, kMaximumFrames);
    } catch (const NSError& e) {
        fail("Error = ", static_cast<OSStatus>(e.code()));
        return std::nullopt;
    }
    const std::size_t read = buffer->frameLength();
    std::vector<float> mono(read);
    for (std::size_t i = 0; i < read; ++i) {
        float sum = 0;
        for (AVAudioChannelCount c = 0; c < channels; ++c) sum += buffer->floatChannelData()[c][i];
        // The mean, not the sum, keeps a stereo file at its level: 0.8 and 0.2 give 0.5.
        mono[i] = sum / static_cast<float>(channels);
    }
    if (fileRate == rate || read == 0) return mono;
    // The whole response at the new rate, not cut at the file's own frame count.
    std::vector<float> converted(static_cast<std::size_t>(std::ceil(static_cast<double>(read) * rate / fileRate)));
    std::size_t done = 0;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // soxr returns null on success and an error text otherwise, so a true condition means failure.
    // `done` receives the number of frames written.
    if (soxr_oneshot(fileRate, rate, 1, mono.data(), read, nullptr, converted.data(), converted.size(), &done, &io,
                     &quality, nullptr)) {
        fail("Error = ", kAudio_ParamError);
        return std::nullopt;
    }
    // The size was rounded up (100 frames from 48000 to 44100 Hz are 91.875, so 92); unwritten
    // frames at the end are dropped.
    converted.resize(done);
    if (converted.empty()) {
        fail("Error = ", kAudio_ParamError);
        return std::nullopt;
    }
    return converted;
}
