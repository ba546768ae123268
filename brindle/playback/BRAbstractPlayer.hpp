#pragma once
// The base of the framework's file players: fade description, loop region, the gain node after the
// source, start/end/offset times and the stop-fade timer. It turns the fade description into gain
// points on the fader's automation; concrete players supply duration, rate, start and stop.
// Frame counts are unsigned 32-bit and sample times signed 64-bit: a time whose frame count is
// negative, not a number or too large for its field is refused with a log line, never cast.
#include <cstdint>
#include <memory>
#include <optional>

#include "brindle/internals/BRFader.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioTime.hpp"
#include "platform/foundation/NSTimer.hpp"

class BRAbstractPlayer : public BRNode {
public:
    struct Taper {
        double in;
        double out;
    };

    // Assigning a different fade time or taper raises `needsUpdate`; the other fields never do.
    class Fade {
    public:
        static inline Taper linearTaper{1, 1};
        static inline Taper audioTaper{3, 0.3333};
        static inline Taper reverseAudioTaper{0.3333, 3};
        // The gain a fade-in starts from and a fade-out ends at.
        static inline double minimumGain = 0.0;

        Fade() : inTaper_(audioTaper.in), outTaper_(audioTaper.out) {}

        double maximumGain = 1.0;
        double inTime() const { return inTime_; }
        void setInTime(double v) { track(inTime_, v); }
        double inTaper() const { return inTaper_; }
        void setInTaper(double v) { track(inTaper_, v); }
        double inSkew = 0.3333;
        double outTime() const { return outTime_; }
        void setOutTime(double v) { track(outTime_, v); }
        double outTaper() const { return outTaper_; }
        void setOutTaper(double v) { track(outTaper_, v); }
        double outSkew = 1.0;
        bool needsUpdate = false;
        BRSettings::RampType inRampType = BRSettings::RampType::linear;
        BRSettings::RampType outRampType = BRSettings::RampType::linear;

    private:
        void track(double& field, double v) {
            if (field != v) needsUpdate = true;
            field = v;
        }
        double inTime_ = 0;
        double inTaper_;
        double outTime_ = 0;
        double outTaper_;
    };

    class Loop {
    public:
        double start() const { return start_; }
        void setStart(double v) {
            if (start_ != v) needsUpdate = true;
            start_ = v;
        }
        double end() const { return end_; }
        void setEnd(double v) {
            if (end_ != v) needsUpdate = true;
            end_ = v;
        }
        bool needsUpdate = false;

    private:
        double start_ = 0;
        double end_ = 0;
    };

    enum class RenderingMode { realtime = 0, offline = 1 };

    BRAbstractPlayer() = default;
    BRAbstractPlayer(std::shared_ptr<AVAudioUnit> avAudioUnit, bool attach) : BRNode(std::move(avAudioUnit), attach) {}
    BRAbstractPlayer(std::shared_ptr<AVAudioNode> avAudioNode, bool attach) : BRNode(std::move(avAudioNode), attach) {}

    virtual RenderingMode renderingMode() const;
    virtual Fade& fade() { return fade_; }
    virtual const Fade& fade() const { return fade_; }
    virtual void setFade(const Fade& fade) { fade_ = fade; }
    virtual Loop& loop() { return loop_; }
    virtual const Loop& loop() const { return loop_; }
    virtual void setLoop(const Loop& loop) { loop_ = loop; }
    virtual const std::shared_ptr<BRFader>& faderNode() const { return faderNode_; }
    virtual void setFaderNode(std::shared_ptr<BRFader> fader) { faderNode_ = std::move(fader); }
    virtual double stopEnvelopeTime() const { return stopEnvelopeTime_; }
    virtual void setStopEnvelopeTime(double time);
    virtual double gain() const { return fade_.maximumGain; }
    virtual void setGain(double gain);
    virtual double startTime() const { return startTime_; }
    virtual void setStartTime(double time);
    virtual double endTime() const;
    virtual void setEndTime(double time);
    virtual double offsetTime() const { return offsetTime_; }
    virtual void setOffsetTime(double time) { offsetTime_ = time; }
    virtual bool isPlaying() const { return isPlaying_; }
    virtual bool isLooping() const { return isLooping_; }
    virtual void setIsLooping(bool looping) { isLooping_ = looping; }
    virtual bool isFaded() const { return fade_.inTime() > 0 || fade_.outTime() > 0; }
    virtual double duration() const { return 0; }
    virtual double sampleRate() const { return BRSettings::sampleRate(); }
    // The rate the fader counts at (the graph's), and a time expressed at it.
    double faderRate() const;
    std::shared_ptr<AVAudioTime> atFaderRate(const AVAudioTime& time) const;
    virtual double rate() const { return 1.0; }
    virtual void initialize(bool /*restartIfPlaying*/) {}
    virtual void play() {}
    virtual void stop() {}
    virtual void startFader();
    virtual void bypassFader();
    virtual void resetFader();
    virtual void fadeOut(double time, std::optional<double> taper = std::nullopt);

    const std::shared_ptr<NSTimer>& stopEnvelopeTimer() const { return stopEnvelopeTimer_; }
    void createFader() {}
    void removeFader() {}
    // Lays the fade points of a play starting at `at`; `frameOffset` is added to their sample times.
    void scheduleFader(const std::shared_ptr<AVAudioTime>& at, std::int64_t frameOffset);
    void detach() override;

    // `seconds` × `rate` as a frame count, or none (logged with `what`) when it does not fit.
    static std::optional<std::uint32_t> checkedFrameCount(double seconds, double rate, const char* what);
    static std::optional<std::int64_t> checkedSampleTime(double seconds, double rate, const char* what);

protected:
    bool isPlaying_ = false;
    std::shared_ptr<NSTimer> stopEnvelopeTimer_;

private:
    Fade fade_;
    Loop loop_;
    std::shared_ptr<BRFader> faderNode_;
    double stopEnvelopeTime_ = 0;
    double startTime_ = 0;
    double endTime_ = 0;
    double offsetTime_ = 0;
    bool isLooping_ = false;
};
