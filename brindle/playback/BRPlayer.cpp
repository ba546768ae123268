/*
 * Plays an audio file either as a segment streamed from disk or from a buffer in memory, through
 * an optional format-converting mixer and a fader that is the node's output. Each play sets the
 * range, refreshes the buffer if one is used, schedules on the player node, then starts the node
 * and any fade. Completion callbacks come back through the main queue and carry a schedule number,
 * so those of a replaced schedule are ignored. Start, end and pause times are in seconds of the
 * file, and the node's own clock restarts with each play, which the time calculations make up for.
 */
#include "brindle/playback/BRPlayer.hpp"

#include <cmath>

#include "brindle/internals/BRBufferHelpers.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/internals/BRTimeHelpers.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NumberText.hpp"

std::shared_ptr<BRPlayer> BRPlayer::create() { return std::make_shared<BRPlayer>(); }

std::shared_ptr<BRPlayer> BRPlayer::create(const URL& url) {
    // A missing file gives null without a log line; a file that exists but can't be read is logged
    // first.
    if (!FileManager::defaultManager().fileExists(url.path())) return nullptr;
    std::shared_ptr<AVAudioFile> file;
    try {
        file = AVAudioFile::forReading(url);
    } catch (const NSError& error) {
        BRLog("ERROR loading " + url.path(), error.description());
        return nullptr;
    }
    return create(std::move(file), false);
}

std::shared_ptr<BRPlayer> BRPlayer::create(std::shared_ptr<AVAudioFile> audioFile, bool reopenFile) {
    return std::make_shared<BRPlayer>(std::move(audioFile), reopenFile);
}

// The fader has to be in place before a file is opened, since `initialize` connects the player to
// it. The other constructor delegates to this one to get that order.
BRPlayer::BRPlayer() {
    auto fader = BRFader::create(nullptr, 1, 1, 0, 0);
    setAvAudioUnit(fader->avAudioUnit());
    setAvAudioNode(fader->avAudioUnit());
    setFaderNode(fader);
    fader->stop();
}

BRPlayer::BRPlayer(std::shared_ptr<AVAudioFile> audioFile, bool reopenFile) : BRPlayer() {
    openFile(std::move(audioFile), reopenFile);
}

// The timer holds the player weakly, so it can't keep the player alive; invalidating it drops a
// stop that is still pending.
BRPlayer::~BRPlayer() {
    if (stopEnvelopeTimer_) stopEnvelopeTimer_->invalidate();
    BRLog("* { BRPlayer }");
}

void BRPlayer::openFile(std::shared_ptr<AVAudioFile> audioFile, bool reopenFile) {
    audioFile_ = std::move(audioFile);
    if (reopenFile && audioFile_) {
        try {
            audioFile_ = AVAudioFile::forReading(audioFile_->url());
        } catch (const NSError&) {
            // Keeps the given file.
        }
    }
    // A mixer put in line once is kept for later files until `detach` drops it.
    auto format = processingFormat();
    if (!mixerNode_ && !sameFormat(format, BRSettings::audioFormat())) {
        BRLog("⚠️ Warning: This file is a different format than BRSettings. A mixer is being placed in line.");
        BRLog("processingFormat:", format, "BRSettings.audioFormat:", BRSettings::audioFormat());
        mixerNode_ = std::make_shared<AVAudioMixerNode>();
    }
    initialize(false);
}

double BRPlayer::volume() const { return playerNode_->volume(); }
void BRPlayer::setVolume(double volume) { playerNode_->setVolume(static_cast<float>(volume)); }
double BRPlayer::pan() const { return playerNode_->pan(); }
void BRPlayer::setPan(double pan) { playerNode_->setPan(static_cast<float>(pan)); }

std::shared_ptr<AVAudioFormat> BRPlayer::processingFormat() const {
    return audioFile_ ? audioFile_->processingFormat() : nullptr;
}

