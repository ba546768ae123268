/*
 * Builds a PCM buffer from the file's region and hands it to an AVAudioPlayerNode. The region is
 * held in frames, and a changed start time, reversal or fade leads to updatePCMBuffer, which
 * reads, reverses and fades in that order. A play with times goes through schedule, start and
 * play(at) to scheduleFileBuffer; the end of the buffer comes back through handleCallbackComplete
 * on the main queue, which stops the player and then calls completionHandler. playing_ and paused_
 * decide whether a play queues a buffer, continues the old one or is refused. Instances must be
 * held by shared_ptr, as create arranges, because the callbacks use shared_from_this.
 */
#include "brindle/playback/BRAudioPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "brindle/internals/BRBufferHelpers.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRTimeHelpers.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
std::string quoted(const BRAudioFile& file) { return "\"" + file.fileNamePlusExtension() + "\""; }
std::string text(double value) { return swiftDescription(value); }
}  // namespace

std::shared_ptr<BRAudioPlayer> BRAudioPlayer::create(const BRAudioFile& file, bool looping, bool lazyBuffering,
                                                     CompletionHandler completionHandler) {
    std::shared_ptr<BRAudioPlayer> player(new BRAudioPlayer());
    try {
        // Opened again from the URL, so moving the read position here does not disturb the
        // caller's file object.
        player->internalAudioFile_ = BRAudioFile::forReading(file.url());
    } catch (const NSError& error) {
        BRLog("BRAudioPlayer Error: cannot open file " + file.fileNamePlusExtension() + " for reading");
        BRLog("Error: " + error.description());
        throw;
    }
    const AVAudioFramePosition length = player->internalAudioFile_->length();
    // Frame positions in this class are 32-bit; a longer length would lose its high bits in the
    // cast below. At 48 kHz the limit is about 24.8 hours.
    if (length >= AVAudioFramePosition{1} << 32) {
        BRLog("BRAudioPlayer Error: " + file.fileNamePlusExtension() + " has too many frames to play");
        throw NSError(NSOSStatusErrorDomain, kAudioFileInvalidFileError);
    }
    player->completionHandler = std::move(completionHandler);
    player->setLooping(looping);
    auto engine = BRManager::engine();
    // AVAudioEngine connects only nodes that are attached to it, so both go in before
    // connectPlayer.
    engine->attach(player->internalPlayer_);
    engine->attach(player->internalMixer_);
    player->connectPlayer();
    player->setAvAudioNode(player->internalMixer_);
    player->internalPlayer_->setVolume(1.0f);
    player->buffer_ = nullptr;
    player->totalFrameCount_ = static_cast<AVAudioFrameCount>(length);
    player->startingFrame_ = 0;
    player->endingFrame_ = player->totalFrameCount_;
    // With lazy buffering the file is first read by a setter or by audioFileBuffer, and a read
    // error is then logged instead of thrown from here.
    if (!lazyBuffering) player->rebuild();
    return player;
}

std::shared_ptr<BRAudioPlayer> BRAudioPlayer::create(const BRAudioFile& file, bool looping, bool lazyBuffering,
                                                     CompletionHandler completionHandler, NSError* error) {
    try {
        return create(file, looping, lazyBuffering, std::move(completionHandler));
    } catch (const NSError& e) {
        if (error) *error = e;
        return nullptr;
    }
}

BRAudioPlayer::~BRAudioPlayer() = default;

// The connection takes the file's own rate and channel count. reloadFile calls this again because
// the reopened file may have a different format.
void BRAudioPlayer::connectPlayer() {
    BRManager::engine()->connect(internalPlayer_, internalMixer_,
                                 AVAudioFormat::standard(internalAudioFile_->sampleRate(), internalAudioFile_->channelCount()));
}

double BRAudioPlayer::duration() const { return totalFrameCount_ / internalAudioFile_->sampleRate(); }

std::shared_ptr<AVAudioPCMBuffer> BRAudioPlayer::audioFileBuffer() {
    if (!buffer_) updatePCMBuffer();
    return buffer_;
}

