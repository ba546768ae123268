#pragma once
// The audio-file player node: a platform player node, then a mixer when the file's processing
// format differs from the framework's, then the fader, whose unit is the player's own node (so
// connecting the player connects the fader). It streams a region of the file as a segment, or
// plays a buffer read beforehand when the audio is normalised, reversed or buffering is asked for.
// Completions arrive on the player node's completion thread and hop to the main queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "brindle/internals/BRTiming.hpp"
#include "brindle/playback/BRAbstractPlayer.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioPlayerNode.hpp"
#include "platform/foundation/URL.hpp"

class BRPlayer : public BRAbstractPlayer, public BRTiming, public BRToggleable {
public:
    enum class BufferingType { dynamic = 0, always = 1 };

    static std::shared_ptr<BRPlayer> create();
    // None when no file is at the path (nothing logged) or it cannot be opened (logged).
    static std::shared_ptr<BRPlayer> create(const URL& url);
    // With `reopenFile`, plays a new object opened on the file's URL (or the given one when that
    // fails). Never throws.
    static std::shared_ptr<BRPlayer> create(std::shared_ptr<AVAudioFile> audioFile, bool reopenFile);
    // Prefer `create`: completions need the player held by a shared pointer.
    BRPlayer();
    BRPlayer(std::shared_ptr<AVAudioFile> audioFile, bool reopenFile);
    ~BRPlayer() override;

    virtual const std::shared_ptr<AVAudioPlayerNode>& playerNode() const { return playerNode_; }
    virtual const std::shared_ptr<AVAudioMixerNode>& mixerNode() const { return mixerNode_; }
    std::function<void()> completionHandler;
    std::function<void()> loopCompletionHandler;
    virtual const std::shared_ptr<AVAudioPCMBuffer>& buffer() const { return buffer_; }
    virtual BufferingType buffering() const { return buffering_; }
    virtual void setBuffering(BufferingType buffering) { buffering_ = buffering; }
    virtual const std::shared_ptr<AVAudioFile>& audioFile() const { return audioFile_; }
    virtual double volume() const;
    virtual void setVolume(double volume);
    virtual double pan() const;
    virtual void setPan(double pan);
    BRSettings::RampType rampType = BRSettings::RampType::linear;
    virtual std::uint32_t frameCount() const { return frameCount_; }
    std::optional<std::int64_t> startingFrame() const { return startingFrame_; }
    std::optional<std::int64_t> endingFrame() const { return endingFrame_; }
    virtual std::int64_t currentFrame() const;
    virtual double currentTime() const;
    virtual std::optional<double> pauseTime() const { return pauseTime_; }
    virtual void setPauseTime(std::optional<double> time);
    virtual std::shared_ptr<AVAudioFormat> processingFormat() const;
    virtual bool isBuffered() const;
    virtual bool isNormalized() const { return isNormalized_; }
    virtual void setIsNormalized(bool normalized);
    virtual bool isPaused() const { return isPaused_; }
    virtual bool isReversed() const { return isReversed_; }
    virtual void setIsReversed(bool reversed);
    virtual bool isBufferFaded() const;

    RenderingMode renderingMode() const override;
    double duration() const override;
    double sampleRate() const override;
    void initialize(bool restartIfPlaying) override;
    virtual void connectNodes();
    // Both throw the failure and keep the loaded file.
    virtual void load(const URL& url);
    virtual void load(std::shared_ptr<AVAudioFile> audioFile);
    bool load(const URL& url, NSError* error);
    bool load(std::shared_ptr<AVAudioFile> audioFile, NSError* error);
    virtual void preroll(double from, double to);
    void updateBuffer(bool force = false);

    // Playing; every form ends in the last one.
    void play() override;
    void play(double from, double to);
    void play(const std::shared_ptr<AVAudioTime>& at);
    void play(const std::shared_ptr<AVAudioTime>& at, std::optional<std::uint64_t> hostTime);
    void play(double when, std::optional<std::uint64_t> hostTime);
    void play(double from, double to, double when, std::optional<std::uint64_t> hostTime);
    virtual void play(double from, double to, std::shared_ptr<AVAudioTime> at, std::optional<std::uint64_t> hostTime);
    void pause();
    void resume();
    void stop() override;
    void fadeOutAndStop(double time);

    // BRToggleable and BRTiming.
    using BRAbstractPlayer::isPlaying;
    bool isStarted() const override { return isPlaying_; }
    void start() override { play(); }
    void start(const std::shared_ptr<AVAudioTime>& at) override { play(at); }
    void setPosition(double position) override;
    double position(const std::shared_ptr<AVAudioTime>& at) const override;
    std::shared_ptr<AVAudioTime> audioTime(double position) const override;
    void prepare() override { preroll(startTime(), endTime()); }

    void detach() override;

protected:
    void schedule(std::shared_ptr<AVAudioTime> at, std::optional<std::uint64_t> hostTime);
    void scheduleBuffer(const std::shared_ptr<AVAudioTime>& at);
    void scheduleSegment(const std::shared_ptr<AVAudioTime>& at);
    void handleCallbackComplete(std::uint64_t generation);
    void checkCompletion();
    void handleComplete();
    void autoFadeOutCompletion();
    AVAudioPlayerNode::CompletionHandler completionBlock();
    double outRate() const;
    bool offline() const;
    // Connects the player to its mixer when the file needs one and gives what feeds the fader, with
    // the format it carries; null (logged) without a file.
    std::shared_ptr<AVAudioNode> connectSource(std::shared_ptr<AVAudioFormat>& format);

    std::shared_ptr<AVAudioPlayerNode> playerNode_ = std::make_shared<AVAudioPlayerNode>();
    std::shared_ptr<AVAudioMixerNode> mixerNode_;
    std::shared_ptr<AVAudioFile> audioFile_;

private:
    void openFile(std::shared_ptr<AVAudioFile> audioFile, bool reopenFile);

    std::shared_ptr<AVAudioPCMBuffer> buffer_;
    BufferingType buffering_ = BufferingType::dynamic;
    std::optional<std::int64_t> startingFrame_, endingFrame_;
    std::uint32_t frameCount_ = 0;
    std::optional<double> pauseTime_;
    bool isNormalized_ = false;
    bool isPaused_ = false;
    bool isReversed_ = false;
    std::atomic<std::uint64_t> scheduleGeneration_{0};
};
