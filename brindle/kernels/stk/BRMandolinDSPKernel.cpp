/*
 * Plays four STK mandolins as one instrument. Frequency changes and plucks are queued as messages,
 * and process applies them before it renders, so the callers never touch the STK objects
 * themselves. Detune and body size go through rampers that step once per frame. init must have
 * built the courses before anything can sound; if it fails, none are kept and process writes
 * silence.
 */
#include "brindle/kernels/stk/BRMandolinDSPKernel.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
// One embedded raw wave: its file name and the bytes to be written to the wave folder.
struct MandolinWave {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};
#include "brindle/kernels/stk/MandolinRawWaves.inc"

// The lower bound is 0 for both parameters. NaN would come through unchanged, so callers reject it
// first.
float clampTo(float value, float upper) { return std::clamp(value, 0.0f, upper); }

// STK's string loop runs one sample longer than its period (rate / frequency), so it sounds
// flat, by 9 cents at 220 Hz and 34 at 880; asking for the period one sample shorter puts the
// course on its note.
double tunedForSTK(double frequency, double rate) {
    // At 44100 Hz, 220 Hz is a period of 200.45 samples; the result, about 221.10 Hz, is 199.45.
    // The upper bound keeps the divisor above half the rate, and frequencies outside the range are
    // returned as they are.
    return frequency > 0 && frequency < rate / 2 ? frequency * rate / (rate - frequency) : frequency;
}
}  // namespace

BRMandolinDSPKernel::BRMandolinDSPKernel() = default;

void BRMandolinDSPKernel::init(std::int32_t channelCount, double sampleRate) {
    BRDSPKernel::init(channelCount, sampleRate);
    // The old courses go first, so an early return below leaves them null and process silent.
    for (auto& c : courses_) c.reset();
    BRRawWave files[std::size(kMandolinWaves)];
    for (std::size_t i = 0; i < std::size(kMandolinWaves); ++i)
        files[i] = {kMandolinWaves[i].name,
                    std::string_view(reinterpret_cast<const char*>(kMandolinWaves[i].bytes), kMandolinWaves[i].size)};
    if (!folder_.create(files)) return;
    // STK's wave path and sample rate are global, so building and setting them happen under the
    // shared lock.
    std::unique_lock lock(BRSTKLock());
    BRSTKSetUp(0, &folder_.path());
    try {
        for (auto& c : courses_) {
            c.reset(new stk::Mandolin(100.0));
            // A new STK mandolin rings at 220 Hz as if plucked at half strength, which would sound
            // under every course that is not plucked; a pluck of 0 hushes it until its own pluck.
            c->pluck(0.0);
        }
    } catch (const std::exception& error) {
        // Deleting by hand bypasses the pointer type's own deleter while the lock is held. All
        // courses go, not just the failed one, because process looks at the first alone to tell
        // whether it can play.
        for (auto& c : courses_) delete c.release();
        // The lock is given up before logging, so that other STK users need not wait for it.
        lock.unlock();
        BRSTKLogFailure(error.what());
        return;
    }
    // The rate follows the building here.
    BRSTKSetUp(sampleRate, nullptr);
    // Reached only when every course was built; process needs this rate to tune them.
    rate_ = sampleRate;
}

void BRMandolinDSPKernel::setDetune(float value) {
    if (std::isnan(value)) return;
    // Takes effect at once, unlike startRamp, which spreads the change over a number of frames.
    detuneRamper_.setImmediate(clampTo(value, kDetuneLimit));
}

void BRMandolinDSPKernel::setBodySize(float value) {
    if (std::isnan(value)) return;
    bodySizeRamper_.setImmediate(clampTo(value, kBodySizeLimit));
}

void BRMandolinDSPKernel::setFrequency(float frequency, std::int32_t course) {
    // Course and frequency are checked before queueing, because process indexes courses_ without a
    // check of its own.
    if (course < 0 || course >= kCourses || !std::isfinite(frequency)) return;
    messages_.push({Message::frequency, course, frequency, 0});
}

void BRMandolinDSPKernel::pluck(std::int32_t course, float position, std::int32_t velocity) {
    if (course < 0 || course >= kCourses) return;
    // Playing starts only if the queue accepted the pluck. Velocity is scaled by 127, so 64
    // becomes an amplitude of about 0.504.
    if (messages_.push({Message::pluck, course, static_cast<float>(velocity / 127.0), position}))
        started_.store(true, std::memory_order_relaxed);
}

void BRMandolinDSPKernel::setParameter(AUParameterAddress address, float value) {
    if (std::isnan(value)) return;
    // An address that matches neither parameter changes nothing, and getParameter answers 0 for
    // it.
    if (address == detuneAddress) detuneRamper_.setUIValue(clampTo(value, kDetuneLimit));
    if (address == bodySizeAddress) bodySizeRamper_.setUIValue(clampTo(value, kBodySizeLimit));
}

float BRMandolinDSPKernel::getParameter(AUParameterAddress address) const {
    if (address == detuneAddress) return detuneRamper_.getUIValue();
    if (address == bodySizeAddress) return bodySizeRamper_.getUIValue();
    return 0.0f;
}

void BRMandolinDSPKernel::startRamp(AUParameterAddress address, float value, std::uint32_t duration) {
    if (std::isnan(value)) return;
    if (address == detuneAddress) detuneRamper_.startRamp(clampTo(value, kDetuneLimit), duration);
    if (address == bodySizeAddress) bodySizeRamper_.startRamp(clampTo(value, kBodySizeLimit), duration);
}

void BRMandolinDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    // init keeps either all courses or none, so the first one answers for the rest.
    const bool playable = courses_[0] != nullptr;
    Message m;
    // The queue is emptied even when nothing can play, so old messages do not fill it or sound
    // after a later init.
    while (messages_.pop(m)) {
        if (!playable) continue;
        stk::Mandolin& course = *courses_[static_cast<std::size_t>(m.course)];
        if (m.kind == Message::frequency)
            course.setFrequency(tunedForSTK(m.value, rate_));
        else
            course.pluck(m.value, m.position);
    }
    // Never more channels than the buffer list holds: 2 channels with 1 buffer give 1. A negative
    // channel count or a null list gives 0.
    const std::uint32_t outputs =
        outBufferListPtr ? std::min(static_cast<std::uint32_t>(std::max(channels, 0)), outBufferListPtr->mNumberBuffers) : 0;
    const bool sounding = playable && started_.load(std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        // The rampers step in silence too, so a ramp started before the first pluck still ends on
        // time.
        detune_ = detuneRamper_.getAndStep();
        bodySize_ = bodySizeRamper_.getAndStep();
        if (playable) {
            // STK gets the reciprocal, so a body size of 2 is sent as 0.5; the floor prevents a
            // division by zero at body size 0.
            bodySizeSent_ = 1.0 / std::max(bodySize_, kBodySizeFloor);
            for (auto& c : courses_) {
                c->setDetune(detune_);
                c->setBodySize(bodySizeSent_);
            }
        }
        // One tick of every course per frame, heard on every channel.
        stk::StkFloat sample = 0;
        // Until the first accepted pluck the courses are not ticked, so their state stands still
        // and zeros are written.
        if (sounding)
            for (auto& c : courses_) sample += c->tick(0);
        // With no outputs this loop is skipped, but the courses have already moved on by one
        // sample.
        for (std::uint32_t ch = 0; ch < outputs; ++ch)
            AudioBufferListChannel(outBufferListPtr, ch)[bufferOffset + i] = static_cast<float>(sample);
    }
}
