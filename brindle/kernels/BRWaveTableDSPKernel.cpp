#include "brindle/kernels/BRWaveTableDSPKernel.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "brindle/internals/BRSettings.hpp"
#include "platform/soundpipe/sp_tabread.hpp"

namespace {
constexpr int normalisedIndex = 1;
constexpr int pointIndex = 0;
}  // namespace

void BRWaveTableDSPKernel::RenderCallback::set(std::function<void()> f) {
    const std::function<void()>* fresh = f ? new std::function<void()>(std::move(f)) : nullptr;
    if (const auto* old = current_.exchange(fresh, std::memory_order_acq_rel)) retired_.emplace_back(old);
}

BRWaveTableDSPKernel::BRWaveTableDSPKernel() = default;

BRWaveTableDSPKernel::~BRWaveTableDSPKernel() { releaseTables(); }

void BRWaveTableDSPKernel::releaseTables() {
    if (leftReader_) sp_tabread_destroy(&leftReader_);
    if (rightReader_) sp_tabread_destroy(&rightReader_);
    for (auto& table : {&leftTable_, &rightTable_}) {
        sp_ftbl* t = table->exchange(nullptr);
        if (t) sp_ftbl_destroy(&t);
    }
    for (sp_ftbl*& t : retiredTables_) sp_ftbl_destroy(&t);
    retiredTables_.clear();
}

void BRWaveTableDSPKernel::init(std::int32_t channelCount, double rate) {
    BRSoundpipeKernel::init(channelCount, rate);
    if (!leftReader_) sp_tabread_create(&leftReader_);
    if (!rightReader_) sp_tabread_create(&rightReader_);
    rateRamper.init();
    volumeRamper.init();
    outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
}

// --- Points for the current direction -------------------------------------------------------

float BRWaveTableDSPKernel::currentStartPoint(double r) const {
    if (r == 0) return 0;
    if (useTempStartPoint_.load(relaxed)) {
        if (r > 0) return tempStartPoint_.load(relaxed);
        return useTempEndPoint_.load(relaxed) ? tempEndPoint_.load(relaxed) : endPoint_.load(relaxed);
    }
    return r > 0 ? startPoint_.load(relaxed) : endPoint_.load(relaxed);
}

float BRWaveTableDSPKernel::currentEndPoint(double r) const {
    if (r == 0) return 0;
    if (useTempEndPoint_.load(relaxed)) return r > 0 ? tempEndPoint_.load(relaxed) : tempStartPoint_.load(relaxed);
    return r > 0 ? endPoint_.load(relaxed) : startPoint_.load(relaxed);
}

bool BRWaveTableDSPKernel::passed(double x, double r) const {
    const double end = currentEndPoint(r);
    const bool reversed = r != 0 && end < currentStartPoint(r);
    return reversed ? x < end : x > end;
}

float BRWaveTableDSPKernel::loopStartForDirection(double r) const {
    if (r == 0) return 0;
    return r > 0 ? loopStartPoint_.load(relaxed) : loopEndPoint_.load(relaxed);
}

bool BRWaveTableDSPKernel::wraps(double next, double r) const {
    const float ls = loopStartPoint_.load(relaxed), le = loopEndPoint_.load(relaxed);
    const double end = r == 0 ? 0.0 : (r > 0 ? le : ls);
    if (end == next) return false;
    // Past the loop end in the direction the region plays.
    const bool beyond = end < next;
    if (ls < le) return beyond == (r >= 0);
    if (ls == le) return beyond;
    return beyond == (r < 0);
}

double BRWaveTableDSPKernel::stepSign(double r) const {
    if (inLoopPhase_) {
        const float ls = loopStartPoint_.load(relaxed), le = loopEndPoint_.load(relaxed);
        if (ls < le) return r >= 0 ? 1.0 : -1.0;
        if (ls == le) return 1.0;
        return r >= 0 ? -1.0 : 1.0;
    }
    return r != 0 && currentEndPoint(r) < currentStartPoint(r) ? -1.0 : 1.0;
}

// --- Playback -------------------------------------------------------------------------------

