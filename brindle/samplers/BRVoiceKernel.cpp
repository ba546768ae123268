/*
 * Carries settings, ramps and events from the control threads into the engine. Setters write
 * atomics and mark what changed; process takes the marked settings and queued events up once per
 * call, then renders in segments, and beforeChunk moves the ramps on for each chunk. The mutex and
 * allocated_ decide who applies a plain setting: the setting thread while the kernel is idle, the
 * render thread otherwise.
 */
#include "brindle/samplers/BRVoiceKernel.hpp"

#include <algorithm>

#include "brindle/samplers/BRVoiceKernelValues.hpp"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
}

BRVoiceKernel::BRVoiceKernel(AUParameterAddress rampDurationAddress, AUParameterAddress resonanceAddress)
    : rampDurationAddress_(rampDurationAddress), resonanceAddress_(resonanceAddress) {}

// Ramps past maxRamps are ignored. The stored value is the one given, before any conversion, so it
// reads back unchanged. Clearing rampsSettled_ makes the next chunk write each target field even
// if no ramp moves.
void BRVoiceKernel::setUpRamps(std::initializer_list<Ramp> ramps) {
    rampCount_ = 0;
    for (const Ramp& r : ramps) {
        if (rampCount_ == maxRamps) break;
        rampSpecs_[rampCount_] = r;
        ramps_[rampCount_].setUp(rampTarget(r.address, r.initialValue), 0);
        settings_.storeUnmarked(r.address, r.initialValue);
        ++rampCount_;
    }
    rampsSettled_ = false;
    noteRampWrite();
}

// Null means the address has no ramp and goes through the marked settings instead.
BRParameterRampBase* BRVoiceKernel::rampFor(AUParameterAddress a) {
    for (std::size_t i = 0; i < rampCount_; ++i)
        if (rampSpecs_[i].address == a) return &ramps_[i];
    return nullptr;
}

float BRVoiceKernel::rampTarget(AUParameterAddress a, float value) const {
    return a == resonanceAddress_ ? BRDampingFromDecibels(value) : value;
}

void BRVoiceKernel::setRampLength(float seconds) {
    const std::int64_t length = BRRampLengthInSamples(seconds, sampleRate);
    rampLength_.store(length, relaxed);
    for (auto& r : ramps_) r.durationInSamples.store(length, relaxed);
    noteRampWrite();
}

// Holding the lock keeps applyWhileIdle from touching the engine while it is set up. The ramp
// length is kept in samples, so it is worked out again from the stored seconds for the new rate.
void BRVoiceKernel::init(std::int32_t channels, double rate) {
    std::lock_guard<std::mutex> lock(idle_);
    BRDSPBase::init(channels, rate);
    initEngine(rate);
    setRampLength(settings_.load(rampDurationAddress_));
    rampsSettled_ = false;  // a new engine's settings are set afresh
    allocated_ = true;
}

void BRVoiceKernel::deinit() {
    std::lock_guard<std::mutex> lock(idle_);
    allocated_ = false;
    deinitEngine();
    // Otherwise a setting stored after the last render call would stay marked, with no render call
    // to take it up.
    takeUpSettings();  // what the last cycles left
}

void BRVoiceKernel::applyWhileIdle() {
    std::lock_guard<std::mutex> lock(idle_);
    // While allocated, the marks are left for the render thread, which takes them up in its next
    // process call.
    if (!allocated_) takeUpSettings();
}

void BRVoiceKernel::setParameter(AUParameterAddress a, float value, bool immediate) {
    if (a > rampDurationAddress_) return;
    if (a == rampDurationAddress_) {
        settings_.storeUnmarked(a, value);
        setRampLength(value);
        return;
    }
    if (BRParameterRampBase* ramp = rampFor(a)) {
        settings_.storeUnmarked(a, value);
        // A host's ramp may have given this one its own length.
        ramp->durationInSamples.store(rampLength_.load(relaxed), relaxed);
        ramp->setTarget(rampTarget(a, value), immediate);
        // Comes after the length and target are stored: its release increment is what beforeChunk
        // acquires, so the new count brings the new values with it.
        noteRampWrite();
        return;
    }
    settings_.store(a, storedValue(a, value));
    applyWhileIdle();
}