double BRPlayer::duration() const {
    // Without a file or a usable rate the duration is 0, which also avoids a division by zero.
    // Otherwise 66150 frames at 44100 give 1.5 s.
    if (!audioFile_ || audioFile_->fileFormat()->sampleRate() <= 0) return 0;
    return static_cast<double>(audioFile_->length()) / audioFile_->fileFormat()->sampleRate();
}

double BRPlayer::outRate() const { return playerNode_->outputFormat(0)->sampleRate(); }
double BRPlayer::sampleRate() const { return outRate(); }

bool BRPlayer::offline() const {
    auto engine = playerNode_->engine();
    return engine && engine->isInManualRenderingMode() &&
           engine->manualRenderingMode() == AVAudioEngineManualRenderingMode::offline;
}

BRAbstractPlayer::RenderingMode BRPlayer::renderingMode() const {
    return offline() ? RenderingMode::offline : RenderingMode::realtime;
}

// Normalizing and reversing work on samples in memory, so either one forces buffering whatever the
// buffering type says.
bool BRPlayer::isBuffered() const { return isNormalized_ || isReversed_ || buffering_ == BufferingType::always; }
// The node repeats such a buffer by itself, without a new play that could restart the fader. The
// fade is therefore written into the samples.
bool BRPlayer::isBufferFaded() const { return buffering_ == BufferingType::always && isLooping(); }

void BRPlayer::setPauseTime(std::optional<double> time) {
    pauseTime_ = time;
    isPaused_ = time.has_value();
}

void BRPlayer::setIsNormalized(bool normalized) {
    isNormalized_ = normalized;
    // Forced because the start and end frames are unchanged, and the comparison in `updateBuffer`
    // would find nothing to do.
    updateBuffer(true);
}

void BRPlayer::setIsReversed(bool reversed) {
    isReversed_ = reversed;
    if (isPlaying()) stop();
    if (isFaded()) fade().needsUpdate = true;
    updateBuffer(true);
}

// Resets the loop to the whole file and drops the buffer before reconnecting. With
// `restartIfPlaying` the position is carried over by a pause and a resume.
void BRPlayer::initialize(bool restartIfPlaying) {
    const bool wasPlaying = isPlaying() && restartIfPlaying;
    if (wasPlaying) pause();
    auto engine = BRManager::engine();
    for (const std::shared_ptr<AVAudioNode>& node : {std::shared_ptr<AVAudioNode>(playerNode_),
                                                     std::shared_ptr<AVAudioNode>(mixerNode_)}) {
        if (!node) continue;
        // A node already in an engine only loses its output connection; a new one has to be
        // attached before it can be connected.
        if (node->engine())
            engine->disconnectNodeOutput(node);
        else
            engine->attach(node);
    }
    if (auto own = avAudioUnit(); own && !own->engine()) engine->attach(own);
    loop().setStart(0);
    loop().setEnd(duration());
    buffer_ = nullptr;
    connectNodes();
    if (wasPlaying) resume();
}

// Returns the node that feeds the fader and sets `format` to match it: the file's format for a
// direct connection, the settings' format after the mixer, which converts between the two.
std::shared_ptr<AVAudioNode> BRPlayer::connectSource(std::shared_ptr<AVAudioFormat>& format) {
    format = processingFormat();
    if (!format) {
        BRLog("Error: the audioFile processingFormat is nil, so nothing can be connected.");
        return nullptr;
    }
    if (!mixerNode_) return playerNode_;
    BRManager::connect(playerNode_, mixerNode_, 0, 0, format);
    format = BRSettings::audioFormat();
    return mixerNode_;
}

void BRPlayer::connectNodes() {
    std::shared_ptr<AVAudioFormat> format;
    auto source = connectSource(format);
    if (!source) return;
    if (auto fader = faderNode()) BRManager::connect(source, fader->avAudioUnit(), 0, 0, format);
    bypassFader();
    // Connecting bypasses the fader; a gain the user set must survive it.
    if (auto fader = faderNode()) {
        fader->setGain(fade().maximumGain);
        // A bypassed fader would pass the sound at its original level, so a gain other than 1
        // needs the fader running.
        if (fade().maximumGain != 1) startFader();
    }
}