std::optional<AVAudioFrameCount> BRAudioPlayer::frameOf(double time, const char* what) const {
    const double frame = time * internalAudioFile_->sampleRate();
    // Written as a negated comparison so that NaN is refused too. Infinity fails the upper bound.
    // At 44100 Hz, 1.5 seconds passes as frame 66150.
    if (!(time >= 0) || frame >= 4294967296.0) {
        BRLog(std::string("ERROR: BRAudioPlayer cannot set ") + what + " to " + text(time) + " seconds");
        return std::nullopt;
    }
    return saturatingUInt32(frame);
}

// Computed back from a whole frame, so the result can differ from the time that was set by a
// fraction of a frame.
double BRAudioPlayer::startTime() const { return startingFrame_ / internalAudioFile_->sampleRate(); }
double BRAudioPlayer::endTime() const { return endingFrame_ / internalAudioFile_->sampleRate(); }

void BRAudioPlayer::setStartTime(double t) {
    // A start equal to the end is accepted and gives an empty region, which the play with times
    // then refuses. NaN passes this comparison and is caught by frameOf.
    if (endingFrame_ != 0 && t > endTime()) {
        BRLog("ERROR: BRAudioPlayer cannot set a startTime bigger than the endTime: " + text(endTime()) + " seconds");
        return;
    }
    auto frame = frameOf(t, "startTime");
    if (!frame) return;
    startingFrame_ = *frame;
    BRLog("BRAudioPlayer.startTime = " + text(t) + ", startingFrame: " + std::to_string(startingFrame_));
    internalStartTime_ = t;
    updatePCMBuffer();
}

void BRAudioPlayer::setEndTime(double t) {
    // Playing the same region again returns here, so the buffer is rebuilt once, by setStartTime,
    // and not twice.
    if (t == internalEndTime_) return;
    if (t == 0) {
        // The whole file again; remembered, so the earlier end can be set once more.
        endingFrame_ = totalFrameCount_;
        internalEndTime_ = 0;
        return;
    }
    if (t < startTime() || t > duration()) {
        BRLog("ERROR: BRAudioPlayer cannot set an endTime more than file's duration: " + text(duration()) + " seconds or " +
              "less than startTime: " + text(startTime()) + " seconds");
        return;
    }
    auto frame = frameOf(t, "endTime");
    if (!frame) return;
    endingFrame_ = *frame;
    BRLog("BRAudioPlayer.endTime = " + text(t) + ", endingFrame: " + std::to_string(endingFrame_));
    internalEndTime_ = t;
    updatePCMBuffer();
}

void BRAudioPlayer::setReversed(bool reversed) {
    reversed_ = reversed;
    updatePCMBuffer();
}

void BRAudioPlayer::setFadeInTime(double time) {
    fadeInTime_ = time;
    updatePCMBuffer();
}

void BRAudioPlayer::setFadeOutTime(double time) {
    fadeOutTime_ = time;
    updatePCMBuffer();
}

void BRAudioPlayer::setVolume(double volume) {
    volume_ = volume <= 0 ? 0 : volume;
    internalPlayer_->setVolume(static_cast<float>(volume_));
}

void BRAudioPlayer::setPan(double pan) {
    pan_ = std::clamp(pan, -1.0, 1.0);
    internalPlayer_->setPan(static_cast<float>(pan_));
}

void BRAudioPlayer::setScheduledTime(double time) {
    scheduledTime_ = time;
    // Counted from the host clock at this call, not at the later play. start() and play(at) use
    // the result, while the plays that go through schedule replace it.
    scheduledAVTime_ = BRTimeHelpers::secondsToAudioTime(mach_absolute_time(), time);
}

std::shared_ptr<AVAudioTime> BRAudioPlayer::secondsToAVAudioTime(std::uint64_t hostTime, double time) {
    return BRTimeHelpers::secondsToAudioTime(hostTime, time);
}

