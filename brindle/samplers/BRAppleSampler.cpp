#include "brindle/samplers/BRAppleSampler.hpp"

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRError.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRTry.hpp"

namespace {
std::shared_ptr<AVAudioUnit> newSamplerUnit() { return std::make_shared<AVAudioUnitSampler>(); }
}  // namespace

BRAppleSampler::BRAppleSampler()
    : BRNode(newSamplerUnit(), true), samplerUnit_(std::static_pointer_cast<AVAudioUnitSampler>(avAudioUnit())) {}

void BRAppleSampler::loadAudioFile(const std::shared_ptr<BRAudioFile>& file) {
    audioFiles_ = {file};
    try {
        BRTry([&] {
            samplerUnit_->loadAudioFiles({file->url()});
            samplerUnit_->reset();
        });
    } catch (const NSError&) {
        BRLog("Error loading audio file \"" + file->fileNamePlusExtension() + "\"");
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
