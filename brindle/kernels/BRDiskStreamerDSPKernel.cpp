/*
 * Streams a WAV file from disk under a play head that the render thread moves. Control threads
 * open files and post commands; process() takes both up at the start of a cycle, so a file or
 * position does not change under it midway. Replaced files travel back through a queue and are
 * closed by control threads. While not rendering, the calling thread takes the render side's place
 * under the control mutex and applies changes at once.
 */
#include "brindle/kernels/BRDiskStreamerDSPKernel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "brindle/internals/BRSettings.hpp"
#include "platform/audiotoolbox/TakePending.hpp"
#include "platform/soundpipe/sp_wavin.hpp"

BRDiskStreamerDSPKernel::Stream::~Stream() {
    if (reader) sp_wavin_destroy(&reader);
}

BRDiskStreamerDSPKernel::BRDiskStreamerDSPKernel() = default;

// An open file is owned by exactly one of the retired queue, the pending slot or live_. newest_
// merely points at one of them and is not deleted.
BRDiskStreamerDSPKernel::~BRDiskStreamerDSPKernel() {
    freeRetired();
    delete pending_.exchange(nullptr);
    delete live_;
}

void BRDiskStreamerDSPKernel::init(std::int32_t channelCount, double rate) {
    // The open file is kept: a load made before render resources were allocated still plays.
    BRSoundpipeKernel::init(channelCount, rate);
    volumeRamper.init();
    outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
}

void BRDiskStreamerDSPKernel::setRendering(bool rendering) {
    std::lock_guard<std::mutex> lock(control_);
    // The flag decides who may run takeUp(): process() while it is set, callers holding control_
    // once it is clear. Rendering must therefore have ceased before false is passed.
    rendering_.store(rendering);
    if (!rendering) takeUp();
    freeRetired();
}

void BRDiskStreamerDSPKernel::freeRetired() {
    Stream* old = nullptr;
    while (retired_.pop(old)) delete old;
}

// --- Loading --------------------------------------------------------------------------------

bool BRDiskStreamerDSPKernel::loadFile(const char* path) {
    if (!path) return false;
    auto fresh = std::make_unique<Stream>();
    sp_wavin_create(&fresh->reader);
    // Failures return before any shared state is touched, and the unique_ptr closes the
    // half-opened reader, so the loaded file plays on.
    if (sp_wavin_init(sp, fresh->reader, path) != SP_OK) return false;
    fresh->channels = sp_wavin_channels(fresh->reader);
    if (fresh->channels == 0) {
        std::printf("DIVIDE BY 0 CHANNELS\n");
        return false;
    }
    fresh->sampleRate = sp_wavin_sample_rate(fresh->reader);
    // The reader counts samples across all channels: 20000 samples in stereo are 10000 frames.
    fresh->frames = sp_wavin_total_samples(fresh->reader) / fresh->channels;
    {
        std::lock_guard<std::mutex> lock(control_);
        freeRetired();
        sourceSampleRate_.store(static_cast<float>(fresh->sampleRate), relaxed);
        frameCount_.store(fresh->frames, relaxed);
        outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
        newest_ = fresh.get();
        // A file the render thread never took is superseded and freed here.
        delete pending_.exchange(fresh.release(), std::memory_order_acq_rel);
        // No render cycle will collect the file, so it goes live here and the one it replaces is
        // closed straight away.
        if (!rendering_.load()) {
            takeUp();
            freeRetired();
        }
    }
    // Called after the lock is released: a handler that calls start() or seekTo() would otherwise
    // deadlock on control_.
    if (loadCompletionHandler_) loadCompletionHandler_();
    return true;
}

bool BRDiskStreamerDSPKernel::readerSettled() const { return !newest_ || sp_wavin_settled(newest_->reader); }

