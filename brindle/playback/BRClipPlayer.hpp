#pragma once
// Plays file clips along one timeline on a single player node, each clip's stretch of its file
// scheduled as a segment relative to the position the player started from. The player node runs
// into a mixer, which is this node in the graph and converts files at another rate.
#include <cstdint>
#include <memory>
#include <vector>

#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRTiming.hpp"
#include "brindle/playback/BRClip.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioPlayerNode.hpp"

class BRClipPlayer : public BRNode, public BRTiming {
public:
    using Clips = std::vector<std::shared_ptr<FileClip>>;

    BRClipPlayer();
    // None (the error logged) when the clips are invalid or overlap.
    static std::shared_ptr<BRClipPlayer> create(const Clips& clips);

    const std::shared_ptr<AVAudioPlayerNode>& playerNode() const { return playerNode_; }

    virtual const Clips& clips() const { return clips_; }
    // Logs a validation error and keeps the clips it had.
    virtual void setClips(const Clips& clips);
    // Throws the validation error and changes nothing; otherwise stores the sorted clips and stops.
    virtual void setClipsOrThrow(const Clips& clips);

    virtual double currentTime() const { return position(nullptr); }
    virtual void setCurrentTime(double time) { setPosition(time); }
    virtual bool isPlaying() const { return playerNode_->isPlaying(); }

    virtual void prepare(AVAudioFrameCount frameCount);
    void prepare() override { prepare(8192); }
    virtual void play(const std::shared_ptr<AVAudioTime>& at);
    virtual void play() { play(nullptr); }
    void stop() override;

    virtual float volume() const { return playerNode_->volume(); }
    virtual void setVolume(float volume) { playerNode_->setVolume(volume); }
    virtual float pan() const { return playerNode_->pan(); }
    virtual void setPan(float pan) { playerNode_->setPan(pan); }

    // Timing.
    bool isStarted() const override { return isPlaying(); }
    void start(const std::shared_ptr<AVAudioTime>& at) override { play(at); }
    void setPosition(double position) override;
    // Now is the engine's next frame in manual rendering, else the last rendered cycle (the host
    // clock alone gives the player node no player time).
    double position(const std::shared_ptr<AVAudioTime>& at) const override;
    std::shared_ptr<AVAudioTime> audioTime(double position) const override;

    // Frames of one segment: halves round away from zero; the count saturates at 32 bits.
    struct SegmentFrames {
        std::int64_t startingFrame;
        AVAudioFrameCount frameCount;
        std::int64_t sampleTime;
    };
    static SegmentFrames segmentFrames(double fileRate, double outRate, double time, double offset, double duration);

protected:
    // Seconds after the player node's time zero, seconds into the file, seconds of length.
    virtual void scheduleSegment(const std::shared_ptr<BRAudioFile>& file, double time, double offset,
                                 double duration);

private:
    void scheduleClips(double from);
    std::shared_ptr<AVAudioTime> now() const;
    double outRate() const { return playerNode_->outputFormat(0)->sampleRate(); }

    double timeAtStart_ = 0;
    std::shared_ptr<AVAudioPlayerNode> playerNode_;
    std::shared_ptr<AVAudioMixerNode> mixer_;
    bool isScheduled_ = false;
    Clips clips_;
};
