#include "brindle/samplers/BRAppleSampler.hpp"

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRError.hpp"
#include "brindle/internals/BRHelpers.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRTry.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSBundle.hpp"

namespace {
std::shared_ptr<AVAudioUnit> newSamplerUnit() { return std::make_shared<AVAudioUnitSampler>(); }

constexpr std::int64_t kFileNotFound = 256;

std::string urlText(const URL& url) { return "file://" + url.path(); }
}  // namespace

BRAppleSampler::BRAppleSampler()
    : BRNode(newSamplerUnit(), true), samplerUnit_(std::static_pointer_cast<AVAudioUnitSampler>(avAudioUnit())) {}

void BRAppleSampler::setAudioFiles(const std::vector<std::shared_ptr<BRAudioFile>>& files) {
    try {
        loadAudioFiles(files);
    } catch (const NSError&) {
        BRLog("Could not load audio files");
    }
}

double BRAppleSampler::tuning() const { return static_cast<double>(samplerUnit_->globalTuning() / 100.0f); }
void BRAppleSampler::setTuning(double semitones) { samplerUnit_->setGlobalTuning(static_cast<float>(semitones * 100)); }

void BRAppleSampler::setAmplitude(double decibels) {
    amplitude_ = decibels;
    samplerUnit_->setMasterGain(static_cast<float>(decibels));
}

void BRAppleSampler::setVolume(double volume) {
    volume_ = volume;
    samplerUnit_->setMasterGain(static_cast<float>(denormalized(volume, -90.0, 0.0, 1)));
}

void BRAppleSampler::setPan(double pan) {
    pan_ = pan;
    samplerUnit_->setStereoPan(static_cast<float>(pan * 100));
}

std::optional<URL> BRAppleSampler::resolveFile(const std::string& name, const std::string& extension) {
    if (name.starts_with("/")) {
        const std::string path = name + "." + extension;
        if (FileManager::defaultManager().fileExists(path)) return URL::fileURLWithPath(path);
    }
    return NSBundle::mainBundle().urlForResource(name, extension);
}

void BRAppleSampler::loadURLs(const std::vector<URL>& urls) {
    BRTry([&] {
        samplerUnit_->loadAudioFiles(urls);
        samplerUnit_->reset();
    });
}

void BRAppleSampler::loadWav(const std::string& name) {
    const auto url = resolveFile(name, "wav");
    if (!url) {
        BRLog("WAV file not found.");
        throw NSError(NSURLErrorDomain, kFileNotFound);
    }
    try {
        loadURLs({*url});
    } catch (const NSError&) {
        BRLog("Error loading wav file at " + urlText(*url));
        throw;
    }
}

void BRAppleSampler::loadAudioFile(const std::shared_ptr<BRAudioFile>& file) {
    audioFiles_ = {file};
    try {
        loadURLs({file->url()});
    } catch (const NSError&) {
        BRLog("Error loading audio file \"" + file->fileNamePlusExtension() + "\"");
        throw;
    }
}

void BRAppleSampler::loadAudioFiles(const std::vector<std::shared_ptr<BRAudioFile>>& files) {
    audioFiles_ = files;
    std::vector<URL> urls;
    for (const auto& file : files) urls.push_back(file->url());
    try {
        loadURLs(urls);
    } catch (const NSError&) {
        std::string list = "[";
        for (std::size_t i = 0; i < urls.size(); ++i) list += (i ? ", " : "") + urlText(urls[i]);
        BRLog("Error loading audio files " + list + "]");
        throw;
    }
}

void BRAppleSampler::play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel) {
    BRTry([&] {
        if (!BRManager::engine()->isRunning()) {
            BRLog("Cannot play note - Brindle not running");
            throwBRError(BRError::BrindleNotRunning);
        }
        samplerUnit_->startNote(noteNumber, velocity, channel);
    });
}

void BRAppleSampler::stop(std::uint8_t noteNumber, std::uint8_t channel) {
    BRTry([&] { samplerUnit_->stopNote(noteNumber, channel); });
}

void BRAppleSampler::setPitchbend(std::uint16_t amount, std::uint8_t channel) {
    samplerUnit_->sendPitchBend(amount, channel);
}
