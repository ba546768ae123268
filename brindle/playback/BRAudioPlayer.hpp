#pragma once
// The older buffer player: the region of one file read into one buffer (sized for the whole
// file), optionally reversed and faded, played by a player node into a mixer that is this node's
// output. Every change of the region, the reversal or the fades rebuilds the buffer from the file.
// Fades step once per frame with the same gain on every channel: the fade-in rises exponentially
// from 0.01 to 1 over its length, the fade-out falls by a factor of 25 over its length.
// Times that are negative, not a number, or whose frame does not fit 32 bits are refused with a
// log line; so is a file of 2^32 frames or more at creation. A read that fails leaves no buffer
// (plays are refused); creation and reloading throw its error.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRScheduledAction.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/avfoundation/AVAudioPlayerNode.hpp"
#include "platform/foundation/NSError.hpp"

class BRAudioPlayer : public BRNode, public BRToggleable {
public:
    using CompletionHandler = std::function<void()>;

    // Throws the file's error when it cannot be opened again for reading.
    static std::shared_ptr<BRAudioPlayer> create(const BRAudioFile& file, bool looping = false,
                                                 bool lazyBuffering = false, CompletionHandler completionHandler = nullptr);
    // The platform-object form: none, with the error set.
    static std::shared_ptr<BRAudioPlayer> create(const BRAudioFile& file, bool looping, bool lazyBuffering,
                                                 CompletionHandler completionHandler, NSError* error);
    ~BRAudioPlayer() override;

    const std::shared_ptr<BRAudioFile>& audioFile() const { return internalAudioFile_; }
    const std::shared_ptr<AVAudioPlayerNode>& internalPlayer() const { return internalPlayer_; }
    const std::shared_ptr<AVAudioMixerNode>& internalMixer() const { return internalMixer_; }
    std::string path() const { return internalAudioFile_->url().path(); }
    double duration() const;

    // Building it when there is none.
    std::shared_ptr<AVAudioPCMBuffer> audioFileBuffer();
    void setAudioFileBuffer(std::shared_ptr<AVAudioPCMBuffer> buffer) { buffer_ = std::move(buffer); }

    AVAudioFrameCount totalFrameCount() const { return totalFrameCount_; }
    AVAudioFrameCount startingFrame() const { return startingFrame_; }
    AVAudioFrameCount endingFrame() const { return endingFrame_; }
    AVAudioFrameCount framesToPlayCount() const { return framesToPlayCount_; }

    double startTime() const;
    void setStartTime(double time);
    double endTime() const;
    void setEndTime(double time);
    bool reversed() const { return reversed_; }
    void setReversed(bool reversed);
    double fadeInTime() const { return fadeInTime_; }
    void setFadeInTime(double time);
    double fadeOutTime() const { return fadeOutTime_; }
    void setFadeOutTime(double time);
    bool looping() const { return looping_; }
    void setLooping(bool looping);
    double volume() const { return volume_; }
    void setVolume(double volume);
    double pan() const { return pan_; }
    void setPan(double pan);
    double scheduledTime() const { return scheduledTime_; }
    void setScheduledTime(double time);
    const std::shared_ptr<AVAudioTime>& scheduledAVTime() const { return scheduledAVTime_; }
    void setScheduledAVTime(std::shared_ptr<AVAudioTime> time) { scheduledAVTime_ = std::move(time); }

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStarted() const override { return internalPlayer_->isPlaying(); }
    // Seconds played since the play started, as the node counts them; the stored time when stopped.
    double currentTime() const;
    // Where in the file the play is, in seconds.
    double playhead() const;

    void start() override { play(std::shared_ptr<AVAudioTime>()); }
    virtual void play(const std::shared_ptr<AVAudioTime>& at);
    void stop() override;
    virtual void pause();
    virtual void resume();
    virtual void play();
    virtual void playFrom(double from);
    virtual void play(double from, double to);
    virtual void play(double from, double to, double when);
    virtual void play(double from, double to, const std::shared_ptr<AVAudioTime>& avTime);
    virtual void schedule(double from, double to, const std::shared_ptr<AVAudioTime>& avTime);
    virtual void stopAtNextLoopEnd();

    // Reopen the file (throws and keeps the file on failure); the platform forms return false.
    virtual void reloadFile();
    bool reloadFile(NSError* error);
    virtual void replace(const std::shared_ptr<BRAudioFile>& file);
    bool replace(const std::shared_ptr<BRAudioFile>& file, NSError* error);

    virtual void updatePCMBuffer();
    virtual void reverseBuffer();
    virtual void fadeBuffer(double inTime, double outTime);
    virtual double getPeakTime();
    static std::shared_ptr<AVAudioTime> secondsToAVAudioTime(std::uint64_t hostTime, double time);

    void detach() override;

    CompletionHandler completionHandler;

protected:
    virtual void scheduleFileBuffer(const std::shared_ptr<AVAudioTime>& at, std::uint32_t options);
    // Moves a completion of the player node to the main queue.
    virtual void handleCallbackComplete(std::uint64_t generation);

private:
    BRAudioPlayer() = default;
    void connectPlayer();
    // The build for the operations that throw: a failed read is passed on.
    void rebuild();
    // The frame of a time, or none (logged) when it is negative, not a number or too large.
    std::optional<AVAudioFrameCount> frameOf(double time, const char* what) const;

    std::shared_ptr<BRAudioFile> internalAudioFile_;
    std::shared_ptr<AVAudioPlayerNode> internalPlayer_ = std::make_shared<AVAudioPlayerNode>();
    std::shared_ptr<AVAudioMixerNode> internalMixer_ = std::make_shared<AVAudioMixerNode>();
    AVAudioFrameCount totalFrameCount_ = 0;
    AVAudioFrameCount startingFrame_ = 0;
    AVAudioFrameCount endingFrame_ = 0;
    AVAudioFrameCount framesToPlayCount_ = 0;
    double lastCurrentTime_ = 0;
    bool paused_ = false;
    bool playing_ = false;
    double internalStartTime_ = 0;
    double internalEndTime_ = 0;
    std::unique_ptr<BRScheduledAction> scheduledStopAction_;
    std::shared_ptr<AVAudioPCMBuffer> buffer_;
    bool looping_ = false;
    bool reversed_ = false;
    double fadeInTime_ = 0;
    double fadeOutTime_ = 0;
    double volume_ = 1.0;
    double pan_ = 0;
    double scheduledTime_ = 0;
    std::shared_ptr<AVAudioTime> scheduledAVTime_;
    std::optional<NSError> readError_;
    std::uint64_t scheduleGeneration_ = 0;
};