void BRPlayer::load(const URL& url) { load(AVAudioFile::forReading(url)); }

void BRPlayer::load(std::shared_ptr<AVAudioFile> audioFile) {
    auto current = processingFormat();
    // The first file of an empty player has nothing to match. The check comes before the
    // assignment, so a refused file leaves the current one loaded and connected.
    if (audioFile_ && current && !sameFormat(current, audioFile ? audioFile->processingFormat() : nullptr)) {
        BRLog("⚠️ Warning: This file is a different format than the previously loaded one. You should make a new "
              "BRPlayer instance and reconnect. load() is only available for files that are the same format.");
        throw NSError("Processing format doesn't match", 0);
    }
    audioFile_ = std::move(audioFile);
    initialize(false);
    // Sets the range to the whole new file, as an end of 0 stands for its duration.
    preroll(0, 0);
}

bool BRPlayer::load(const URL& url, NSError* error) {
    try {
        load(url);
        return true;
    } catch (const NSError& e) {
        if (error) *error = e;
        return false;
    }
}

bool BRPlayer::load(std::shared_ptr<AVAudioFile> audioFile, NSError* error) {
    try {
        load(std::move(audioFile));
        return true;
    } catch (const NSError& e) {
        if (error) *error = e;
        return false;
    }
}

// With a 10 s file, (3, 0) gives 3 to 10, and (5, 2) gives 0 to 2, because a start past the end
// falls back to 0. The range has to be set before the buffer is refreshed, which reads it.
void BRPlayer::preroll(double from, double to) {
    if (to == 0) to = duration();
    setStartTime(to < from ? 0 : from);
    setEndTime(to);
    if (isBuffered()) updateBuffer(false);
    // A fade already in the buffer must not be applied again by the fader, so in that case the
    // fader just holds the maximum gain.
    if (isFaded() && !isBufferFaded())
        startFader();
    else if (auto fader = faderNode())
        fader->setGain(fade().maximumGain);
}

void BRPlayer::updateBuffer(bool force) {
    if (!isBuffered() || !audioFile_) return;
    const double fileRate = audioFile_->fileFormat()->sampleRate();
    // An end of 0 (a player never prerolled) stands for the whole file, as for a segment.
    const double d = duration();
    const double end = endTime() > 0 ? endTime() : d;
    double from = startTime(), to = end;
    // The range counts in reversed time, so it is mirrored to find the part of the file to read.
    // For 2 to 5 s of a 10 s file, seconds 5 to 8 are read and then turned round, so playback
    // begins at 8 and runs down to 5.
    if (isReversed_) {
        from = d - end;
        to = d - startTime();
    }
    const auto startFrame = checkedSampleTime(from, fileRate, "buffer start");
    const auto endFrame = checkedSampleTime(to, fileRate, "buffer end");
    if (!startFrame || !endFrame) return;
    // The buffer is reused while it covers the same frames; a pending loop change also counts as a
    // change.
    bool changed = force || !buffer_ || startingFrame_ != startFrame || endingFrame_ != endFrame;
    if (loop().needsUpdate && isLooping()) changed = true;
    // A changed fade calls for a rebuild only when a fade is in effect; without one, the frame
    // range decides as usual.
    const bool needed = fade().needsUpdate ? (isFaded() || changed) : changed;
    if (!needed) {
        BRLog("No buffer update needed");
        return;
    }
    if (audioFile_->length() < 1) {
        BRLog("ERROR updateBuffer: Could not set PCM buffer -> " + audioFile_->url().lastPathComponent() +
              " length = 0.");
        return;
    }
    const std::int64_t frames = *endFrame - *startFrame;
    if (frames < 1) {
        BRLog("Error, endFrame must be after startFrame. Unable to fill buffer.");
        return;
    }
    // Buffer lengths are 32-bit, so a longer range has to be caught before the buffer is created.
    const auto count = checkedFrameCount(static_cast<double>(frames), 1, "buffer");
    if (!count) return;
    // Filled on the side: if the read fails, `buffer_` and the recorded frames still belong
    // together and the next call tries again.
    auto next = AVAudioPCMBuffer::create(audioFile_->processingFormat(), *count);
    if (!next) return;
    try {
        audioFile_->setFramePosition(*startFrame);
        audioFile_->read(*next, *count);
    } catch (const NSError& error) {
        BRLog("ERROR BRPlayer: Couldn't read data into buffer. " + error.localizedDescription());
        return;
    }
    frameCount_ = *count;
    buffer_ = next;
    if (isLooping()) loop().needsUpdate = false;
    if (isNormalized_)
        if (auto n = BRBufferHelpers::normalize(buffer_)) buffer_ = n;
    if (isReversed_)
        if (auto r = BRBufferHelpers::reverse(*buffer_)) buffer_ = r;
    // The fade comes after the reversal, so that the fade-in lies at the beginning as heard and
    // not at the beginning of the file.
    if (isFaded() && isBufferFaded()) {
        if (auto f = BRBufferHelpers::fade(buffer_, fade().inTime(), fade().outTime(),
                                           BRSettings::RampType::exponential, BRSettings::RampType::exponential))
            buffer_ = f;
        fade().needsUpdate = false;
    }
    startingFrame_ = startFrame;
    endingFrame_ = endFrame;
}

