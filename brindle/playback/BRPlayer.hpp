#pragma once
// The audio-file player node: a platform player node, then a mixer when the file's processing
// format differs from the framework's, which converts the channel count (not the rate) on the
// way out. The last node of that chain is the player's own node, so connecting the player connects
// it. `start()` plays the whole file from its start, read into memory at that moment; `stop()`
// ends playback. The playing flag is the player's own: it stays set after the file's end until
// `stop()`.
#include <memory>

#include "brindle/internals/BRNode.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioPlayerNode.hpp"

class BRPlayer : public BRNode, public BRToggleable {
public:
    // With `reopenFile`, plays a new object opened on the file's URL (or the given one when that
    // fails). Never throws.
    BRPlayer(std::shared_ptr<AVAudioFile> audioFile, bool reopenFile);

    const std::shared_ptr<AVAudioPlayerNode>& playerNode() const { return playerNode_; }
    const std::shared_ptr<AVAudioMixerNode>& mixerNode() const { return mixerNode_; }
    const std::shared_ptr<AVAudioFile>& audioFile() const { return audioFile_; }
    std::shared_ptr<AVAudioFormat> processingFormat() const;
    // Seconds; 0 without a file.
    double duration() const;

    bool isStarted() const override { return isPlaying_; }
    void start() override;
    void stop() override;
    // Releases the file and the platform nodes; the player must not be played after.
    void detach() override;

private:
    void initialize();
    void connectNodes();

    std::shared_ptr<AVAudioPlayerNode> playerNode_ = std::make_shared<AVAudioPlayerNode>();
    std::shared_ptr<AVAudioMixerNode> mixerNode_;
    std::shared_ptr<AVAudioFile> audioFile_;
    bool isPlaying_ = false;
};