void BRWaveTableDSPKernel::startPlayback() {
    started_.store(true);
    // A start jumps anyway: a rate ramp still running is completed, so that a pass begins at the
    // end its rate heads for (a rate set just before a start arrives as a ramp).
    if (rateRamper.isRamping()) rateRamper.setImmediate(rateRamper.getUIValue());
    rate_.store(rateRamper.get(), relaxed);
    sp_ftbl* left = leftTable_.load(std::memory_order_acquire);
    sp_ftbl* right = rightTable_.load(std::memory_order_acquire);
    if (leftReader_ && rightReader_) {
        sp_tabread_init(sp, leftReader_, left, normalisedIndex);
        sp_tabread_init(sp, rightReader_, right, normalisedIndex);
        leftReader_->mode = pointIndex;
        rightReader_->mode = pointIndex;
    }
    inLoopPhase_ = false;
    playhead_.store(currentStartPoint(rate_.load(relaxed)), relaxed);
    passedEnd_ = false;
}

void BRWaveTableDSPKernel::endPass() {
    started_.store(false);
    useTempStartPoint_.store(false, relaxed);
    useTempEndPoint_.store(false, relaxed);
}

void BRWaveTableDSPKernel::start() {
    outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
    if (rendering_.load()) {
        // The render thread restarts the pass before its next frame.
        startRequests_.fetch_add(1);
        started_.store(true);
    } else {
        startPlayback();
    }
}

void BRWaveTableDSPKernel::stop() { endPass(); }

void BRWaveTableDSPKernel::setTempStartPoint(float frames) {
    tempStartPoint_.store(frames, relaxed);
    useTempStartPoint_.store(true, relaxed);
}

void BRWaveTableDSPKernel::setTempEndPoint(float frames) {
    tempEndPoint_.store(frames, relaxed);
    useTempEndPoint_.store(true, relaxed);
}

void BRWaveTableDSPKernel::setRate(double rate) {
    rate_.store(rate, relaxed);
    if (rendering_.load())
        rateHandoff_.post(static_cast<float>(rate));
    else
        rateRamper.setImmediate(static_cast<float>(rate));
}

void BRWaveTableDSPKernel::setVolume(float volume) {
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, volumeLimit);
    volume_.store(volume, relaxed);
    if (rendering_.load())
        volumeHandoff_.post(volume);
    else
        volumeRamper.setImmediate(volume);
}

double BRWaveTableDSPKernel::position() const {
    const double r = rate_.load(relaxed);
    const double s = currentStartPoint(r), e = currentEndPoint(r);
    if (e == s) return 0;
    const auto q = static_cast<float>((playhead_.load(relaxed) - s) / (e - s));
    return r > 0 ? q : 1.0f - q;
}

void BRWaveTableDSPKernel::destroy() {
    stop();
    if (!rendering_.load()) releaseTables();
}

// --- Tables ---------------------------------------------------------------------------------

void BRWaveTableDSPKernel::setupAudioFileTable(std::uint32_t size) {
    // Made once; tables of at most 2 frames (or none) may still be replaced.
    if (leftTable_.load() && (frameCount_.load(relaxed) > 2 || tableSize_.load(relaxed) > 2)) return;
    const std::uint32_t frames = size / 2;
    sp_ftbl* left = nullptr;
    sp_ftbl* right = nullptr;
    try {
        sp_ftbl_create(sp, &left, frames);
        sp_ftbl_create(sp, &right, frames);
    } catch (const std::bad_alloc&) {
        if (left) sp_ftbl_destroy(&left);
        return;
    }
    tableSize_.store(frames, relaxed);
    frameCount_.store(frames, relaxed);
    const bool keepOld = rendering_.load();
    for (auto [slot, fresh] : {std::pair{&leftTable_, left}, std::pair{&rightTable_, right}}) {
        sp_ftbl* old = slot->exchange(fresh, std::memory_order_acq_rel);
        if (!old) continue;
        if (keepOld)
            retiredTables_.push_back(old);  // a reader may still hold it
        else
            sp_ftbl_destroy(&old);
    }
}

