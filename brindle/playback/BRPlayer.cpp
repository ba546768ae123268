#include "brindle/playback/BRPlayer.hpp"

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"

BRPlayer::BRPlayer(std::shared_ptr<AVAudioFile> audioFile, bool reopenFile) : audioFile_(std::move(audioFile)) {
    if (reopenFile && audioFile_) {
        try {
            audioFile_ = AVAudioFile::forReading(audioFile_->url());
        } catch (const NSError&) {
            // Keeps the given file.
        }
    }
    auto format = processingFormat();
    if (!mixerNode_ && !sameFormat(format, BRSettings::audioFormat())) {
        BRLog("⚠️ Warning: This file is a different format than BRSettings. A mixer is being placed in line.");
        BRLog("processingFormat:", format, "BRSettings.audioFormat:", BRSettings::audioFormat());
        mixerNode_ = std::make_shared<AVAudioMixerNode>();
    }
    initialize();
}

std::shared_ptr<AVAudioFormat> BRPlayer::processingFormat() const {
    return audioFile_ ? audioFile_->processingFormat() : nullptr;
}

double BRPlayer::duration() const {
    if (!audioFile_ || audioFile_->fileFormat()->sampleRate() <= 0) return 0;
    return static_cast<double>(audioFile_->length()) / audioFile_->fileFormat()->sampleRate();
}

void BRPlayer::initialize() {
    auto engine = BRManager::engine();
    for (const std::shared_ptr<AVAudioNode>& node : {std::shared_ptr<AVAudioNode>(playerNode_),
                                                     std::shared_ptr<AVAudioNode>(mixerNode_)}) {
        if (!node) continue;
        if (node->engine())
            engine->disconnectNodeOutput(node);
        else
            engine->attach(node);
    }
    connectNodes();
}

void BRPlayer::connectNodes() {
    if (mixerNode_)
        setAvAudioNode(mixerNode_);
    else
        setAvAudioNode(playerNode_);
    auto format = processingFormat();
    if (!format) {
        BRLog("Error: the audioFile processingFormat is nil, so nothing can be connected.");
        return;
    }
    if (mixerNode_) BRManager::connect(playerNode_, mixerNode_, 0, 0, format);
}

void BRPlayer::start() {
    if (!audioFile_) return;
    playerNode_->stop();
    try {
        playerNode_->scheduleFile(*audioFile_);
    } catch (const NSError& error) {
        BRLog("ERROR BRPlayer: Couldn't read data into buffer. " + error.description());
        return;
    }
    playerNode_->play();
    isPlaying_ = true;
}

void BRPlayer::stop() {
    if (!isPlaying_) return;
    playerNode_->stop();
    isPlaying_ = false;
}

void BRPlayer::detach() {
    stop();
    std::vector<std::shared_ptr<AVAudioNode>> nodes{playerNode_};
    if (mixerNode_) nodes.push_back(mixerNode_);
    BRManager::detach(nodes);
    audioFile_ = nullptr;
    mixerNode_ = nullptr;
}