void BRAudioPlayer::updatePCMBuffer() {
    BRAudioFile& file = *internalAudioFile_;
    if (file.length() < 1) {
        BRLog("BRAudioPlayer Warning:  " + quoted(file) + " is an empty file");
        return;
    }
    AVAudioFrameCount start = startingFrame_, end = endingFrame_;
    if (reversed_) {
        // Mirrored in the file, because the buffer is reversed afterwards.
        const double rate = file.sampleRate();
        // The region is measured along the reversed sound. In a 10 second file, a region of 1 to 3
        // seconds reads 7 to 9 from the file and is heard from 9 back to 7.
        start = saturatingUInt32((duration() - (endTime() > 0 ? endTime() : 0)) * rate);
        end = saturatingUInt32((duration() - startTime()) * rate);
    }
    file.setFramePosition(start);
    // The counts are unsigned: start 500 and end 400 would otherwise wrap to 4294967196 frames.
    framesToPlayCount_ = end > start ? end - start : 0;
    buffer_ = AVAudioPCMBuffer::create(file.processingFormat(), std::max<AVAudioFrameCount>(totalFrameCount_, 1));
    if (!buffer_) return;
    // rebuild throws whatever is left here, so an earlier failure is cleared before the new read.
    readError_.reset();
    try {
        file.read(*buffer_, framesToPlayCount_);
    } catch (const NSError& error) {
        // An unfilled buffer would play silence for ever: none, so plays are refused.
        BRLog("ERROR BRaudioPlayer: Could not read data into buffer.");
        buffer_ = nullptr;
        readError_ = error;
        return;
    }
    BRLog("read " + std::to_string(buffer_->frameLength()) + " frames into buffer");
    // Reversal comes before the fades, so the fade-in shapes the first frames heard and not the
    // first frames in the file.
    if (reversed_) reverseBuffer();
    if (fadeInTime_ > 0 || fadeOutTime_ > 0) fadeBuffer(fadeInTime_, fadeOutTime_);
}

// The setters share updatePCMBuffer and must not throw, so the failure travels through readError_
// and is thrown only here.
void BRAudioPlayer::rebuild() {
    updatePCMBuffer();
    if (readError_) throw *readError_;
}

// Works on whatever the buffer holds without looking at reversed_, so a second direct call turns
// the frames round again.
void BRAudioPlayer::reverseBuffer() {
    if (!buffer_) {
        BRLog("Unable to create buffer in reverseBuffer");
        return;
    }
    const AVAudioFrameCount length = buffer_->frameLength();
    auto reversed = AVAudioPCMBuffer::create(internalAudioFile_->processingFormat(), buffer_->frameCapacity());
    if (!reversed) return;
    const std::uint32_t channels = buffer_->format()->channelCount();
    for (std::uint32_t c = 0; c < channels; ++c) {
        const float* from = buffer_->floatChannelData() ? buffer_->floatChannelData()[c] : nullptr;
        float* to = reversed->floatChannelData()[c];
        // With 4 frames, output 0 takes input 3 and output 3 takes input 0. A separate target
        // buffer keeps input frames from being overwritten before they are read.
        for (AVAudioFrameCount i = 0; i < length; ++i) to[i] = from ? from[length - 1 - i] : 0.0f;
    }
    // Capacity does not say how many frames are valid; the length is carried over so that just the
    // filled part is played.
    reversed->setFrameLength(length);
    buffer_ = std::move(reversed);
}

