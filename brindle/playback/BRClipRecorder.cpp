/*
 * Turns a stream of tapped buffers into one file per requested clip. Requests wait in a shared
 * list; the tap compares each buffer's span on the timeline with every waiting clip, cuts out the
 * part that belongs to it and appends that to the clip's file. Finishing has two steps: under the
 * lock a clip is taken off the list and its outcome packed into a Delivery, and after the lock is
 * released the completion runs and the temporary file is deleted. Code that holds the lock must
 * use the timing object directly, because the public timing methods take the same non-recursive
 * mutex.
 */
#include "brindle/playback/BRClipRecorder.hpp"

#include <cmath>
#include <filesystem>
#include <utility>

#include "brindle/internals/BRBufferHelpers.hpp"
#include "brindle/internals/BRLog.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
const char* describe(ClipRecordingError error) {
    switch (error) {
        case ClipRecordingError::timingError: return "Timing Error";
        case ClipRecordingError::invalidParameters: return "Invalid Parameters";
        case ClipRecordingError::clipIsEmpty: return "Clip is empty";
        case ClipRecordingError::formatError: return "Invalid format";
    }
    // Reached when the value was cast from a number outside the enumerators.
    return "";
}
}  // namespace

NSError makeClipRecordingError(ClipRecordingError error) {
    return NSError(ClipRecordingErrorDomain, static_cast<int>(error),
                   {{NSLocalizedDescriptionKey, std::string(describe(error))}});
}

// The reverse of makeClipRecordingError. Errors of another domain, such as a failed write, give
// none. The bound of 3 is the last enumerator's value and has to follow the enum if it grows.
std::optional<ClipRecordingError> clipRecordingError(const NSError& error) {
    if (error.domain() != ClipRecordingErrorDomain || error.code() < 0 || error.code() > 3) return std::nullopt;
    return static_cast<ClipRecordingError>(error.code());
}

// Both node pointers start out equal; setNode replaces node_ alone, while tappedNode_ remembers
// where the tap has to be removed.
BRClipRecorder::BRClipRecorder(std::shared_ptr<BROutput> node)
    : node_(node), tappedNode_(node), timing_(std::make_shared<BRNodeTiming>(node)) {}

// Separate from the constructor because shared_from_this needs a shared_ptr that already owns the
// object.
void BRClipRecorder::installTap() {
    auto output = tappedNode_->outputNode();
    // Held weakly: a strong reference in the tap would keep the recorder alive, and the destructor
    // that removes the tap would not run. A buffer arriving after the last owner has gone is
    // dropped.
    std::weak_ptr<BRClipRecorder> weak = shared_from_this();
    output->installTap(0, 256, output->outputFormat(0),
                       [weak](const std::shared_ptr<AVAudioPCMBuffer>& buffer, const std::shared_ptr<AVAudioTime>& when) {
                           if (auto self = weak.lock()) self->audioTap(buffer, when);
                       });
}

BRClipRecorder::~BRClipRecorder() {
    // The tap is on the node given at creation, whatever node was assigned since.
    if (auto output = tappedNode_->outputNode()) output->removeTap(0);
    // Pending completions are owed an answer even when the recorder goes away.
    finishAll(nullptr);
}

void BRClipRecorder::recordClip(double time, double duration, Tap tap, Completion completion) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The comparisons are negated so that NaN is refused too. At position 3 a clip from 1 lasting
    // 2 is already over and refused; at 2.5 it is accepted and will hold what is left of it.
    if (!(time >= 0) || !(duration > 0) || timing_->position(nullptr) >= time + duration)
        throw makeClipRecordingError(ClipRecordingError::invalidParameters);
    auto clip = std::make_shared<Recording>();
    clip->startTime = time;
    clip->endTime = time + duration;
    clip->completion = std::move(completion);
    clip->tap = std::move(tap);
    clips_.push_back(std::move(clip));
}

bool BRClipRecorder::isRecording() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !clips_.empty();
}

// This and the other timing calls go through the lock because the tap thread reads the same
// timeline.
bool BRClipRecorder::isStarted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timing_->isStarted();
}

void BRClipRecorder::setPosition(double position) {
    std::lock_guard<std::mutex> lock(mutex_);
    timing_->setPosition(position);
    // The mark belongs to the old timeline. If it stayed at 1.2 after a move back to 0,
    // stopRecording(1.0) would finish clips whose buffers are still to come.
    tapReached_.reset();
}

double BRClipRecorder::position(const std::shared_ptr<AVAudioTime>& at) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timing_->position(at);
}

std::shared_ptr<AVAudioTime> BRClipRecorder::audioTime(double position) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timing_->audioTime(position);
}

void BRClipRecorder::start(const std::shared_ptr<AVAudioTime>& at) {
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (timing_->isStarted()) return;
        const double now = timing_->position(nullptr);
        // Walks a copy of the list, since finalize erases from the original.
        for (const auto& clip : Recordings(clips_))
            if (clip->endTime <= now) deliveries.push_back(finalize(clip, makeClipRecordingError(ClipRecordingError::timingError)));
        tapReached_.reset();
        timing_->start(at);
    }
    // Completions run unlocked, so they may call back into the recorder, for instance to queue
    // another clip.
    for (auto& d : deliveries) deliver(d);
}

