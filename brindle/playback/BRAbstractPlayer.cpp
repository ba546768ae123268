/*
 * Turns play positions and fades given in seconds into frame counts and automation points on an
 * optional fader node. The setters store gain and time limits; scheduleFader combines them into
 * fade-in and fade-out points, while fadeOut ramps down from the present moment. Both measure in
 * faderRate and use the checked conversions, which refuse values the frame fields can't hold.
 * Fader work is skipped while faderNode_ is null, as it is after detach.
 */
#include "brindle/playback/BRAbstractPlayer.hpp"

#include <cmath>
#include <limits>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRTimeHelpers.hpp"
#include "platform/audiotoolbox/AURenderEvent.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
// A null node, or one without an engine, counts as not offline, so renderingMode then answers
// realtime.
bool offlineEngine(const std::shared_ptr<AVAudioNode>& node) {
    auto engine = node ? node->engine() : nullptr;
    return engine && engine->isInManualRenderingMode() &&
           engine->manualRenderingMode() == AVAudioEngineManualRenderingMode::offline;
}
}  // namespace

std::optional<std::uint32_t> BRAbstractPlayer::checkedFrameCount(double seconds, double rate, const char* what) {
    const double frames = seconds * rate;
    // NaN needs its own test because both comparisons are false for it. At 44100 Hz the upper
    // limit is reached after about 97391 seconds.
    if (std::isnan(frames) || frames < 0 || frames > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        BRLog("Refused frame count for", what, frames);
        return std::nullopt;
    }
    return saturatingCast<std::uint32_t>(frames);
}

// Negative times pass here, unlike in checkedFrameCount, because a fade-out's start can lie before
// the point where play begins.
std::optional<std::int64_t> BRAbstractPlayer::checkedSampleTime(double seconds, double rate, const char* what) {
    const double frames = seconds * rate;
    // 2^63 is the first double beyond the field.
    if (std::isnan(frames) || std::fabs(frames) >= 9223372036854775808.0) {
        BRLog("Refused sample time for", what, frames);
        return std::nullopt;
    }
    return saturatingCast<std::int64_t>(frames);
}

BRAbstractPlayer::RenderingMode BRAbstractPlayer::renderingMode() const {
    return offlineEngine(outputNode()) ? RenderingMode::offline : RenderingMode::realtime;
}

void BRAbstractPlayer::setStopEnvelopeTime(double time) {
    stopEnvelopeTime_ = time;
    if (time > 0) startFader();
}

// A gain of 1 needs no fader, so it is bypassed. The value is stored in any case, as resetFader
// and scheduleFader use it as the full level.
void BRAbstractPlayer::setGain(double gain) {
    if (gain != 1)
        startFader();
    else
        bypassFader();
    fade_.maximumGain = gain;
    if (faderNode_) faderNode_->setGain(gain);
}

// std::max(NaN, 0.0) would return NaN, hence the separate test.
void BRAbstractPlayer::setStartTime(double time) { startTime_ = std::isnan(time) ? 0 : std::max(time, 0.0); }

double BRAbstractPlayer::endTime() const { return isLooping_ ? loop_.end() : endTime_; }

void BRAbstractPlayer::setEndTime(double time) {
    const double d = duration();
    // Zero stands for the whole duration: with 10 seconds, both 0 and 12 give 10, and 4 gives 4.
    endTime_ = std::min(d, time == 0 ? d : time);
}

void BRAbstractPlayer::startFader() {
    if (faderNode_ && !faderNode_->isStarted()) faderNode_->start();
}

void BRAbstractPlayer::bypassFader() {
    if (faderNode_ && faderNode_->isStarted()) faderNode_->stop();
}

void BRAbstractPlayer::resetFader() {
    if (faderNode_) faderNode_->setGain(fade_.maximumGain);
}

void BRAbstractPlayer::fadeOut(double time, std::optional<double> taper) {
    if (!faderNode_) return;
    // Comes first so that an earlier schedule doesn't work against the new ramp.
    faderNode_->stopAutomation();
    const auto frames = checkedFrameCount(time, faderRate(), "fadeOut");
    if (!frames) return;
    faderNode_->addAutomationPoint(Fade::minimumGain, AUEventSampleTimeImmediate, 0, *frames,
                                   taper.value_or(fade_.outTaper()));
    faderNode_->startAutomation(AVAudioTime::withHostTime(BRTimeHelpers::now()->hostTime(), 0, faderRate()), nullptr);
}