// A ramped address returns the value it is heading for, not where the ramp is now. The ramp
// duration is converted back from samples.
float BRVoiceKernel::getParameter(AUParameterAddress a) {
    if (a > rampDurationAddress_) return 0.0f;
    if (a == rampDurationAddress_) return BRRampLengthInSeconds(rampLength_.load(relaxed), sampleRate);
    return settings_.load(a);
}

void BRVoiceKernel::startRamp(AUParameterAddress a, float value, std::uint32_t duration) {
    // The ramp duration itself can't be ramped, hence >= here where setParameter has >.
    if (a >= rampDurationAddress_) return;
    BRParameterRampBase* ramp = rampFor(a);
    if (!ramp) {
        // Without a ramp the duration has no effect. The setting is only marked, with no call to
        // applyWhileIdle, so the render thread doesn't wait on its mutex here.
        settings_.store(a, storedValue(a, value));
        return;
    }
    settings_.storeUnmarked(a, value);
    const float target = rampTarget(a, value);
    if (duration == 0) {
        ramp->setImmediate(target);
        noteRampWrite();
        return;
    }
    // This length stays with the ramp until setParameter or setRampLength puts the common one
    // back.
    ramp->durationInSamples.store(duration, relaxed);
    ramp->target.store(target, relaxed);
    noteRampWrite();
}

void BRVoiceKernel::takeUpSettings() {
    settings_.takeChanged([this](std::size_t a, float v) { applySetting(static_cast<AUParameterAddress>(a), v); });
}

void BRVoiceKernel::takeUpControl() {
    // A set loaded before a note was posted must be in place when the note starts, and the
    // settings before it too.
    takeUpLoading();
    takeUpSettings();
    events_.drain([this](const BRVoiceEvent& e) { applyEvent(e); });
}

void BRVoiceKernel::beforeChunk(unsigned offset) {
    // Read before the ramps: a write that lands during the loop leaves the counter ahead of
    // rampWritesSeen_, so the next chunk reads them again.
    const std::uint32_t writes = rampWrites_.load(std::memory_order_acquire);
    if (rampsSettled_ && writes == rampWritesSeen_) return;
    rampWritesSeen_ = writes;
    const std::int64_t t = segmentTime_ + offset;
    bool settled = true;
    for (std::size_t i = 0; i < rampCount_; ++i) {
        *rampSpecs_[i].target = ramps_[i].advance(t);
        // One ramp still moving keeps the whole set being read at each chunk.
        settled = settled && ramps_[i].settled();
    }
    rampsSettled_ = settled;
}

void BRVoiceKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    // Comes before the output check, so settings and events are consumed even when there is no
    // buffer to render into.
    takeUpControl();

    AudioBufferList* out = outBufferListPtr;
    if (!out || out->mNumberBuffers == 0 || !out->mBuffers[0].mData) return;
    float* left = AudioBufferListChannel(out, 0);
    float* right = out->mNumberBuffers > 1 ? AudioBufferListChannel(out, 1) : nullptr;

    // 600 frames become segments of 256, 256 and 88, which keeps each within spare_.
    for (std::uint32_t at = 0; at < frameCount; at += segmentLimit) {
        const std::uint32_t frames = std::min<std::uint32_t>(segmentLimit, frameCount - at);
        // Ramps run on absolute sample time: with no buffer offset, the chunk at offset 16 of the
        // second segment is at now + 256 + 16.
        segmentTime_ = now + bufferOffset + at;
        float* buffers[2] = {left + bufferOffset + at, right ? right + bufferOffset + at : spare_};
        // The same spare_ serves each segment, so the previous one's samples are cleared first.
        if (!right) std::fill(spare_, spare_ + frames, 0.0f);
        renderSegment(frames, buffers);
    }
}