std::int64_t BRPlayer::currentFrame() const {
    if (playerNode_->engine())
        if (auto last = playerNode_->lastRenderTime())
            if (auto t = playerNode_->playerTime(*last)) return t->sampleTime();
    BRLog("Error getting currentFrame, player may have been detached", OSLogType::error);
    return 0;
}

double BRPlayer::currentTime() const {
    double segment = endTime() - startTime();
    if (segment == 0) segment = duration();
    const double pauseOffset = pauseTime_ && *pauseTime_ > startTime() ? *pauseTime_ - startTime() : 0;
    double playerSeconds = 0;
    if (auto last = playerNode_->lastRenderTime())
        if (auto t = playerNode_->playerTime(*last); t && t->sampleRate() > 0)
            playerSeconds = static_cast<double>(t->sampleTime()) / t->sampleRate();
    // Nothing to wrap around when the segment and the file are empty.
    const double played = segment > 0 ? std::fmod(playerSeconds, segment) : playerSeconds;
    return pauseOffset + startTime() + played;
}

// Playing.

void BRPlayer::play() { play(startTime(), endTime(), nullptr, std::nullopt); }

// An end of 0 here keeps the current end time, whereas in `preroll` it means the end of the file.
void BRPlayer::play(double from, double to) { play(from, to == 0 ? endTime() : to, nullptr, std::nullopt); }

void BRPlayer::play(const std::shared_ptr<AVAudioTime>& at) {
    std::shared_ptr<AVAudioTime> start = at;
    // Only a valid host time is compared with the clock; a time that holds just a sample position
    // is passed on as it is.
    if (start && start->isHostTimeValid() && start->hostTime() < BRTimeHelpers::now()->hostTime()) {
        BRLog("Scheduled time is in the past so playing now...");
        start = nullptr;
    }
    play(startTime(), endTime(), start, std::nullopt);
}

void BRPlayer::play(const std::shared_ptr<AVAudioTime>& at, std::optional<std::uint64_t> hostTime) {
    play(startTime(), endTime(), at, hostTime);
}

void BRPlayer::play(double when, std::optional<std::uint64_t> hostTime) {
    play(startTime(), endTime(), when, hostTime);
}

void BRPlayer::play(double from, double to, double when, std::optional<std::uint64_t> hostTime) {
    const std::uint64_t host = hostTime.value_or(BRTimeHelpers::now()->hostTime());
    std::shared_ptr<AVAudioTime> start;
    // Offline rendering doesn't follow the host clock, so the delay becomes a sample position: 0.5
    // s at 44100 is sample 22050. In real time the delay is added to the host time.
    if (offline()) {
        const auto sample = checkedSampleTime(when, outRate(), "play delay");
        if (!sample) return;
        start = AVAudioTime::withHostTime(host, *sample, outRate());
    } else {
        start = BRTimeHelpers::offset(*AVAudioTime::withHostTime(host), when);
    }
    play(from, to, start, host);
}