double BRAbstractPlayer::faderRate() const {
    if (faderNode_)
        if (const auto& unit = faderNode_->avAudioUnit())
            if (const auto format = unit->outputFormat(0); format && format->sampleRate() > 0) return format->sampleRate();
    return sampleRate();
}

std::shared_ptr<AVAudioTime> BRAbstractPlayer::atFaderRate(const AVAudioTime& time) const {
    const double rate = faderRate();
    if (!time.isSampleTimeValid() || time.sampleRate() <= 0 || time.sampleRate() == rate)
        return std::make_shared<AVAudioTime>(time);
    // 48000 frames at 48000 Hz become 44100 at 44100 Hz. A valid host time is carried over
    // unchanged.
    const auto frames = std::llround(static_cast<double>(time.sampleTime()) * rate / time.sampleRate());
    return time.isHostTimeValid() ? AVAudioTime::withHostTime(time.hostTime(), frames, rate)
                                  : AVAudioTime::withSampleTime(frames, rate);
}

void BRAbstractPlayer::scheduleFader(const std::shared_ptr<AVAudioTime>& at, std::int64_t frameOffset) {
    if (!at || !faderNode_) return;
    faderNode_->stopAutomation();
    // The fader counts the graph's frames, which differ from the player's for a file at another rate.
    const double sr = faderRate();
    const std::int64_t anchor = atFaderRate(*at)->sampleTime();
    bool fadedIn = false;
    // Play may start inside the fade-in: with a 2 second fade and an offset of 0.5 at 44100 Hz,
    // the ramp has 88200 frames and is entered at 22050.
    if (fade_.inTime() > 0 && offsetTime_ < fade_.inTime()) {
        const auto offsetFrames = checkedFrameCount(offsetTime_, sr, "fade-in offset");
        const auto inFrames = checkedFrameCount(fade_.inTime(), sr, "fade-in");
        if (offsetFrames && inFrames) {
            faderNode_->setGain(Fade::minimumGain);
            // At once, not over the de-zipper ramp: the play's first frames are silent already,
            // before the automation's first point comes due.
            if (const auto& unit = faderNode_->internalAU())
                for (auto gain : {BRFaderParameter::leftGain, BRFaderParameter::rightGain})
                    unit->setParameterImmediatelyWithAddress(static_cast<AUParameterAddress>(gain),
                                                             static_cast<AUValue>(Fade::minimumGain));
            faderNode_->addAutomationPoint(Fade::minimumGain, 0, 0, 0, fade_.inTaper(), fade_.inSkew, 0);
            faderNode_->addAutomationPoint(fade_.maximumGain, frameOffset, anchor, *inFrames, fade_.inTaper(),
                                           fade_.inSkew, *offsetFrames);
            fadedIn = true;
        }
    }
    // Without a fade-in to play, or with its lengths refused, the gain goes straight to full.
    if (!fadedIn)
        faderNode_->addAutomationPoint(fade_.maximumGain, AUEventSampleTimeImmediate, anchor, 0, fade_.inTaper(),
                                       fade_.inSkew, 0);
    if (fade_.outTime() > 0) {
        const double r = rate();
        // From 0 to 10 with a 2 second fade at rate 2, the ramp starts after 8 / 2 = 4 seconds and
        // lasts 1. A rate of 0 makes the ramp infinite, which the check refuses.
        double lead = endTime() - startTime() - fade_.outTime();
        if (r != 1) lead /= r;
        const auto leadFrames = checkedSampleTime(lead, sr, "fade-out start");
        const auto ramp = checkedFrameCount(fade_.outTime() / r, sr, "fade-out");
        if (!leadFrames || !ramp) return;
        std::int64_t when = frameOffset + *leadFrames;
        std::uint32_t offset = 0;
        // Play began inside the fade-out: a lead of -1 second at 44100 Hz enters the ramp 44100
        // frames in, with no wait.
        if (offsetTime_ > 0 && lead < 0) {
            const auto into = checkedFrameCount(-lead, sr, "fade-out offset");
            if (!into) return;
            offset = *into;
            when = 0;
        }
        faderNode_->addAutomationPoint(Fade::minimumGain, when, anchor, *ramp, fade_.outTaper(), fade_.outSkew,
                                       offset);
    }
}

void BRAbstractPlayer::detach() {
    if (auto own = avAudioUnitOrNode()) BRManager::detach({own});
    if (faderNode_) {
        faderNode_->detach();
        // Cleared so that later fader calls do nothing.
        faderNode_ = nullptr;
    }
}
