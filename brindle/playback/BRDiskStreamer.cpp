/*
 * Drives a disk streamer unit and keeps its own copy of several settings, so the node still
 * answers when it has no unit. load() installs a file and its points, setStartPoint() merely
 * stores a frame, and start() sends the points again before it starts the unit. Playing state,
 * progress and rate are read back from the unit, while volume, loop flag, ramp duration and file
 * come from the node's fields.
 */
#include "brindle/playback/BRDiskStreamer.hpp"

#include <algorithm>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRNodeUnit.hpp"
#include "brindle/internals/BRSettings.hpp"

namespace {
// Calling an empty std::function throws std::bad_function_call, so the constructor swaps a missing
// handler for one that does nothing.
BRDiskStreamer::Callback orNothing(BRDiskStreamer::Callback f) {
    if (f) return f;
    return [] {};
}
}  // namespace

const AudioComponentDescription& BRDiskStreamer::ComponentDescription() {
    static const AudioComponentDescription desc = BRComponentDescription::generator("brds");
    return desc;
}

BRDiskStreamer::BRDiskStreamer(double volume, Callback completionHandler, Callback loadCompletionHandler)
    : rampDuration_(BRSettings::rampDuration()),
      volume_(volume),
      loadCompletionHandler_(orNothing(std::move(loadCompletionHandler))),
      completionHandler_(orNothing(std::move(completionHandler))) {
    internalAU_ = BRInstantiateOwnUnit(*this);
    if (internalAU_) {
        internalAU_->setCompletionHandler(completionHandler_);
        internalAU_->setLoadCompletionHandler(loadCompletionHandler_);
    }
    // Without a unit or a tree volumeParameter_ stays null, which setVolume() checks before use.
    auto tree = internalAU_ ? internalAU_->parameterTree() : nullptr;
    if (!tree) {
        BRLog("Parameter Tree Failed");
        return;
    }
    volumeParameter_ = AUParameterTreeExt::parameterForKey(*tree, "volume");
    // setVolume() skips a value equal to volume_, so the initial volume has to reach the unit
    // here.
    internalAU_->setVolume(static_cast<float>(volume_));
}

std::uint32_t BRDiskStreamer::size() const {
    return avAudiofile_ ? saturatingUInt32(static_cast<double>(avAudiofile_->samplesCount())) : 0;
}

std::optional<double> BRDiskStreamer::originalSampleRate() const {
    if (!avAudiofile_) return std::nullopt;
    return avAudiofile_->sampleRate();
}

double BRDiskStreamer::normalizedPosition() const { return internalAU_ ? internalAU_->position() : 0.0; }

// Asks the unit instead of keeping a flag, so the answer turns false when the unit ends by itself.
bool BRDiskStreamer::isStarted() const { return internalAU_ && internalAU_->isPlaying(); }

// Clamps to 0…size(): with 1000 frames loaded, 10 stays 10 and 5000 becomes 1000. Without a file
// the result is 0.
float BRDiskStreamer::limited(std::int64_t frames) const {
    return static_cast<float>(std::clamp<std::int64_t>(frames, 0, size()));
}

// --- Properties -----------------------------------------------------------------------------

void BRDiskStreamer::setLoadCompletionHandler(Callback handler) {
    // The unit gets its handler before the move, which may leave the parameter empty.
    if (internalAU_) internalAU_->setLoadCompletionHandler(handler);
    loadCompletionHandler_ = std::move(handler);
}

void BRDiskStreamer::setCompletionHandler(Callback handler) {
    if (internalAU_) internalAU_->setCompletionHandler(handler);
    completionHandler_ = std::move(handler);
}

void BRDiskStreamer::setRampDuration(double seconds) {
    if (internalAU_) internalAU_->setRampDuration(seconds);
    rampDuration_ = seconds;
}

double BRDiskStreamer::rate() const { return internalAU_ ? internalAU_->getRate() : 0.0; }

void BRDiskStreamer::setRate(double rate) {
    if (internalAU_) internalAU_->setRate(rate);
}

void BRDiskStreamer::setVolume(double volume) {
    // Compares with the node's stored value, not the unit's: a volume set directly on the unit
    // survives a repeated call here.
    if (volume != volume_ && internalAU_) {
        // A unit that is set up takes the change through its parameter, one that is not takes it
        // directly.
        if (internalAU_->isSetUp()) {
            if (volumeParameter_) volumeParameter_->setValue(static_cast<AUValue>(volume));
        } else {
            internalAU_->setVolume(static_cast<float>(volume));
        }
    }
    volume_ = volume;
}

void BRDiskStreamer::setLoopEnabled(bool enabled) {
    if (internalAU_) internalAU_->setLoop(enabled);
    loopEnabled_ = enabled;
}

// --- Loading and playback -------------------------------------------------------------------

void BRDiskStreamer::load(const std::shared_ptr<BRAudioFile>& file) {
    if (!file) return;
    if (file->channelCount() < 1 || file->channelCount() > 2) {
        BRLog("BRDiskStreamer currently only supports mono or stereo samples");
        return;
    }
    // Kept for the rollback below. The new file must be in place before the points are computed,
    // because limited() clamps to size(), which reads avAudiofile_: a 44100-frame file after a
    // 1000-frame one would otherwise end at 1000.
    const std::uint32_t previousStart = startPoint_;
    auto previousFile = avAudiofile_;
    startPoint_ = 0;
    avAudiofile_ = file;
    if (internalAU_) {
        const float end = internalAU_->endPoint(), loopStart = internalAU_->loopStartPoint(),
                    loopEnd = internalAU_->loopEndPoint();
        internalAU_->setEndPoint(limited(file->samplesCount()));
        internalAU_->setLoopStartPoint(limited(startPoint_));
        internalAU_->setLoopEndPoint(limited(file->samplesCount()));
        const std::string path = file->url().path();
        // By now the unit holds the new file's points, so a failure restores the three old ones
        // along with the node's start point and file. loadedFile_ is assigned on success alone.
        if (!internalAU_->loadFile(path.c_str())) {
            BRLog("BRDiskStreamer could not open " + path + " as a WAV file");
            internalAU_->setEndPoint(end);
            internalAU_->setLoopStartPoint(loopStart);
            internalAU_->setLoopEndPoint(loopEnd);
            startPoint_ = previousStart;
            avAudiofile_ = std::move(previousFile);
            return;
        }
    }
    loadedFile_ = file;
}

void BRDiskStreamer::start() {
    if (!internalAU_) return;
    const float end = avAudiofile_ ? limited(avAudiofile_->samplesCount()) : 0.0f;
    // setStartPoint() does not touch the unit, so a stored start takes effect here: 10 in a
    // 1000-frame file sends start 10, end 1000 and a loop from 10 to 1000.
    internalAU_->setStartPoint(limited(startPoint_));
    internalAU_->setEndPoint(end);
    internalAU_->setLoopStartPoint(limited(startPoint_));
    internalAU_->setLoopEndPoint(end);
    internalAU_->start();
}

void BRDiskStreamer::stop() {
    if (internalAU_) internalAU_->stop();
}

void BRDiskStreamer::rewind() {
    if (internalAU_) internalAU_->rewind();
}

void BRDiskStreamer::seek(double to) {
    if (internalAU_) internalAU_->seekTo(to);
}