void BRPlayer::play(double from, double to, std::shared_ptr<AVAudioTime> at, std::optional<std::uint64_t> hostTime) {
    const std::uint64_t host = hostTime.value_or(BRTimeHelpers::now()->hostTime());
    if (!at) at = AVAudioTime::withHostTime(BRTimeHelpers::now()->hostTime());
    isPlaying_ = true;
    // Start and end times are set here, and scheduling below reads them, so the two calls can't be
    // swapped.
    preroll(from, to);
    schedule(at, host);
    // The fader needs a sample position, so a start given only as host time is converted to its
    // distance from `host` at the player's rate. This follows `schedule`, which gets the time as
    // it was given.
    if (!at->isSampleTimeValid()) {
        const double seconds = at->isHostTimeValid() ? BRTimeHelpers::toSeconds(*at, host) : 0;
        const auto sample = checkedSampleTime(seconds, outRate(), "play start");
        at = AVAudioTime::withHostTime(host, sample.value_or(0), outRate());
    }
    scheduleFader(at, 512);
    playerNode_->play();
    if (isFaded() && !isBufferFaded())
        if (auto fader = faderNode()) {
            const auto start = atFaderRate(*at);
            fader->startAutomation(start, BRTimeHelpers::offset(*start, to));
        }
    // Cleared last; `resume` relies on this and sets its own pause time after the play returns.
    pauseTime_ = std::nullopt;
    isPaused_ = false;
}

void BRPlayer::schedule(std::shared_ptr<AVAudioTime> at, std::optional<std::uint64_t> hostTime) {
    const double r = rate();
    // At any rate other than 1 the start is scaled into the player's own timeline. At rate 2 and
    // 44100, a host time one second ahead becomes sample 88200.
    if (r != 1 && at) {
        const std::uint64_t host = hostTime.value_or(BRTimeHelpers::now()->hostTime());
        if (at->isSampleTimeValid()) {
            // In the player's frames first: the time may count the graph's.
            const double frames = at->sampleRate() > 0 && at->sampleRate() != outRate()
                                      ? static_cast<double>(at->sampleTime()) * outRate() / at->sampleRate()
                                      : static_cast<double>(at->sampleTime());
            if (auto sample = checkedSampleTime(frames, r, "scheduled time"))
                at = AVAudioTime::withHostTime(host, *sample, outRate());
        } else if (at->isHostTimeValid()) {
            const double seconds = BRTimeHelpers::toSeconds(*at, host);
            if (auto sample = checkedSampleTime(seconds * r, outRate(), "scheduled time"))
                at = AVAudioTime::withHostTime(host, *sample, outRate());
        }
    }
    if (isBuffered())
        scheduleBuffer(at);
    else
        scheduleSegment(at);
}

AVAudioPlayerNode::CompletionHandler BRPlayer::completionBlock() {
    std::weak_ptr<BROutput> weak = weak_from_this();
    // A new number per schedule, which makes callbacks of the earlier ones recognizable as out of
    // date. The weak pointer keeps a waiting callback from holding the player alive.
    const std::uint64_t generation = ++scheduleGeneration_;
    return [weak, generation](AVAudioPlayerNodeCompletionCallbackType) {
        if (auto self = weak.lock()) std::static_pointer_cast<BRPlayer>(self)->handleCallbackComplete(generation);
    };
}

