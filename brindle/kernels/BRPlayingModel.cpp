/*
 * Moves a play head from a start to an end point and then, if looping, round a loop region, with
 * the sign of the rate swapping the roles of the points. `beginPass` places the head; `advance`
 * then judges each frame's next position and lets it go on, jump or end the pass. The points are
 * read afresh at each test, so a change made during a pass counts from then on.
 */
#include "brindle/kernels/BRPlayingModel.hpp"

#include <algorithm>
#include <cmath>

void BRPlayingModel::Callback::set(std::function<void()> f) {
    // An empty function is stored as null, which the call operator skips; calling an empty
    // std::function would throw.
    const std::function<void()>* fresh = f ? new std::function<void()>(std::move(f)) : nullptr;
    if (const auto* old = current_.exchange(fresh, std::memory_order_acq_rel)) retired_.emplace_back(old);
}

float BRPlayingModel::limitedVolume(float volume, float limit) {
    // NaN is caught first because std::clamp would hand it back.
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, limit);
}

void BRPlayingModel::setTempStartPoint(float frames) {
    tempStartPoint_.store(frames, relaxed);
    useTempStartPoint_.store(true, relaxed);
}

void BRPlayingModel::setTempEndPoint(float frames) {
    tempEndPoint_.store(frames, relaxed);
    useTempEndPoint_.store(true, relaxed);
}

void BRPlayingModel::beginPass(double r) {
    inLoopPhase_ = false;
    playhead_.store(currentStartPoint(r), relaxed);
    passedEnd_ = false;
}

void BRPlayingModel::endPass() {
    started_.store(false);
    useTempStartPoint_.store(false, relaxed);
    useTempEndPoint_.store(false, relaxed);
}

float BRPlayingModel::currentStartPoint(double r) const {
    if (r == 0) return 0;
    if (useTempStartPoint_.load(relaxed)) {
        if (r > 0) return tempStartPoint_.load(relaxed);
        return useTempEndPoint_.load(relaxed) ? tempEndPoint_.load(relaxed) : endPoint_.load(relaxed);
    }
    return r > 0 ? startPoint_.load(relaxed) : endPoint_.load(relaxed);
}

float BRPlayingModel::currentEndPoint(double r) const {
    if (r == 0) return 0;
    if (useTempEndPoint_.load(relaxed)) return r > 0 ? tempEndPoint_.load(relaxed) : tempStartPoint_.load(relaxed);
    return r > 0 ? endPoint_.load(relaxed) : startPoint_.load(relaxed);
}

// Direction comes from the order of the points, not from the rate alone: points 0 and 100 at rate
// -1 run from 100 to 0, and x = -1 has passed. Landing exactly on the end has not.
bool BRPlayingModel::passed(double x, double r) const {
    const double end = currentEndPoint(r);
    const bool reversed = r != 0 && end < currentStartPoint(r);
    return reversed ? x < end : x > end;
}

float BRPlayingModel::loopStartForDirection(double r) const {
    if (r == 0) return 0;
    return r > 0 ? loopStartPoint_.load(relaxed) : loopEndPoint_.load(relaxed);
}

bool BRPlayingModel::wraps(double next, double r) const {
    const float ls = loopStartPoint_.load(relaxed), le = loopEndPoint_.load(relaxed);
    const double end = r == 0 ? 0.0 : (r > 0 ? le : ls);
    if (end == next) return false;
    // Past the loop end in the direction the region plays.
    const bool beyond = end < next;
    // With a loop of 10 to 50, 51 wraps at rate 1 and 9 wraps at rate -1. Given as 50 to 10, rate
    // 1 plays downwards and 9 wraps.
    if (ls < le) return beyond == (r >= 0);
    if (ls == le) return beyond;
    return beyond == (r < 0);
}

double BRPlayingModel::stepSign(double r) const {
    if (inLoopPhase_) {
        const float ls = loopStartPoint_.load(relaxed), le = loopEndPoint_.load(relaxed);
        if (ls < le) return r >= 0 ? 1.0 : -1.0;
        if (ls == le) return 1.0;
        return r >= 0 ? -1.0 : 1.0;
    }
    return r != 0 && currentEndPoint(r) < currentStartPoint(r) ? -1.0 : 1.0;
}

bool BRPlayingModel::advance(double next, double r, const Callback& loopCallback, const Callback& completion) {
    const bool passedNext = passed(next, r);
    if (passedNext) passedEnd_ = true;
    if (!loop_.load(relaxed)) {
        if (!passedNext) return true;
        // The pass ends before the handler runs, so a handler that starts a new pass does not have
        // it cancelled here.
        endPass();
        completion();
        return false;
    }
    // With end 100 and a loop of 20 to 200, next = 101 jumps to 20 without a loop callback, as 101
    // is not beyond 200.
    if (!inLoopPhase_ && passedEnd_ && passedNext) {
        inLoopPhase_ = true;
        playhead_.store(loopStartForDirection(r), relaxed);
    }
    // Tested with the next position from before any jump, so the frame that enters the loop
    // also wraps when that position lies beyond the loop end.
    if (inLoopPhase_ && passedEnd_ && wraps(next, r)) {
        playhead_.store(loopStartForDirection(r), relaxed);
        loopCallback();
    }
    return true;
}

double BRPlayingModel::position(double r) const {
    const double s = currentStartPoint(r), e = currentEndPoint(r);
    if (e == s) return 0;
    const auto q = static_cast<float>((playhead_.load(relaxed) - s) / (e - s));
    // In reverse, s is the upper point: from 100 to 0 with the head at 75, q is 0.25 and the
    // answer 0.75, so it falls as the pass runs.
    return r > 0 ? q : 1.0f - q;
}