void BRClipRecorder::stop(const std::function<void()>& closure) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // When the timeline is not running, pending clips stay queued and the closure is not
        // called.
        if (!timing_->isStarted()) return;
        timing_->stop();
    }
    finishAll(closure);
}

// Shared by stop and the destructor. The whole list is taken in one locked pass before the first
// completion runs, so a clip queued by a completion is left for a later stop. With nothing pending
// the closure does not run.
void BRClipRecorder::finishAll(const std::function<void()>& closure) {
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& clip : Recordings(clips_)) deliveries.push_back(finalize(clip, std::nullopt));
    }
    for (auto& d : deliveries) {
        deliver(d);
        if (closure) closure();
    }
}

void BRClipRecorder::stopRecording(std::optional<double> endTime, std::function<void()> closure) {
    std::vector<Delivery> deliveries;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const double end = endTime ? *endTime : timing_->position(nullptr);
        if (closure && clips_.empty()) {
            // Unlocked first, so the closure may use the recorder.
            lock.unlock();
            closure();
            return;
        }
        if (closure) {
            // A dispatch group: one entry per clip, the closure on the main queue once all are left.
            auto remaining = std::make_shared<std::atomic<std::size_t>>(clips_.size());
            auto done = std::make_shared<std::function<void()>>(std::move(closure));
            for (const auto& clip : clips_) {
                auto left = std::make_shared<std::atomic<bool>>(false);
                // Wraps the completion the clip already had, which still runs first. A second
                // stopRecording wraps this wrapper, and each call keeps its own count.
                clip->completion = [previous = std::move(clip->completion), remaining, done,
                                    left](const ClipRecordingResult& result) {
                    if (previous) previous(result);
                    if (left->exchange(true)) return;
                    // fetch_sub returns the value before the subtraction: with three clips it
                    // gives 3, 2 and 1, and the one that sees 1 queues the closure.
                    if (remaining->fetch_sub(1) == 1) DispatchQueue::main().async([done] { (*done)(); });
                };
            }
        }
        for (const auto& clip : Recordings(clips_)) {
            // Replaces the requested end, so it can lengthen a clip as well as shorten it. An end
            // beyond the tap's mark leaves the clip on the list for audioTap to finish.
            clip->endTime = end;
            // No later buffer covers an end the tap has already passed.
            if (tapReached_ && end <= *tapReached_) deliveries.push_back(finalize(clip, std::nullopt));
        }
    }
    for (auto& d : deliveries) deliver(d);
}

// Runs for each tapped buffer. Files are written while the lock is held, which keeps a clip from
// being finalized by another thread halfway through a write; only the deliveries wait until after
// it.
void BRClipRecorder::audioTap(const std::shared_ptr<AVAudioPCMBuffer>& buffer,
                              const std::shared_ptr<AVAudioTime>& time) {
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!timing_->isStarted()) return;
        const double timeIn = timing_->position(time);
        const AVAudioFrameCount frames = buffer->frameLength();
        const double rate = buffer->format()->sampleRate();
        // A buffer of 256 frames at 44.1 kHz that begins at 0.995 ends at about 1.0008.
        const double timeOut = timeIn + frames / rate;
        tapReached_ = timeOut;
        for (const auto& clip : Recordings(clips_)) {
            // Both spans are half-open: a clip that starts exactly at timeOut waits for the next
            // buffer.
            if (clip->finished || !(clip->startTime < timeOut && timeIn < clip->endTime)) continue;
            std::shared_ptr<AVAudioPCMBuffer> piece = buffer;
            std::shared_ptr<AVAudioTime> pieceTime = time;
            AVAudioFrameCount startFrame = 0;
            if (!clip->audioTimeStart) {
                BRLog("clip.startTime", clip->startTime, "timeIn", timeIn);
                // Earlier frames are gone, so the clip is moved to begin with this buffer: one
                // asked for at 0.5 and first covered at 0.995 reports 0.995.
                if (timeIn >= clip->startTime) clip->startTime = timeIn;
                BRLog("= ip.startTime", clip->startTime);
                auto start = timing_->audioTime(clip->startTime);
                if (!start) {
                    deliveries.push_back(finalize(clip, makeClipRecordingError(ClipRecordingError::timingError)));
                    continue;
                }
                // Also marks the clip as begun: later buffers skip this block and are used from
                // their frame 0.
                clip->audioTimeStart = start;
                // For a clip at 1.0 in a buffer from 0.995, 0.005 x 44100 = 220.5 is cut to frame
                // 220, which leaves 36 of 256 frames.
                startFrame = saturatingUInt32(std::trunc((clip->startTime - timeIn) * rate));
                if (auto rest = BRBufferHelpers::copyFrom(*buffer, startFrame)) piece = rest;
                pieceTime = start;
            }
            // A buffer that ends exactly at the clip's end finishes it too, or nothing would.
            const bool ends = clip->endTime <= timeOut;
            if (ends) {
                // Counted from the buffer's start, like startFrame. An end at 1.002 in the next
                // buffer, from about 1.0008, gives 52.7 and so 52 frames; with the 36 before, the
                // clip holds 88.
                const auto endFrame = saturatingUInt32(std::trunc((clip->endTime - timeIn) * rate));
                if (endFrame <= startFrame) {
                    // The end falls before this buffer's first frame (by rounding): nothing of it is the clip's.
                    deliveries.push_back(finalize(clip, std::nullopt));
                    continue;
                }
                {
                    auto cut = AVAudioPCMBuffer::create(buffer->format(), endFrame - startFrame);
                    // Copies from the whole buffer, not from piece, because both frame numbers
                    // count from the buffer's start. The min keeps a rounded end inside the
                    // buffer.
                    if (cut && BRBufferHelpers::copy(*cut, *buffer, startFrame, std::min(frames, endFrame) - startFrame) > 0)
                        piece = cut;
                }
            }
            // A failure ends this clip alone; the loop goes on with the others.
            try {
                writeBuffer(*clip, *piece, pieceTime);
            } catch (const NSError& error) {
                deliveries.push_back(finalize(clip, error, true));
                continue;
            }
            if (ends) deliveries.push_back(finalize(clip, std::nullopt));
        }
    }
    for (auto& d : deliveries) deliver(d);
}