// Multiplies the present samples, so repeated direct calls compound. updatePCMBuffer avoids this
// by reading the file afresh before each fade.
void BRAudioPlayer::fadeBuffer(double inTime, double outTime) {
    if (!buffer_) {
        BRLog("audioFileBuffer is nil");
        return;
    }
    if (inTime == 0 && outTime == 0) {
        BRLog("no fades specified.");
        return;
    }
    auto faded = AVAudioPCMBuffer::create(internalAudioFile_->processingFormat(), buffer_->frameCapacity());
    if (!faded || !buffer_->floatChannelData()) return;
    const AVAudioFrameCount length = buffer_->frameLength();
    BRLog("fadeBuffer() inTime: " + text(inTime) + " outTime: " + text(outTime));
    const double r = internalAudioFile_->processingFormat()->sampleRate();
    // One step per frame: from 0.01 up to 1 over the fade-in, down by 25 over the fade-out.
    const double inFactor = std::pow(100.0, 1.0 / (r * inTime));
    // A time of 0 makes the divisor zero and the factor infinite or 0. The tests for a time above
    // 0 in the loop keep such a factor from being used.
    const double outFactor = std::pow(25.0, -1.0 / (r * outTime));
    const auto inSamples = saturatingInt64(r * inTime);
    // Signed, because a fade-out longer than the buffer starts before frame 0. With 22050 frames
    // at 44100 Hz and a 1 second fade-out, this is -22050: without a fade-in every frame fades,
    // and the last gain is 0.2, since only half the steps fit.
    const auto outStart = saturatingInt64(double(length) - r * outTime);
    double gain = inTime > 0 ? 0.01 : 1.0;
    const std::uint32_t channels = buffer_->format()->channelCount();
    for (AVAudioFrameCount i = 0; i < length; ++i) {
        const bool fadingIn = inTime > 0 && i < inSamples;
        const bool fadingOut = outTime > 0 && std::int64_t{i} > outStart;
        // Where the fades overlap, the fade-in wins and the fade-out takes over from the gain
        // reached. The gain carries from frame to frame, so frames must be visited in order. The
        // cap at 1 absorbs rounding.
        if (fadingIn)
            gain = std::min(gain * inFactor, 1.0);
        else if (fadingOut)
            gain = std::min(gain * outFactor, 1.0);
        else
            gain = 1.0;
        const auto g = static_cast<float>(gain);
        for (std::uint32_t c = 0; c < channels; ++c) faded->floatChannelData()[c][i] = buffer_->floatChannelData()[c][i] * g;
    }
    faded->setFrameLength(length);
    buffer_ = std::move(faded);
}

// Searches the built buffer, so region, reversal and fades all affect the answer. A result of 0
// can also mean that there is no buffer or no peak.
double BRAudioPlayer::getPeakTime() {
    auto buffer = audioFileBuffer();
    if (!buffer) return 0;
    auto peak = BRBufferHelpers::peak(*buffer);
    return peak ? peak->time : 0;
}

void BRAudioPlayer::reloadFile() {
    const bool wasPlaying = playing_;
    if (wasPlaying) stop();
    std::shared_ptr<BRAudioFile> file;
    try {
        // Opening and the length check work on a local, so a refusal there keeps the present file,
        // region and buffer. A player that was playing stays stopped.
        file = BRAudioFile::forReading(internalAudioFile_->url());
    } catch (const NSError& error) {
        BRLog("BRAudioPlayer Error: Couldn't reLoadFile");
        BRLog("Error: " + error.description());
        throw;
    }
    if (file->length() >= AVAudioFramePosition{1} << 32) throw NSError(NSOSStatusErrorDomain, kAudioFileInvalidFileError);
    internalAudioFile_ = file;
    internalPlayer_->reset();
    connectPlayer();
    buffer_ = nullptr;
    totalFrameCount_ = static_cast<AVAudioFrameCount>(file->length());
    // The old region's frames need not exist in the reopened file, so the region becomes the whole
    // file before the buffer is built.
    startingFrame_ = 0;
    endingFrame_ = totalFrameCount_;
    rebuild();
    if (wasPlaying) start();
}

bool BRAudioPlayer::reloadFile(NSError* error) {
    try {
        reloadFile();
        return true;
    } catch (const NSError& e) {
        if (error) *error = e;
        return false;
    }
}

void BRAudioPlayer::replace(const std::shared_ptr<BRAudioFile>& file) {
    // A file that cannot be read leaves the player with the old one, its region and buffer.
    auto old = internalAudioFile_;
    // Put in place first because reloadFile takes the URL from this member. The player ends up
    // with a newly opened file, not the object passed in.
    internalAudioFile_ = file;
    try {
        reloadFile();
    } catch (const NSError& error) {
        internalAudioFile_ = old;
        BRLog("BRAudioPlayer Error: Couldn't reload replaced File: " + quoted(*file));
        BRLog("Error: " + error.description());
        throw;
    }
    BRLog("BRAudioPlayer -> File with " + quoted(*internalAudioFile_) + " Reloaded");
}

