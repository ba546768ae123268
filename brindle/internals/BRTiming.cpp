/*
 * Turns the engine's last render time into a common start slightly ahead of it, so that several
 * players can be given the same moment.
 */
#include "brindle/internals/BRTiming.hpp"

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRTimeHelpers.hpp"
#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/avfoundation/AVAudioOutputNode.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"

std::shared_ptr<AVAudioTime> BRTiming::referenceTime() {
    if (auto last = BRManager::engine()->outputNode()->lastRenderTime()) return last;
    return AVAudioTime::withHostTime(mach_absolute_time());
}

namespace {
std::shared_ptr<AVAudioTime> oneBufferAhead() {
    return BRTimeHelpers::offset(*BRTiming::referenceTime(), AVAudioSession::sharedInstance()->ioBufferDuration());
}
}  // namespace

std::shared_ptr<AVAudioTime> BRTiming::syncStart(const std::vector<std::shared_ptr<BRTiming>>& others,
                                                 double position) {
    for (const auto& o : others) {
        o->stop();
        o->setPosition(position);
        o->prepare();
    }
    // Read only after the loop, so time spent preparing does not eat into the one-buffer lead.
    auto startTime = oneBufferAhead();
    for (const auto& o : others) o->start(startTime);
    return startTime;
}

void BRTiming::synchronizeWith(const BRTiming& other, const std::shared_ptr<AVAudioTime>& audioTime) {
    stop();
    if (!other.isStarted()) return;
    auto time = audioTime ? audioTime : oneBufferAhead();
    // Asks where the other will be at the start time, not now: if it is at 3.0 s with a 0.01 s
    // lead, this one starts from 3.01.
    setPosition(other.position(time));
    start(time);
}