// The file is made with the first piece, whose format sets its rate and channels, so a clip that
// no buffer reaches leaves nothing on disk.
void BRClipRecorder::writeBuffer(Recording& clip, const AVAudioPCMBuffer& piece,
                                 const std::shared_ptr<AVAudioTime>& time) {
    if (!clip.audioFile) {
        const auto format = piece.format();
        if (!format || format->sampleRate() <= 0 || format->channelCount() == 0)
            throw makeClipRecordingError(ClipRecordingError::formatError);
        // A new UUID for each file keeps clips recorded at the same time apart.
        const URL url = URL::fileURLWithPath(NSTemporaryDirectory() + UUID().uuidString() + ".caf");
        AVAudioSettings settings{{AVFormatIDKey, std::int64_t{kAudioFormatLinearPCM}},
                                 {AVSampleRateKey, format->sampleRate()},
                                 {AVNumberOfChannelsKey, std::int64_t{format->channelCount()}},
                                 {AVLinearPCMBitDepthKey, std::int64_t{16}},
                                 {AVLinearPCMIsFloatKey, false},
                                 {AVLinearPCMIsNonInterleaved, false}};
        // The file stores 16-bit integers, but its processing format is taken from the piece so
        // that pieces can be written as they come.
        clip.audioFile = BRAudioFile::forWriting(url, settings, format->commonFormat(), format->isInterleaved());
    }
    // The tap sees the piece before it is written, on the tap thread and with mutex_ held: it must
    // not call recorder methods that lock, and it should return quickly.
    if (clip.tap) clip.tap(piece, time);
    writeToFile(*clip.audioFile, piece);
}

void BRClipRecorder::writeToFile(BRAudioFile& file, const AVAudioPCMBuffer& piece) { file.write(piece); }

BRClipRecorder::Delivery BRClipRecorder::finalize(const std::shared_ptr<Recording>& clip, std::optional<NSError> error,
                                                  bool writeFailed) {
    Delivery d;
    // An empty Delivery has no completion and no path, so delivering it does nothing.
    if (clip->finished) return d;
    clip->finished = true;
    std::erase(clips_, clip);
    d.completion = std::exchange(clip->completion, nullptr);
    auto file = std::exchange(clip->audioFile, nullptr);
    // Without any frames the result is the given error, or clipIsEmpty when there is none.
    if (!file || file->length() == 0) {
        if (file && writeFailed) d.deletePath = file->url().path();
        d.result.error = error ? *error : makeClipRecordingError(ClipRecordingError::clipIsEmpty);
        return d;
    }
    const URL url = file->url();
    d.deletePath = url.path();
    // Once frames are written, a passed error gives way to the clip unless the write itself
    // failed.
    if (clip->audioTimeStart && !writeFailed) {
        const double duration = file->duration();
        file.reset();  // closes it
        d.result.clip = ClipRecording{url, clip->startTime, duration};
    } else {
        file.reset();
        d.result.error = error ? *error : makeClipRecordingError(ClipRecordingError::timingError);
    }
    return d;
}

// The completion comes first and the deletion after, so the file exists only while the completion
// runs; a receiver who wants to keep it must copy or move it there. A file that was moved away is
// not an error.
void BRClipRecorder::deliver(Delivery& d) {
    if (d.completion) d.completion(d.result);
    if (!d.deletePath) return;
    std::error_code ec;
    if (std::filesystem::exists(*d.deletePath, ec) && !std::filesystem::remove(*d.deletePath, ec))
        BRLog(NSError(NSCocoaErrorDomain, ec.value(), {{NSLocalizedDescriptionKey, ec.message()}}).localizedDescription());
}
