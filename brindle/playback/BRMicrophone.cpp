/*
 * Connects the engine's input node to a mixer and uses that mixer's volume as the on/off switch.
 * The remembered volume ties stopping to starting: one saves it, the other restores it.
 */
#include "brindle/playback/BRMicrophone.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"

std::shared_ptr<AVAudioFormat> BRMicrophone::getFormatForDevice() {
    auto input = BRManager::engine()->inputNode()->inputFormat(0);
    const double rate = AVAudioSession::sharedInstance()->sampleRate();
    if (input && input->channelLayout())
        return AVAudioFormat::make(input->commonFormat(), rate, input->isInterleaved(), input->channelLayout());
    return AVAudioFormat::standard(rate, 2);
}

std::shared_ptr<BRMicrophone> BRMicrophone::create(std::shared_ptr<AVAudioFormat> format) {
    std::shared_ptr<BRMicrophone> mic(new BRMicrophone());
    // Checked even when the caller gives a format, so a missing device format ends creation before
    // input is enabled or the mixer attached.
    auto device = getFormatForDevice();
    if (!device) {
        BRLog("Error! Cannot unwrap format for device. Can't init the mic.");
        return nullptr;
    }
    mic->setAvAudioNode(mic->mixer_);
    BRSettings::setAudioInputEnabled(true);
    auto engine = BRManager::engine();
    engine->attach(mic->mixer_);
    engine->connect(engine->inputNode(), mic->mixer_, format ? format : device);
    return mic;
}

void BRMicrophone::setVolume(double volume) {
    volume_ = volume <= 0 ? 0 : volume;
    mixer_->setOutputVolume(static_cast<float>(volume_));
}

void BRMicrophone::start() {
    if (!isStarted()) setVolume(lastKnownVolume_);
}

void BRMicrophone::stop() {
    if (!isStarted()) return;
    // Saved before the volume drops to 0; the check above keeps a second stop from overwriting it
    // with 0. From 0.5, stop leaves 0 and remembers 0.5, and start returns to 0.5.
    lastKnownVolume_ = volume_;
    setVolume(0);
}

void BRMicrophone::setDevice(const BRDevice& device) {
    try {
        BRManager::setInputDevice(device);
    } catch (const NSError&) {
        BRLog("Could not set input device");
        throw;
    }
}

// Goes through the throwing overload, so a failure is logged there as well; with a null `error`
// the caller learns only that it failed.
bool BRMicrophone::setDevice(const BRDevice& device, NSError* error) {
    try {
        setDevice(device);
        return true;
    } catch (const NSError& e) {
        if (error) *error = e;
        return false;
    }
}