std::uint64_t BRDiskStreamerDSPKernel::misses() const { return newest_ ? sp_wavin_misses(newest_->reader) : 0; }
std::uint64_t BRDiskStreamerDSPKernel::blocksRead() const {
    return newest_ ? sp_wavin_blocks_read(newest_->reader) : 0;
}

// --- Commands -------------------------------------------------------------------------------

void BRDiskStreamerDSPKernel::post(Command command) {
    if (rendering_.load()) {
        if (command.kind == Command::start || command.kind == Command::stop) {
            // The answer is stored before the serial moves, so isPlaying() cannot see the new
            // serial with the old answer. Serials given here start at 1, which leaves 0 to mark
            // commands that carry none.
            askedPlaying_.store(command.kind == Command::start);
            command.serial = askedSerial_.fetch_add(1) + 1;
        }
        commands_.push(command);  // a full queue drops it and counts the drop
        // The reader starts on where the play head goes before the render thread gets there.
        std::lock_guard<std::mutex> lock(control_);
        if (command.kind != Command::stop)
            seekReader(newest_, command.kind == Command::seek ? command.frames
                                                              : model_.currentStartPoint(rate_.load(relaxed)));
        return;
    }
    std::lock_guard<std::mutex> lock(control_);
    // A waiting file and older commands go first, so this command acts on the newest file and in
    // the order of the calls.
    takeUp();
    freeRetired();
    apply(command);
}

bool BRDiskStreamerDSPKernel::isPlaying() const {
    // A start or stop on its way to the render thread answers for it.
    if (askedSerial_.load() != appliedSerial_.load()) return askedPlaying_.load();
    return model_.started();
}

void BRDiskStreamerDSPKernel::start() {
    // Read again at each start, so a changed sample rate setting takes effect without a new load.
    outputSampleRate_.store(BRSettings::sampleRate(), relaxed);
    post({Command::start});
}

void BRDiskStreamerDSPKernel::stop() { post({Command::stop}); }

void BRDiskStreamerDSPKernel::rewind() { post({Command::rewind}); }

void BRDiskStreamerDSPKernel::seekTo(double frames) { post({Command::seek, frames}); }

double BRDiskStreamerDSPKernel::heldInside(const Stream* file, double frames) {
    // Written as a negation so that NaN also lands on 0. In a 4000-frame file, -5 gives 0 and 1e12
    // gives 4000; without a file the result is 0.
    if (!(frames >= 0)) return 0;
    return std::min(frames, file ? static_cast<double>(file->frames) : 0.0);
}

void BRDiskStreamerDSPKernel::seekReader(const Stream* file, double frames) {
    if (file) sp_wavin_seek(sp, file->reader, static_cast<std::uint64_t>(heldInside(file, frames)) * file->channels);
}

void BRDiskStreamerDSPKernel::apply(const Command& command) {
    const double r = rate_.load(relaxed);
    // Catching up with the asked serial hands isPlaying() back to the model.
    if (command.serial != 0) appliedSerial_.store(command.serial);
    switch (command.kind) {
        case Command::start:
            model_.setStarted();
            // The pass is begun before the reader is moved, because the reader follows the play
            // head the model then holds.
            model_.beginPass(r);
            seekReader(live_, model_.playhead());
            break;
        case Command::stop: model_.endPass(); break;
        case Command::rewind:
            model_.setPlayhead(model_.currentStartPoint(r));
            seekReader(live_, model_.playhead());
            break;
        case Command::seek: {
            const double frames = heldInside(live_, command.frames);
            model_.setPlayhead(frames);
            seekReader(live_, frames);
            break;
        }
    }
}

// The file is exchanged before the commands are run, so a seek posted after a load is held to the
// new file's length.
void BRDiskStreamerDSPKernel::takeUp() {
    if (Stream* fresh = takePending<Stream*>(pending_, nullptr)) {
        // Each load empties the queue before it hands over a file, so it never fills; were it
        // full, the old file would stay open rather than be closed on the render thread.
        if (live_ && !retired_.push(live_) && !rendering_.load()) delete live_;
        live_ = fresh;
        // No loop frame is ever -1, so the next looping cycle tells the new reader its loop start.
        loopFrameTold_ = -1;
    }
    Command command;
    while (commands_.pop(command)) apply(command);
}

