/*
 * Starting places the base time the idle position before the start moment, so the time elapsed
 * since the base is the position itself; stopping stores that elapsed time as the new idle
 * position and clears the base, which doubles as the started flag.
 */
#include "brindle/internals/BRNodeTiming.hpp"

#include "brindle/internals/BRTimeHelpers.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"

void BRNodeTiming::start(const std::shared_ptr<AVAudioTime>& at) {
    if (isStarted()) return;
    auto node = node_.lock();
    auto output = node ? node->outputNode() : nullptr;
    auto last = output ? output->lastRenderTime() : nullptr;
    if (!last) return;
    // Idle at 2 s with `at` at 5 s, the base falls at 3 s, so 6 s reads as position 3.
    if (at) baseTime_ = BRTimeHelpers::extrapolateTimeShimmed(*BRTimeHelpers::offset(*at, -idleTime_), *last);
    // Untimed starts resume from the idle position too, not from 0.
    if (!baseTime_)
        baseTime_ = BRTimeHelpers::offset(*last, AVAudioSession::sharedInstance()->ioBufferDuration() - idleTime_);
}

void BRNodeTiming::stop() {
    if (!isStarted()) return;
    if (auto interval = BRTimeHelpers::timeIntervalSince(*BRTimeHelpers::now(), *baseTime_)) idleTime_ = *interval;
    baseTime_.reset();
}

void BRNodeTiming::setPosition(double position) {
    // Must come first, because stop() writes the elapsed time into idleTime_.
    stop();
    idleTime_ = position;
}

double BRNodeTiming::position(const std::shared_ptr<AVAudioTime>& at) const {
    if (!isStarted()) return idleTime_;
    auto time = at ? at : BRTimeHelpers::now();
    return BRTimeHelpers::timeIntervalSince(*time, *baseTime_).value_or(idleTime_);
}

std::shared_ptr<AVAudioTime> BRNodeTiming::audioTime(double position) const {
    return baseTime_ ? BRTimeHelpers::offset(*baseTime_, position) : nullptr;
}