void BRWaveTableDSPKernel::loadAudioData(const float* data, std::uint32_t size, float sampleRate,
                                         std::uint32_t numChannels) {
    if ((!data && size > 0) || (numChannels != 1 && numChannels != 2)) return;
    sourceSampleRate_.store(sampleRate, relaxed);
    outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
    const std::uint32_t frames = size / numChannels;
    frameCount_.store(frames, relaxed);
    sp_ftbl* left = leftTable_.load(std::memory_order_acquire);
    sp_ftbl* right = rightTable_.load(std::memory_order_acquire);
    if (left && right) {
        // Never past the tables' end: a longer sound is cut to them.
        const std::size_t copied = std::min<std::size_t>({frames, left->size, right->size});
        const float* second = numChannels == 2 ? data + frames : data;
        std::copy(data, data + copied, left->tbl);
        std::copy(second, second + copied, right->tbl);
    }
    if (loadCompletionHandler_) loadCompletionHandler_();
}

// --- Render thread --------------------------------------------------------------------------

void BRWaveTableDSPKernel::takeHandoffs() {
    float v = 0;
    if (rateHandoff_.take(v)) rateRamper.setImmediate(v);
    if (volumeHandoff_.take(v)) volumeRamper.setImmediate(v);
}

void BRWaveTableDSPKernel::startRamp(AUParameterAddress address, float value, std::uint32_t duration) {
    if (std::isnan(value)) return;
    if (address == rateAddress) rateRamper.startRamp(std::clamp(value, -rateLimit, rateLimit), duration);
    if (address == volumeAddress) volumeRamper.startRamp(std::clamp(value, 0.0f, volumeLimit), duration);
}

void BRWaveTableDSPKernel::handleMIDIEvent(const AUMIDIEvent& event) {
    if (event.length != 3) return;
    const std::uint8_t status = event.data[0] & 0xF0, note = event.data[1], velocity = event.data[2];
    if (note > 127) return;
    if (status == 0x90 && velocity <= 127 && velocity > 0) {
        const float v = static_cast<float>(velocity) / 127.0f;
        volume_.store(v, relaxed);
        volumeRamper.setImmediate(v);
        startPlayback();
    } else if (status == 0x80 || (status == 0x90 && velocity == 0)) {
        endPass();  // a note-on of velocity 0 is a note-off
    }
}

void BRWaveTableDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    takeHandoffs();
    const std::uint32_t outputs =
        outBufferListPtr ? std::min(static_cast<std::uint32_t>(std::max(channels, 0)), outBufferListPtr->mNumberBuffers)
                         : 0;
    const double outputRate = outputSampleRate_.load(relaxed);
    const double ratio = outputRate > 0 ? sourceSampleRate_.load(relaxed) / outputRate : 0.0;
    const bool readers = leftReader_ && rightReader_;

    for (std::uint32_t i = 0; i < frameCount; ++i) {
        bool playing = started_.load();
        if (playing) {
            const std::uint32_t requests = startRequests_.load();
            if (requests != startsSeen_) {
                startsSeen_ = requests;
                startPlayback();
            }
        }
        const double r = rateRamper.getAndStep();
        const float gain = volumeRamper.getAndStep();
        rate_.store(r, relaxed);
        volume_.store(gain, relaxed);

        if (playing) {
            double head = playhead_.load(relaxed);
            const double next = head + ratio * r;
            const bool passedNext = passed(next, r);
            if (passedNext) passedEnd_ = true;
            if (loop_.load(relaxed)) {
                if (!inLoopPhase_ && passedEnd_ && passedNext) {
                    inLoopPhase_ = true;
                    head = loopStartForDirection(r);
                }
                if (inLoopPhase_ && passedEnd_ && wraps(next, r)) {
                    head = loopStartForDirection(r);
                    loopCallback_();
                }
            } else if (passedNext) {
                endPass();
                completionHandler_();
                playing = false;
            }
            playhead_.store(head, relaxed);
        }

        float left = 0, right = 0;
        if (playing) {
            const double head = playhead_.load(relaxed);
            if (readers) {
                leftReader_->index = static_cast<float>(head);
                rightReader_->index = static_cast<float>(head);
                sp_tabread_compute(sp, leftReader_, nullptr, &left);
                if (outputs > 1) sp_tabread_compute(sp, rightReader_, nullptr, &right);
            }
            playhead_.store(head + stepSign(r) * ratio * std::fabs(r), relaxed);
        }
        for (std::uint32_t c = 0; c < outputs; ++c) {
            float* out = AudioBufferListChannel(outBufferListPtr, c);
            if (out) out[bufferOffset + i] = playing ? (c == 0 ? left : right) * gain : 0.0f;
        }
    }
}