void BRDiskStreamerDSPKernel::setVolume(float volume) {
    volume = BRPlayingModel::limitedVolume(volume, volumeLimit);
    // Stored at once for the getter, while the ramper is reached through the handoff that
    // process() collects; 12 is limited to 10 first.
    volume_.store(volume, relaxed);
    volumeHandoff_.send(volume, rendering_.load(), volumeRamper);
}

void BRDiskStreamerDSPKernel::startRamp(AUParameterAddress address, float value, std::uint32_t duration) {
    // std::clamp passes NaN through, so it has to be rejected before it reaches the gain.
    if (address == volumeAddress && !std::isnan(value))
        volumeRamper.startRamp(std::clamp(value, 0.0f, volumeLimit), duration);
}

// --- Render thread --------------------------------------------------------------------------

void BRDiskStreamerDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    takeUp();
    float v = 0;
    if (volumeHandoff_.take(v)) volumeRamper.setImmediate(v);

    const std::uint32_t outputs =
        outBufferListPtr ? std::min(static_cast<std::uint32_t>(std::max(channels, 0)), outBufferListPtr->mNumberBuffers)
                         : 0;
    const Stream* file = live_;
    const double outputRate = outputSampleRate_.load(relaxed);
    // File frames per output frame at rate 1: a 22050 Hz file at 44100 Hz output moves 0.5, an
    // 88200 Hz file moves 2.
    const double ratio = file && outputRate > 0 ? file->sampleRate / outputRate : 0.0;
    const std::uint32_t lastChannel = file ? file->channels - 1 : 0;

    // The reader keeps the loop's start cached for the wrap.
    if (file && model_.loop()) {
        const auto loopFrame = static_cast<std::int64_t>(std::max(0.0f, model_.loopStartForDirection(rate_.load(relaxed))));
        // The reader is told only when the loop start changes, not in every cycle.
        if (loopFrame != loopFrameTold_) {
            loopFrameTold_ = loopFrame;
            sp_wavin_set_loop_start(sp, file->reader, static_cast<std::uint64_t>(loopFrame));
        }
    }

    // Taken once: a start or stop from another thread acts from the next cycle. Without a file
    // nothing plays.
    bool playing = file && model_.started();
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        // Stepped on silent frames too, so a volume ramp keeps its timing while nothing plays.
        const float gain = volumeRamper.getAndStep();
        volume_.store(gain, relaxed);
        const double r = rate_.load(relaxed);
        const double magnitude = ratio * std::fabs(r);
        if (playing) {
            // The model is asked about the position after this frame. With an end point of 3000
            // and a step of 1, frame 2999 still plays because its step lands on 3000; the next
            // would reach 3001, so the pass ends and the rest of the cycle is silent. Callbacks
            // passed here run on the render thread.
            playing = model_.advance(model_.playhead() + model_.stepSign(r) * magnitude, r, loopCallback_, completionHandler_);
        }
        // Read after advance(), since a loop wrap may have moved the play head.
        const double head = model_.playhead();
        for (std::uint32_t c = 0; c < outputs; ++c) {
            float* out = AudioBufferListChannel(outBufferListPtr, c);
            if (!out) continue;
            // Outputs beyond the file's channels repeat its last one, so a mono file reaches both
            // sides.
            out[bufferOffset + i] =
                playing ? sp_wavin_get_sample_at(sp, file->reader, head, std::min(c, lastChannel)) * gain : 0.0f;
        }
        // Steps on from the head just played, so a wrapped frame continues from the loop start.
        if (playing) model_.setPlayhead(head + model_.stepSign(r) * magnitude);
    }
}
