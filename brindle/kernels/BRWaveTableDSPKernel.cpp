/*
 * Plays a sound from two float tables, one per side, reading both at a fractional head that
 * `model_` moves through the pass and its loops. Control calls and the render thread meet in
 * atomics, value handoffs and a counter of start requests. While rendering is on, the rampers and
 * readers are left to the render thread, and replaced tables are kept until they can be released.
 */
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

BRWaveTableDSPKernel::BRWaveTableDSPKernel() = default;

// Runs before the base destructor, so the kit context still exists while the tables go.
BRWaveTableDSPKernel::~BRWaveTableDSPKernel() { releaseTables(); }

void BRWaveTableDSPKernel::releaseTables() {
    // Readers go before the tables they were initialised with. Emptied slots make a second call
    // harmless, as after `destroy` followed by the destructor.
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
    // The base init above has made the context by now. Existing readers are kept when init runs
    // again.
    if (!leftReader_) sp_tabread_create(&leftReader_);
    if (!rightReader_) sp_tabread_create(&rightReader_);
    rateRamper.init();
    volumeRamper.init();
    outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
}

// --- Playback -------------------------------------------------------------------------------

void BRWaveTableDSPKernel::startPlayback() {
    // Runs on the render thread for notes and queued starts, and on the caller's thread when
    // nothing renders.
    model_.setStarted();
    // A start jumps anyway: a rate ramp still running is completed, so that a pass begins at the
    // end its rate heads for (a rate set just before a start arrives as a ramp).
    if (rateRamper.isRamping()) rateRamper.setImmediate(rateRamper.getUIValue());
    rate_.store(rateRamper.get(), relaxed);
    // Tables are picked up here and nowhere else in playback, so a table replaced during a pass
    // stays in use by the reader until the next start.
    sp_ftbl* left = leftTable_.load(std::memory_order_acquire);
    sp_ftbl* right = rightTable_.load(std::memory_order_acquire);
    if (leftReader_ && rightReader_) {
        sp_tabread_init(sp, leftReader_, left, normalisedIndex);
        sp_tabread_init(sp, rightReader_, right, normalisedIndex);
        // Switched after initialisation because `process` hands the readers a head counted in
        // table frames, not a fraction of the table.
        leftReader_->mode = pointIndex;
        rightReader_->mode = pointIndex;
    }
    // Needs the completed rate from above, since its sign decides at which end the pass begins.
    model_.beginPass(rate_.load(relaxed));
}

void BRWaveTableDSPKernel::start() {
    outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
    if (rendering_.load()) {
        // The render thread restarts the pass before its next frame.
        startRequests_.fetch_add(1);
        model_.setStarted();
    } else {
        startPlayback();
    }
}

void BRWaveTableDSPKernel::stop() { model_.endPass(); }

void BRWaveTableDSPKernel::setRate(double rate) {
    // Stored at once so that `position` uses the new direction without waiting for a frame.
    rate_.store(rate, relaxed);
    // The value is not limited here, unlike in `startRamp`. During rendering the ramper is the
    // render thread's, which collects the value in `takeHandoffs`.
    rateHandoff_.send(static_cast<float>(rate), rendering_.load(), rateRamper);
}

void BRWaveTableDSPKernel::setVolume(float volume) {
    volume = BRPlayingModel::limitedVolume(volume, volumeLimit);
    volume_.store(volume, relaxed);
    volumeHandoff_.send(volume, rendering_.load(), volumeRamper);
}

double BRWaveTableDSPKernel::position() const { return model_.position(rate_.load(relaxed)); }

void BRWaveTableDSPKernel::destroy() {
    stop();
    // During rendering this merely stops playback; the tables then stay until a later call or the
    // destructor.
    if (!rendering_.load()) releaseTables();
}

// --- Tables ---------------------------------------------------------------------------------

