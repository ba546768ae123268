/*
 * Plays an audio file from memory through an internal audio unit. The node holds its own copies of
 * the play span, loop span, rate and volume in its own units, and passes them to the unit, with
 * frame positions cut to the current size. Loading checks a file, reads it whole, sizes the unit's
 * tables if no size was fixed, resets both spans to the whole file and hands the samples over.
 * Playback first sets the temporary points, then sends the stored points again and starts the
 * unit.
 */
#include "brindle/samplers/wavetable/BRWaveTable.hpp"

#include <algorithm>
#include <limits>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRNodeUnit.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

namespace {
// Frames per table, and so per file, stay below 2^31: twice that still counts in 32 bits.
constexpr std::int64_t frameLimit = std::int64_t{1} << 31;

// Calling an empty std::function throws, so an empty callback becomes one that does nothing.
BRWaveTable::Callback orNothing(BRWaveTable::Callback f) {
    if (f) return f;
    return [] {};
}
}  // namespace

const AudioComponentDescription& BRWaveTable::ComponentDescription() {
    static const AudioComponentDescription desc = BRComponentDescription::instrument("smpl");
    return desc;
}

// A file overrides `endPoint` with its own length, and a successful load then sets the start to 0,
// so the two point arguments count only without a file.
BRWaveTable::BRWaveTable(std::shared_ptr<BRAudioFile> file, std::uint32_t startPoint, std::uint32_t endPoint,
                         double rate, double volume, std::uint32_t maximumSamples, Callback completionHandler,
                         Callback loadCompletionHandler)
    : rampDuration_(BRSettings::rampDuration()),
      startPoint_(startPoint),
      endPoint_(endPoint),
      rate_(rate),
      volume_(volume),
      loadCompletionHandler_(orNothing(std::move(loadCompletionHandler))),
      completionHandler_(orNothing(std::move(completionHandler))),
      loopCallback_(orNothing({})) {
    if (file) {
        // Set ahead of the load at the end, so size() already answers with this file's length.
        avAudiofile_ = file;
        endPoint_ = saturatingUInt32(static_cast<double>(file->samplesCount()));
    }
    // Zero stands for "no size fixed yet": the first successful load then sizes the tables. The
    // largest accepted value, 2147483647, doubles to 4294967294, which still fits in 32 bits.
    if (maximumSamples >= frameLimit) {
        BRLog("BRWaveTable: maximumSamples must be below 2147483648; the tables will fit the first file");
        maximumSamples = 0;
    }
    maximumSamples_ = maximumSamples;

    internalAU_ = BRInstantiateOwnUnit(*this);
    if (internalAU_) {
        internalAU_->setCompletionHandler(completionHandler_);
        internalAU_->setLoadCompletionHandler(loadCompletionHandler_);
    }
    // Without a parameter tree the constructor ends here: the unit has its handlers, but gets no
    // points or tables, and the file is not loaded.
    auto tree = internalAU_ ? internalAU_->parameterTree() : nullptr;
    if (!tree) {
        BRLog("Parameter Tree Failed");
        return;
    }
    rateParameter_ = AUParameterTreeExt::parameterForKey(*tree, "rate");
    volumeParameter_ = AUParameterTreeExt::parameterForKey(*tree, "volume");
    // The unit's loop points start as the play span; the node's own stay 0 until written.
    internalAU_->setStartPoint(static_cast<float>(startPoint_));
    internalAU_->setEndPoint(static_cast<float>(endPoint_));
    internalAU_->setLoopStartPoint(static_cast<float>(startPoint_));
    internalAU_->setLoopEndPoint(static_cast<float>(endPoint_));
    internalAU_->setRate(rate_);
    internalAU_->setVolume(static_cast<float>(volume_));
    if (maximumSamples_ != 0) internalAU_->setupAudioFileTable(maximumSamples_ * 2);
    if (file) load(file);
}

BRWaveTable::~BRWaveTable() {
    if (internalAU_) internalAU_->destroy();
}

// The file's length wins over the table size. With neither, the result is 0 and limited() turns
// every position into 0.
std::uint32_t BRWaveTable::size() const {
    if (avAudiofile_) return saturatingUInt32(static_cast<double>(avAudiofile_->samplesCount()));
    return maximumSamples_;
}

