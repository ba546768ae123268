/*
 * Plays a validated list of file clips by scheduling each as a segment on one player node, which
 * feeds the mixer the rest of the graph sees. timeAtStart_ is the timeline position at the node's
 * sample 0, so a position is that value plus the time the node has played. Stopping folds the time
 * played into timeAtStart_, and the next play or prepare schedules the clips again from there
 * unless they are already scheduled.
 */
#include "brindle/playback/BRClipPlayer.hpp"

#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/internals/BRTimeHelpers.hpp"
#include "brindle/playback/BRClipMerger.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
std::shared_ptr<AVAudioMixerNode> attachedPair(const std::shared_ptr<AVAudioPlayerNode>& player) {
    auto mixer = std::make_shared<AVAudioMixerNode>();
    auto engine = BRManager::engine();
    // The engine can only connect nodes that are attached to it, so both go in before the
    // connection is made.
    engine->attach(player);
    engine->attach(mixer);
    engine->connect(player, mixer, BRSettings::audioFormat());
    return mixer;
}
}  // namespace

// mixer_ is made from playerNode_, so the class has to declare playerNode_ first; members are
// initialised in that order, whatever this list says.
BRClipPlayer::BRClipPlayer()
    : BRNode(), playerNode_(std::make_shared<AVAudioPlayerNode>()), mixer_(attachedPair(playerNode_)) {
    setAvAudioNode(mixer_);
}

std::shared_ptr<BRClipPlayer> BRClipPlayer::create(const Clips& clips) {
    Clips valid;
    try {
        valid = BRClipMerger::validateClips(clips);
    } catch (const NSError& error) {
        BRLog(error.localizedDescription());
        return nullptr;
    }
    auto player = std::make_shared<BRClipPlayer>();
    player->clips_ = std::move(valid);
    return player;
}

void BRClipPlayer::setClipsOrThrow(const Clips& clips) {
    // Validation comes first, so a list that throws leaves the old clips and the playback as they
    // were.
    clips_ = BRClipMerger::validateClips(clips);
    stop();
    isScheduled_ = false;
}

void BRClipPlayer::setClips(const Clips& clips) {
    try {
        setClipsOrThrow(clips);
    } catch (const NSError& error) {
        BRLog(error.localizedDescription());
    }
}

void BRClipPlayer::prepare(AVAudioFrameCount frameCount) {
    if (!isScheduled_) scheduleClips(currentTime());
    playerNode_->prepare(frameCount);
}

void BRClipPlayer::play(const std::shared_ptr<AVAudioTime>& at) {
    if (!isScheduled_) scheduleClips(currentTime());
    playerNode_->play(at);
    // A schedule serves one play. Clearing the flag makes the next play build a new one from the
    // position reached by then.
    isScheduled_ = false;
}

void BRClipPlayer::stop() {
    // Read before the node stops, because a stopped node has no player time and the progress would
    // be lost.
    timeAtStart_ = position(nullptr);
    playerNode_->stop();
    isScheduled_ = false;
}

void BRClipPlayer::setPosition(double position) {
    playerNode_->stop();
    timeAtStart_ = position;
}

double BRClipPlayer::position(const std::shared_ptr<AVAudioTime>& at) const {
    auto time = at ? at : now();
    auto t = playerNode_->playerTime(*time);
    if (!t || t->sampleRate() <= 0) return timeAtStart_;
    // With timeAtStart_ at 2 and 22050 samples played at 44100 Hz, the position is 2.5.
    return timeAtStart_ + static_cast<double>(t->sampleTime()) / t->sampleRate();
}

std::shared_ptr<AVAudioTime> BRClipPlayer::now() const {
    // Manual rendering is at its next frame; otherwise the last cycle is the nearest sample time.
    auto engine = playerNode_->engine();
    if (engine && engine->isInManualRenderingMode())
        return AVAudioTime::withSampleTime(engine->manualRenderingSampleTime(), outRate());
    if (auto last = playerNode_->lastRenderTime()) return last;
    return BRTimeHelpers::now();
}

// The inverse of position: 2.5 with timeAtStart_ at 2 and a rate of 44100 gives player sample
// 22050, which is then converted to the node's time.
std::shared_ptr<AVAudioTime> BRClipPlayer::audioTime(double position) const {
    const double rate = outRate();
    const auto sampleTime = saturatingInt64(std::trunc((position - timeAtStart_) * rate));
    return playerNode_->nodeTime(*AVAudioTime::withSampleTime(sampleTime, rate));
}

// Segment times count from the given position, since the node starts again at sample 0. A clip
// under way is entered part-way: from 3, a clip 2 to 6 with offset 1 has d = 1 and plays at once
// with offset 2 and duration 3. Clips that have ended by then are skipped.
void BRClipPlayer::scheduleClips(double from) {
    stop();
    for (const auto& clip : clips_) {
        if (clip->time() >= from) {
            scheduleSegment(clip->audioFile(), clip->time() - from, clip->offset(), clip->duration());
        } else if (clip->endTime() > from) {
            const double d = from - clip->time();
            scheduleSegment(clip->audioFile(), 0, clip->offset() + d, clip->duration() - d);
        }
    }
    // Set last, because the stop above clears it.
    isScheduled_ = true;
}

// Offset and duration count frames of the file, but the start counts frames of the output. For a
// 48000 Hz file in a 44100 Hz graph, time 1, offset 0.5 and duration 2 give start frame 24000,
// 96000 frames and sample time 44100.
BRClipPlayer::SegmentFrames BRClipPlayer::segmentFrames(double fileRate, double outRate, double time, double offset,
                                                      double duration) {
    // std::round takes halves away from zero.
    return {saturatingInt64(std::round(fileRate * offset)), saturatingUInt32(std::round(fileRate * duration)),
            saturatingInt64(std::round(outRate * time))};
}

void BRClipPlayer::scheduleSegment(const std::shared_ptr<BRAudioFile>& file, double time, double offset,
                                   double duration) {
    const double rate = outRate();
    const auto f = segmentFrames(file->processingFormat()->sampleRate(), rate, time, offset, duration);
    playerNode_->scheduleSegment(*file, f.startingFrame, f.frameCount, AVAudioTime::withSampleTime(f.sampleTime, rate),
                                 AVAudioPlayerNodeCompletionCallbackType::dataPlayedBack, nullptr);
}