void BRWaveTableDSPKernel::setupAudioFileTable(std::uint32_t size) {
    // Made once; tables of at most 2 frames (or none) may still be replaced.
    if (leftTable_.load() && (frameCount_.load(relaxed) > 2 || tableSize_.load(relaxed) > 2)) return;
    // The size covers both sides: 2000 samples make two tables of 1000 frames.
    const std::uint32_t frames = size / 2;
    sp_ftbl* left = nullptr;
    sp_ftbl* right = nullptr;
    // Both tables are made before either is published, so a failed allocation leaves the old pair
    // in place.
    try {
        sp_ftbl_create(sp, &left, frames);
        sp_ftbl_create(sp, &right, frames);
    } catch (const std::bad_alloc&) {
        if (left) sp_ftbl_destroy(&left);
        return;
    }
    tableSize_.store(frames, relaxed);
    frameCount_.store(frames, relaxed);
    // Read once, so both sides are treated alike.
    const bool keepOld = rendering_.load();
    for (auto [slot, fresh] : {std::pair{&leftTable_, left}, std::pair{&rightTable_, right}}) {
        // The release half pairs with the acquire loads in `startPlayback`, so a table is seen
        // there with its contents ready.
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
    // Null data is accepted with a size of 0; any refusal leaves the tables and rates as they were
    // and calls no handler.
    if ((!data && size > 0) || (numChannels != 1 && numChannels != 2)) return;
    sourceSampleRate_.store(sampleRate, relaxed);
    outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
    const std::uint32_t frames = size / numChannels;
    // Holds the sound's full length even when fewer frames fit: ten mono frames into tables of
    // four store 10 here and copy 4.
    frameCount_.store(frames, relaxed);
    sp_ftbl* left = leftTable_.load(std::memory_order_acquire);
    sp_ftbl* right = rightTable_.load(std::memory_order_acquire);
    if (left && right) {
        // Never past the tables' end: a longer sound is cut to them.
        const std::size_t copied = std::min<std::size_t>({frames, left->size, right->size});
        // Stereo data is planar, so the right side starts after all the left frames; mono feeds
        // both tables.
        const float* second = numChannels == 2 ? data + frames : data;
        // A sound shorter than the tables leaves their remaining points unchanged.
        std::copy(data, data + copied, left->tbl);
        std::copy(second, second + copied, right->tbl);
    }
    if (loadCompletionHandler_) loadCompletionHandler_();
}

// --- Render thread --------------------------------------------------------------------------

void BRWaveTableDSPKernel::takeHandoffs() {
    float v = 0;
    // Values from the setters jump, while tree changes ramp through `startRamp`.
    if (rateHandoff_.take(v)) rateRamper.setImmediate(v);
    if (volumeHandoff_.take(v)) volumeRamper.setImmediate(v);
}

void BRWaveTableDSPKernel::startRamp(AUParameterAddress address, float value, std::uint32_t duration) {
    // NaN would pass through clamp unchanged and then stay in the ramp.
    if (std::isnan(value)) return;
    if (address == rateAddress) rateRamper.startRamp(std::clamp(value, -rateLimit, rateLimit), duration);
    if (address == volumeAddress) volumeRamper.startRamp(std::clamp(value, 0.0f, volumeLimit), duration);
}

void BRWaveTableDSPKernel::handleMIDIEvent(const AUMIDIEvent& event) {
    if (event.length != 3) return;
    // Masking drops the channel, so 0x93 counts as 0x90.
    const std::uint8_t status = event.data[0] & 0xF0, note = event.data[1], velocity = event.data[2];
    if (note > 127) return;
    if (status == 0x90 && velocity <= 127 && velocity > 0) {
        const float v = static_cast<float>(velocity) / 127.0f;
        volume_.store(v, relaxed);
        volumeRamper.setImmediate(v);
        // Started directly, without a request, since this already runs on the render thread.
        startPlayback();
    } else if (status == 0x80 || (status == 0x90 && velocity == 0)) {
        model_.endPass();  // a note-on of velocity 0 is a note-off
    }
}

void BRWaveTableDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    takeHandoffs();
    // Without a buffer list the count is 0, yet the loop below still moves the head and the ramps.
    const std::uint32_t outputs =
        outBufferListPtr ? std::min(static_cast<std::uint32_t>(std::max(channels, 0)), outBufferListPtr->mNumberBuffers)
                         : 0;
    const double outputRate = outputSampleRate_.load(relaxed);
    // Table frames per output frame at rate 1: 22050 over 44100 gives 0.5. An output rate of 0
    // gives 0 in place of a division by zero.
    const double ratio = outputRate > 0 ? sourceSampleRate_.load(relaxed) / outputRate : 0.0;
    const bool readers = leftReader_ && rightReader_;

    for (std::uint32_t i = 0; i < frameCount; ++i) {
        bool playing = model_.started();
        if (playing) {
            const std::uint32_t requests = startRequests_.load();
            // Checked on each frame, so a start takes effect within the cycle. Several requests
            // between two frames cause one restart, and testing for inequality also survives the
            // counter wrapping round.
            if (requests != startsSeen_) {
                startsSeen_ = requests;
                startPlayback();
            }
        }
        // Read after a possible restart, which may have completed the rate ramp. Both ramps step
        // on silent frames too, so their duration does not depend on playback.
        const double r = rateRamper.getAndStep();
        const float gain = volumeRamper.getAndStep();
        rate_.store(r, relaxed);
        volume_.store(gain, relaxed);

        if (playing) {
            // The next position is signed by the rate itself, not by the playing direction.
            playing = model_.advance(model_.playhead() + ratio * r, r, loopCallback_, completionHandler_);
        }

        float left = 0, right = 0;
        if (playing) {
            // Read again because `advance` may have wrapped the head to the loop's start.
            const double head = model_.playhead();
            if (readers) {
                leftReader_->index = static_cast<float>(head);
                rightReader_->index = static_cast<float>(head);
                sp_tabread_compute(sp, leftReader_, nullptr, &left);
                if (outputs > 1) sp_tabread_compute(sp, rightReader_, nullptr, &right);
            }
            // The direction comes from the model and the size from the rate, so a region whose
            // loop end precedes its start plays downwards even at a positive rate.
            model_.setPlayhead(head + model_.stepSign(r) * ratio * std::fabs(r));
        }
        for (std::uint32_t c = 0; c < outputs; ++c) {
            float* out = AudioBufferListChannel(outBufferListPtr, c);
            // Silence is written explicitly, as the buffer may hold older samples. Channel 0 takes
            // the left table and a further channel the right.
            if (out) out[bufferOffset + i] = playing ? (c == 0 ? left : right) * gain : 0.0f;
        }
    }
}