std::optional<double> BRWaveTable::originalSampleRate() const {
    if (!avAudiofile_) return std::nullopt;
    return avAudiofile_->sampleRate();
}

double BRWaveTable::normalizedPosition() const { return internalAU_ ? internalAU_->position() : 0.0; }

bool BRWaveTable::isStarted() const { return internalAU_ && internalAU_->isPlaying(); }

float BRWaveTable::limited(std::uint32_t frames) const { return static_cast<float>(std::min(frames, size())); }

// --- Properties -----------------------------------------------------------------------------

void BRWaveTable::setLoadCompletionHandler(Callback handler) {
    // The unit gets the handler first, because the move below leaves `handler` in an unspecified
    // state.
    if (internalAU_) internalAU_->setLoadCompletionHandler(handler);
    loadCompletionHandler_ = std::move(handler);
}

void BRWaveTable::setCompletionHandler(Callback handler) {
    if (internalAU_) internalAU_->setCompletionHandler(handler);
    completionHandler_ = std::move(handler);
}

void BRWaveTable::setLoopCallback(Callback callback) {
    if (internalAU_) internalAU_->setLoopCallback(callback);
    loopCallback_ = std::move(callback);
}

void BRWaveTable::setRampDuration(double seconds) {
    if (internalAU_) internalAU_->setRampDuration(seconds);
    rampDuration_ = seconds;
}

void BRWaveTable::setStartPoint(std::uint32_t frames) {
    // The unit is told only of a change, and gets the limited value, while the node keeps the
    // number as asked: with 1000 frames, 1500 is stored as 1500 but sent as 1000.
    if (frames != startPoint_ && internalAU_) internalAU_->setStartPoint(limited(frames));
    startPoint_ = frames;
}

void BRWaveTable::setEndPoint(std::uint32_t frames) {
    if (frames != endPoint_ && internalAU_) internalAU_->setEndPoint(limited(frames));
    endPoint_ = frames;
}

void BRWaveTable::setLoopStartPoint(std::uint32_t frames) {
    if (frames != loopStartPoint_ && internalAU_) internalAU_->setLoopStartPoint(limited(frames));
    loopStartPoint_ = frames;
}

void BRWaveTable::setLoopEndPoint(std::uint32_t frames) {
    if (frames != loopEndPoint_ && internalAU_) internalAU_->setLoopEndPoint(limited(frames));
    loopEndPoint_ = frames;
}

void BRWaveTable::setRate(double rate) {
    if (rate != rate_ && internalAU_) {
        // Once set up, the unit takes the rate through its parameter; before that it is set on the
        // unit directly.
        if (internalAU_->isSetUp()) {
            if (rateParameter_) rateParameter_->setValue(static_cast<AUValue>(rate));
        } else {
            internalAU_->setRate(rate);
        }
    }
    rate_ = rate;
}

void BRWaveTable::setVolume(double volume) {
    if (volume != volume_ && internalAU_) {
        if (internalAU_->isSetUp()) {
            if (volumeParameter_) volumeParameter_->setValue(static_cast<AUValue>(volume));
        } else {
            internalAU_->setVolume(static_cast<float>(volume));
        }
    }
    volume_ = volume;
}

void BRWaveTable::setLoopEnabled(bool enabled) {
    if (internalAU_) internalAU_->setLoop(enabled);
    loopEnabled_ = enabled;
}

// --- Playback -------------------------------------------------------------------------------

void BRWaveTable::start() {
    if (!internalAU_) return;
    // The points are limited against the size as it is now, which may have changed since they were
    // stored. This also replaces the loop points the constructor gave the unit with the node's
    // own.
    internalAU_->setStartPoint(limited(startPoint_));
    internalAU_->setEndPoint(limited(endPoint_));
    internalAU_->setLoopStartPoint(limited(loopStartPoint_));
    internalAU_->setLoopEndPoint(limited(loopEndPoint_));
    internalAU_->start();
}

void BRWaveTable::stop() {
    if (internalAU_) internalAU_->stop();
}

void BRWaveTable::setTemporaryStart(std::uint32_t from) {
    if (internalAU_) internalAU_->setTempStartPoint(limited(from));
}