void BRPlayer::scheduleBuffer(const std::shared_ptr<AVAudioTime>& at) {
    // The local pointer is needed because `initialize` below sets `buffer_` to null when the
    // formats differ.
    auto buffer = buffer_;
    if (!buffer) return;
    if (!sameFormat(playerNode_->outputFormat(0), buffer->format())) initialize(true);
    // The node loops the buffer itself only with buffering set to always. A player buffered just
    // for reversing or normalizing loops by a new play in `handleComplete`. Both cases interrupt
    // what is still scheduled.
    const std::uint32_t options = isLooping() && buffering_ == BufferingType::always
                                      ? AVAudioPlayerNodeBufferLoops | AVAudioPlayerNodeBufferInterrupts
                                      : AVAudioPlayerNodeBufferInterrupts;
    playerNode_->scheduleBuffer(buffer, at, options, AVAudioPlayerNodeCompletionCallbackType::dataRendered,
                                completionBlock());
    playerNode_->prepare(buffer->frameLength());
}

void BRPlayer::scheduleSegment(const std::shared_ptr<AVAudioTime>& at) {
    if (!audioFile_) return;
    const double fileRate = audioFile_->fileFormat()->sampleRate();
    const auto startFrame = checkedSampleTime(startTime(), fileRate, "segment start");
    auto endFrame = checkedSampleTime(endTime(), fileRate, "segment end");
    if (!startFrame || !endFrame) return;
    // An end that was never set means the end of the file.
    if (*endFrame == 0) endFrame = audioFile_->length();
    const std::int64_t total = *endFrame - *startFrame;
    if (total < 1) {
        BRLog("Unable to schedule file. totalFrames to play is " + std::to_string(total) + ". audioFile.length is " +
              std::to_string(audioFile_->length()));
        return;
    }
    const auto count = checkedFrameCount(static_cast<double>(total), 1, "segment");
    if (!count) return;
    frameCount_ = *count;
    try {
        // The segment replaces whatever is still scheduled, as a buffer schedule does.
        playerNode_->stop();
        // `completionBlock` raises the schedule number after the stop above, so a callback caused
        // by that stop carries an older number by the time the main queue checks it.
        playerNode_->scheduleSegment(*audioFile_, *startFrame, frameCount_, at,
                                     AVAudioPlayerNodeCompletionCallbackType::dataRendered, completionBlock());
    } catch (const NSError& error) {
        BRLog("ERROR BRPlayer: Couldn't read data into buffer. " + error.localizedDescription());
        return;
    }
    playerNode_->prepare(frameCount_);
}

void BRPlayer::handleCallbackComplete(std::uint64_t generation) {
    auto self = std::static_pointer_cast<BRPlayer>(shared_from_this());
    // Moves the work to the main queue, away from whatever thread calls back. The captured shared
    // pointer keeps the player alive until the block has run.
    DispatchQueue::main().async([self, generation] {
        // A schedule cut short by a newer one must not end the newer play.
        if (generation == self->scheduleGeneration_.load()) self->checkCompletion();
    });
}

void BRPlayer::checkCompletion() {
    // The node is still repeating the buffer, so the play goes on; only the range is brought in
    // line with the loop and the pause cleared.
    if (isLooping() && buffering_ == BufferingType::always) {
        setStartTime(loop().start());
        setEndTime(loop().end());
        pauseTime_ = std::nullopt;
        isPaused_ = false;
        return;
    }
    // The node reports no player time after a stop; any other completion ends the play, also one
    // whose region ended inside the first render cycle (its last render time is still frame 0).
    auto last = playerNode_->engine() ? playerNode_->lastRenderTime() : nullptr;
    if (last && playerNode_->playerTime(*last))
        handleComplete();
    else
        currentFrame();  // logs the detached message
}

void BRPlayer::handleComplete() {
    // Stopped before anything else, since a looping player starts a new play below and that has to
    // begin from a stopped node.
    stop();
    if (auto fader = faderNode()) fader->stopAutomation();
    // A loop replays its range and calls the loop handler; the completion handler is left for a
    // play that really ends.
    if (isLooping()) {
        setStartTime(loop().start());
        setEndTime(loop().end());
        play(startTime(), endTime(), nullptr, std::nullopt);
        if (loopCompletionHandler) loopCompletionHandler();
        return;
    }
    // A resumed play keeps its pause time, so reaching the end here sends the next play back to
    // the beginning of the file.
    if (pauseTime_) {
        setStartTime(0);
        pauseTime_ = std::nullopt;
        isPaused_ = false;
    }
    if (completionHandler) completionHandler();
}