bool BRAudioPlayer::replace(const std::shared_ptr<BRAudioFile>& file, NSError* error) {
    try {
        replace(file);
        return true;
    } catch (const NSError& e) {
        if (error) *error = e;
        return false;
    }
}

// Playback.

void BRAudioPlayer::scheduleFileBuffer(const std::shared_ptr<AVAudioTime>& at, std::uint32_t options) {
    // A stop still waiting from stopAtNextLoopEnd would otherwise cut off the buffer queued here.
    scheduledStopAction_.reset();
    auto buffer = audioFileBuffer();
    if (!buffer) return;
    scheduledStopAction_.reset();
    // Each queued buffer gets its own number. If a play numbered 7 is stopped and another starts
    // as 8, the late completion of 7 no longer matches and is ignored.
    const std::uint64_t generation = ++scheduleGeneration_;
    AVAudioPlayerNode::PlainCompletionHandler callback;
    // A looping buffer gets no callback. For a single pass the callback holds a weak pointer, so a
    // queued buffer does not keep the player alive.
    if (!looping_) {
        std::weak_ptr<BRAudioPlayer> weak = std::static_pointer_cast<BRAudioPlayer>(shared_from_this());
        callback = [weak, generation] {
            if (auto self = weak.lock()) self->handleCallbackComplete(generation);
        };
    }
    internalPlayer_->scheduleBuffer(buffer, at, options, std::move(callback));
    if (at) internalPlayer_->prepare(framesToPlayCount_);
}

void BRAudioPlayer::handleCallbackComplete(std::uint64_t generation) {
    auto self = std::static_pointer_cast<BRAudioPlayer>(shared_from_this());
    DispatchQueue::main().async([self, generation] {
        if (!self->isStarted()) return;  // stopped before this ran: no completion
        // The end of a buffer cut short by a stop and a new play must not end the new play.
        if (generation != self->scheduleGeneration_) return;
        // Stopping comes first so that the handler may start a new play; in the other order, this
        // stop would end it.
        self->stop();
        if (self->completionHandler) self->completionHandler();
    });
}

void BRAudioPlayer::play(const std::shared_ptr<AVAudioTime>& at) {
    if (playing_) {
        BRLog("BRAudioPlayer Warning: already playing");
        return;
    }
    if (!audioFileBuffer()) {
        BRLog("BRAudioPlayer Warning: cannot play an empty buffer");
        return;
    }
    // After a pause the buffer is still queued in the node, so playing continues it. Otherwise the
    // new buffer interrupts whatever the node holds.
    if (!paused_)
        scheduleFileBuffer(scheduledAVTime_, looping_ ? AVAudioPlayerNodeBufferLoops | AVAudioPlayerNodeBufferInterrupts
                                                      : AVAudioPlayerNodeBufferInterrupts);
    if (at)
        internalPlayer_->play(at);
    else
        internalPlayer_->play();
    playing_ = true;
    paused_ = false;
}

void BRAudioPlayer::stop() {
    scheduledStopAction_.reset();
    if (!playing_) return;
    // Read while playing_ is still true, because currentTime asks the node only then and the
    // node's count does not survive its stop.
    lastCurrentTime_ = currentTime();
    playing_ = false;
    paused_ = false;
    // Stopping the node also fires the completion of the buffer it cuts off, which
    // handleCallbackComplete has to filter out.
    internalPlayer_->stop();
}

void BRAudioPlayer::pause() {
    if (!playing_) {
        BRLog("BRAudioPlayer Warning: Cannot pause when not playing");
        return;
    }
    lastCurrentTime_ = currentTime();
    playing_ = false;
    paused_ = true;
    internalPlayer_->pause();
}

void BRAudioPlayer::resume() {
    // play() goes through schedule, whose stop does nothing while playing_ is false. paused_
    // therefore survives until play(at), which continues the queued buffer.
    if (paused_) play();
}

