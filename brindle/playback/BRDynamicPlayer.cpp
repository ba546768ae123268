/*
 * Puts a time-pitch node into the player's chain on demand and takes it out again. The setters
 * create or remove the node, and both changes run through initialize(), which calls the base class
 * to rebuild the chain. connectNodes() wires whichever chain timePitchNode_ calls for, so that
 * pointer has to be set or cleared before initialize() runs. play(), stop() and detach() carry the
 * node along with the player.
 */
#include "brindle/playback/BRDynamicPlayer.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

std::shared_ptr<BRDynamicPlayer> BRDynamicPlayer::create(std::shared_ptr<AVAudioFile> audioFile) {
    auto player = std::make_shared<BRDynamicPlayer>();
    if (audioFile) player->load(std::move(audioFile));
    return player;
}

void BRDynamicPlayer::setRate(double rate) {
    if (timePitchNode_) {
        // Compares with the node's own value, which may differ from the one asked for because the
        // node limits it.
        if (rate == timePitchNode_->rate()) return;
        if (rate == 1 && timePitchNode_->pitch() == 0) {
            removeTimePitch();
            return;
        }
    } else {
        if (rate == 1) return;
        createTimePitch();
    }
    timePitchNode_->setRate(rate);
    // Creating the node rewires the chain, and connectNodes() leaves the node stopped, so it is
    // started here.
    if (!timePitchNode_->isStarted() && timePitchNode_->rate() != 1) timePitchNode_->start();
}

void BRDynamicPlayer::setPitch(double pitch) {
    if (timePitchNode_) {
        if (pitch == timePitchNode_->pitch()) return;
        // Unlike setRate(), this removes the node only while the player is stopped. During
        // playback pitch 0 is set on the node, which stays in the chain.
        if (pitch == 0 && timePitchNode_->rate() == 1 && !isPlaying()) {
            removeTimePitch();
            return;
        }
    } else {
        if (pitch == 0) return;
        createTimePitch();
    }
    timePitchNode_->setPitch(pitch);
    if (!timePitchNode_->isStarted() && timePitchNode_->pitch() != 0) timePitchNode_->start();
}

void BRDynamicPlayer::createTimePitch() {
    if (timePitchNode_) return;
    BRLog("👉 Creating BRTimePitch");
    timePitchNode_ = BRTimePitch::create(nullptr, 1, 0, 8);
    initialize(true);
}

void BRDynamicPlayer::removeTimePitch() {
    if (!timePitchNode_) return;
    // Read before the stop below, which would change the answer.
    const bool wasPlaying = isPlaying();
    BRPlayer::stop();
    timePitchNode_->stop();
    if (auto node = timePitchNode_->avAudioUnitOrNode(); node && node->engine()) {
        BRManager::engine()->disconnectNodeOutput(node);
    }
    timePitchNode_->detach();
    // Cleared before initialize(), so that connectNodes() joins the source straight to the fader.
    timePitchNode_ = nullptr;
    initialize(true);
    // The play begins again at startTime(), not at the point reached before the removal.
    if (wasPlaying) play(startTime(), endTime(), nullptr, std::nullopt);
}

void BRDynamicPlayer::initialize(bool restartIfPlaying) {
    if (timePitchNode_) {
        auto node = timePitchNode_->avAudioUnitOrNode();
        // A node already in an engine loses its old output before rewiring; a new one must be
        // attached before it can be connected.
        if (node->engine())
            BRManager::engine()->disconnectNodeOutput(node);
        else
            BRManager::engine()->attach(node);
    }
    BRPlayer::initialize(restartIfPlaying);
}

void BRDynamicPlayer::connectNodes() {
    std::shared_ptr<AVAudioFormat> format;
    auto source = connectSource(format);
    if (!source) return;
    auto fader = faderNode();
    if (!fader) return;
    if (timePitchNode_) {
        BRLog("👉 Player → Time Pitch → Fader using", format);
        auto node = timePitchNode_->avAudioUnitOrNode();
        BRManager::connect(source, node, 0, 0, format);
        BRManager::connect(node, fader->avAudioUnit(), 0, 0, format);
        timePitchNode_->stop();
    } else {
        BRLog("👉 Player → Fader using", format);
        BRManager::connect(source, fader->avAudioUnit(), 0, 0, format);
    }
}

void BRDynamicPlayer::play(double from, double to, std::shared_ptr<AVAudioTime> at,
                           std::optional<std::uint64_t> hostTime) {
    if (timePitchNode_) timePitchNode_->start();
    BRPlayer::play(from, to, std::move(at), hostTime);
}

void BRDynamicPlayer::stop() {
    BRPlayer::stop();
    if (timePitchNode_) timePitchNode_->stop();
}

void BRDynamicPlayer::detach() {
    BRPlayer::detach();
    if (timePitchNode_) timePitchNode_->detach();
}