void BRWaveTable::play(std::uint32_t from) {
    setTemporaryStart(from);
    start();
}

void BRWaveTable::play(std::uint32_t from, std::uint32_t length) {
    // The temporary points go to the unit before it starts; the stored start and end points are
    // left unchanged.
    setTemporaryStart(from);
    // The sum is taken without wrapping, so a length past 2^32 − 1 plays to the end.
    const std::uint64_t to = std::uint64_t{from} + length;
    // With 48000 frames, from 40000 and length 10000 give 50000, which is cut to 48000.
    if (internalAU_) internalAU_->setTempEndPoint(static_cast<float>(std::min<std::uint64_t>(to, size())));
    start();
}

void BRWaveTable::playFrom(std::uint32_t from, std::uint32_t to) {
    setTemporaryStart(from);
    // `to` is a position, not a length: playFrom(100, 300) ends at 300, whereas play(100, 300)
    // ends at 400.
    if (internalAU_) internalAU_->setTempEndPoint(limited(to));
    start();
}

void BRWaveTable::play(std::uint8_t, std::uint8_t, double, std::uint8_t) {
    // The arguments are ignored, and the points are not sent again: the unit starts with those it
    // last received.
    if (internalAU_) internalAU_->start();
}

void BRWaveTable::stop(std::uint8_t) { stop(); }

// --- Loading --------------------------------------------------------------------------------

void BRWaveTable::load(const std::shared_ptr<BRAudioFile>& file) {
    // Each refusal below comes before the node's state changes, so a refused file leaves the
    // tables, the points and the current file as they were.
    if (!file) return;
    const AVAudioChannelCount channels = file->channelCount();
    if (channels == 0 || channels > 2) {
        BRLog("BRWaveTable currently only supports mono or stereo samples");
        return;
    }
    const std::int64_t frames = file->samplesCount();
    if (frames < 0 || frames >= frameLimit) {
        BRLog("BRWaveTable: the file is too long to load,", frames, "frames");
        return;
    }
    const auto n = static_cast<std::uint32_t>(frames);
    // A file of exactly the table size still fits. After a first load has fixed the size, longer
    // files are refused.
    if (maximumSamples_ != 0 && n > maximumSamples_) {
        BRLog("BRWaveTable: the file has more frames than the sample tables hold:", n, ">", maximumSamples_);
        return;
    }
    // The samples go to the unit planar: all of the first channel, then the second.
    const auto& format = file->processingFormat();
    // Interleaving matters only for stereo, since a single channel is laid out the same either
    // way.
    if (format->commonFormat() != AVAudioCommonFormat::pcmFormatFloat32 || (channels == 2 && format->isInterleaved()))
        return;
    std::shared_ptr<AVAudioPCMBuffer> buffer;
    try {
        // The file may have been read from before, so reading starts again at its first frame.
        file->setFramePosition(0);
        // Sized by what the file holds, not by what its header claims.
        buffer = AVAudioFileReadToEnd(*file);
    } catch (const NSError& error) {
        BRLog("Load audio file failed. Error was: " + error.localizedDescription());
        return;
    }
    // A short read is refused, because the hand-over below counts on `n` frames in each channel.
    if (buffer->frameLength() != n || !buffer->floatChannelData()) return;

    // Room for two channels is made even for a mono file, so a later stereo file of the same
    // length fits. An empty file leaves the size at 0, and the next load sets it.
    if (maximumSamples_ == 0) {
        maximumSamples_ = n;
        if (internalAU_) internalAU_->setupAudioFileTable(n * 2);
    }
    // The file must be in place before the points are set, as they are limited by its length:
    // going from 1000 frames to 5000, the new end would otherwise be sent as 1000.
    avAudiofile_ = file;
    setStartPoint(0);
    setEndPoint(n);
    setLoopStartPoint(0);
    setLoopEndPoint(n);
    // One pointer serves both channels, so the second must directly follow the first in memory: a
    // stereo file of 48000 frames passes 96000 samples, the second channel beginning at index
    // 48000.
    if (internalAU_)
        internalAU_->loadAudioData(buffer->floatChannelData()[0], channels * n, static_cast<float>(file->sampleRate()),
                                   channels);
}