void BRPlayer::stop() {
    if (!isPlaying()) return;
    playerNode_->stop();
    if (isFaded())
        if (auto fader = faderNode()) fader->stopAutomation();
    isPlaying_ = false;
}

void BRPlayer::pause() {
    // Read before stopping, because the node reports no player time afterwards and the position
    // would be lost.
    setPauseTime(currentTime());
    stop();
}

void BRPlayer::resume() {
    const double remembered = startTime();
    double from = pauseTime_.value_or(0);
    // A pause at or past the end starts over from 0, as does a player without a file.
    if (audioFile_ ? from >= duration() : from >= 0) from = 0;
    playerNode_->stop();
    play(from, 0);
    // The play moved the start time to the resume point. Restoring it and keeping the pause time
    // lets `currentTime` add the difference; with start 1 and resume point 1.5 that is 0.5.
    setStartTime(remembered);
    pauseTime_ = from;
    isPaused_ = false;
}

void BRPlayer::fadeOutAndStop(double time) {
    if (!isPlaying()) return;
    startFader();
    // The timer runs on real time, which offline rendering doesn't follow, so an offline player
    // stops at once. Otherwise the player counts as playing until the timer fires.
    if (time > 0 && !offline()) {
        BRLog("starting stopEnvelopeTime fade of", time);
        fadeOut(time);
        if (stopEnvelopeTimer_) stopEnvelopeTimer_->invalidate();
        std::weak_ptr<BROutput> weak = weak_from_this();
        stopEnvelopeTimer_ = NSTimer::scheduledTimer(time, false, [weak](NSTimer&) {
            if (auto self = weak.lock()) std::static_pointer_cast<BRPlayer>(self)->autoFadeOutCompletion();
        });
        return;
    }
    stop();
}

void BRPlayer::autoFadeOutCompletion() {
    // Stops the node and the automation without the checks in `stop`, which leaves the automation
    // alone on a player that has no fade of its own.
    playerNode_->stop();
    if (auto fader = faderNode()) fader->stopAutomation();
    isPlaying_ = false;
}

// Timing.

void BRPlayer::setPosition(double position) {
    setStartTime(position);
    // A playing player is stopped and started again from the new position; otherwise the position
    // waits for the next play.
    if (isPlaying()) {
        stop();
        play(startTime(), endTime(), nullptr, std::nullopt);
    }
}

// Unlike `currentTime`, this neither wraps at the segment's end nor adds a pause offset. Without a
// valid player time it falls back to the start time.
double BRPlayer::position(const std::shared_ptr<AVAudioTime>& at) const {
    auto time = at ? at : BRTimeHelpers::now();
    auto t = playerNode_->playerTime(*time);
    if (!t || t->sampleRate() <= 0) return startTime();
    return startTime() + static_cast<double>(t->sampleTime()) / t->sampleRate();
}

std::shared_ptr<AVAudioTime> BRPlayer::audioTime(double position) const {
    const double r = outRate();
    // The reverse of `position`: with a start of 1 s, position 3 is 2 s into the play, or sample
    // 88200 at 44100, which the node then turns into its own time.
    const auto sample = checkedSampleTime(position - startTime(), r, "position");
    if (!sample) return nullptr;
    return playerNode_->nodeTime(*AVAudioTime::withSampleTime(*sample, r));
}

void BRPlayer::detach() {
    stop();
    BRAbstractPlayer::detach();
    audioFile_ = nullptr;
    buffer_ = nullptr;
    // The nodes are collected before `mixerNode_` is cleared. With it gone, the next `openFile`
    // decides afresh whether a mixer is needed.
    std::vector<std::shared_ptr<AVAudioNode>> nodes{playerNode_};
    if (mixerNode_) nodes.push_back(mixerNode_);
    BRManager::detach(nodes);
    mixerNode_ = nullptr;
}