void BRAudioPlayer::play() { play(startTime(), endTime(), std::shared_ptr<AVAudioTime>()); }
// Runs to the end of the file, not of the region, and passes that end to setEndTime, so it is not
// limited to this play.
void BRAudioPlayer::playFrom(double from) { play(from, duration(), std::shared_ptr<AVAudioTime>()); }
void BRAudioPlayer::play(double from, double to) { play(from, to, std::shared_ptr<AVAudioTime>()); }

void BRAudioPlayer::play(double from, double to, double when) {
    play(from, to, BRTimeHelpers::secondsToAudioTime(mach_absolute_time(), when));
}

void BRAudioPlayer::play(double from, double to, const std::shared_ptr<AVAudioTime>& avTime) {
    schedule(from, to, avTime);
    // Compared in frames after schedule has run: two times less than a frame apart can fall on the
    // same frame and leave nothing to play.
    if (startingFrame_ < endingFrame_)
        start();
    else
        BRLog("ERROR BRaudioPlayer: cannot play, " + internalAudioFile_->fileNamePlusExtension() + " " +
              "is empty or segment is too short");
}

void BRAudioPlayer::schedule(double from, double to, const std::shared_ptr<AVAudioTime>& avTime) {
    stop();
    // The end is set first because setStartTime refuses a start past the current end: moving from
    // 0–2 to 3–5 seconds would otherwise lose the 3. A value of 0 or less leaves the end alone.
    if (to > 0) setEndTime(to);
    setStartTime(from);
    scheduledAVTime_ = avTime;
}

void BRAudioPlayer::setLooping(bool looping) {
    if (looping == looping_) return;
    looping_ = looping;
    if (!playing_) return;
    // The looping buffer takes over at the end of the pass under way. Queueing it raises
    // scheduleGeneration_, so the end of that pass no longer counts as the end of the play.
    if (looping)
        scheduleFileBuffer(nullptr, AVAudioPlayerNodeBufferLoops | AVAudioPlayerNodeBufferInterruptsAtLoop);
    else
        stopAtNextLoopEnd();
}

void BRAudioPlayer::stopAtNextLoopEnd() {
    if (!playing_) return;
    // What is left of the pass under way, wherever the region starts and however many passes ran.
    const double pass = endTime() - startTime();
    // For a region of 2 to 5 seconds with 7.5 seconds played, the pass is 3, the remainder 1.5 and
    // the wait 1.5 seconds. An empty region skips the remainder by zero and waits 0.
    const double wait = pass > 0 ? pass - std::fmod(currentTime(), pass) : 0;
    // The player owns the action, so a strong pointer inside it would make the two keep each other
    // alive.
    std::weak_ptr<BRAudioPlayer> weak = std::static_pointer_cast<BRAudioPlayer>(shared_from_this());
    scheduledStopAction_ = std::make_unique<BRScheduledAction>(wait, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->stop();
        if (self->completionHandler) self->completionHandler();
    });
}

double BRAudioPlayer::currentTime() const {
    if (playing_) {
        // The node may have no render time yet, for instance just after starting; the stored time
        // is returned until it has one. The count runs on across loop passes without wrapping.
        if (auto last = internalPlayer_->lastRenderTime())
            if (auto player = internalPlayer_->playerTime(*last)) return player->sampleTime() / player->sampleRate();
    }
    return lastCurrentTime_;
}

double BRAudioPlayer::playhead() const {
    const double s = startTime(), e = endTime();
    // An empty region has no position, and the remainders below would divide by zero.
    if (!(s < e)) return 0;
    const double c = currentTime();
    // A region of 2 to 5 seconds with 7.5 seconds played gives 2 + 1.5 = 3.5.
    if (looping_) return s + std::fmod(c, e - s);
    return c <= e ? s + c : std::fmod(s + c, e - s);
}

void BRAudioPlayer::detach() {
    // create attached two nodes, so both are removed. Each is checked for an engine first, so a
    // node that is already detached is skipped.
    if (auto node = avAudioNode(); node && node->engine()) BRManager::detach({node});
    if (internalPlayer_->engine()) BRManager::detach({internalPlayer_});
}
