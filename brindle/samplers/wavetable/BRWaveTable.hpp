#pragma once
// The framework's wave-table player node: one mono or stereo file loaded whole into the sample
// tables of its unit, played between a start and an end point (frames of one channel) at a
// signed rate and a volume, optionally looping between loop points, or once from temporary
// points. The stored points are what the caller set; the unit receives them limited to `size`.
// Rate and volume go straight to the unit until its render resources are allocated, and through
// its tree (limited, ramped) afterwards.
//
// Refused without harm, with a log line and nothing changed: a file of more frames than the
// sample tables hold (they are sized once, by `maximumSamples` or the first file), and a file of
// 2^31 frames or more. A `maximumSamples` of 2^31 or more is refused at construction (taken as 0).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/kernels/BRWaveTableAudioUnit.hpp"

class BRWaveTable : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BRWaveTableAudioUnit;
    using Callback = std::function<void()>;
    static constexpr const char* typeName = "BRWaveTable";
    static const AudioComponentDescription& ComponentDescription();

    // With a file, the end point is the file's length whatever is passed.
    explicit BRWaveTable(std::shared_ptr<BRAudioFile> file = nullptr, std::uint32_t startPoint = 0,
                         std::uint32_t endPoint = 0, double rate = 1, double volume = 1,
                         std::uint32_t maximumSamples = 0, Callback completionHandler = {},
                         Callback loadCompletionHandler = {});
    // Tells the unit to destroy its tables and readers.
    ~BRWaveTable() override;
    BRWaveTable(const BRWaveTable&) = delete;
    BRWaveTable& operator=(const BRWaveTable&) = delete;

    virtual std::shared_ptr<BRWaveTableAudioUnit> internalAU() const { return internalAU_; }

    // Frames per channel of the loaded file, else `maximumSamples`.
    virtual std::uint32_t size() const;
    virtual std::optional<double> originalSampleRate() const;
    // Progress through the span being played, 0…1; 0 without a unit.
    virtual double normalizedPosition() const;
    virtual double position() const { return normalizedPosition() * size(); }

    virtual const Callback& loadCompletionHandler() const { return loadCompletionHandler_; }
    virtual void setLoadCompletionHandler(Callback handler);
    // Run on the render thread.
    virtual const Callback& completionHandler() const { return completionHandler_; }
    virtual void setCompletionHandler(Callback handler);
    virtual const Callback& loopCallback() const { return loopCallback_; }
    virtual void setLoopCallback(Callback callback);

    virtual double rampDuration() const { return rampDuration_; }
    virtual void setRampDuration(double seconds);
    virtual std::uint32_t startPoint() const { return startPoint_; }
    virtual void setStartPoint(std::uint32_t frames);
    virtual std::uint32_t endPoint() const { return endPoint_; }
    virtual void setEndPoint(std::uint32_t frames);
    virtual std::uint32_t loopStartPoint() const { return loopStartPoint_; }
    virtual void setLoopStartPoint(std::uint32_t frames);
    virtual std::uint32_t loopEndPoint() const { return loopEndPoint_; }
    virtual void setLoopEndPoint(std::uint32_t frames);
    virtual double rate() const { return rate_; }
    virtual void setRate(double rate);
    virtual double volume() const { return volume_; }
    virtual void setVolume(double volume);
    virtual bool loopEnabled() const { return loopEnabled_; }
    virtual void setLoopEnabled(bool enabled);
    virtual std::uint32_t maximumSamples() const { return maximumSamples_; }
    virtual std::shared_ptr<BRAudioFile> avAudiofile() const { return avAudiofile_; }

    bool isStarted() const override;
    // Sends the points and starts the unit; `play()` does the same.
    void start() override;
    void stop() override;
    using BRToggleable::play;
    // One playback from temporary points, then `start()`.
    virtual void play(std::uint32_t from);
    virtual void play(std::uint32_t from, std::uint32_t length);
    virtual void playFrom(std::uint32_t from, std::uint32_t to);
    // Loads the file's samples into the unit; refusals are logged and change nothing.
    virtual void load(const std::shared_ptr<BRAudioFile>& file);
    // Starts the unit with the points it last received; the arguments are not used.
    virtual void play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t channel);
    virtual void stop(std::uint8_t noteNumber);

private:
    float limited(std::uint32_t frames) const;
    void setTemporaryStart(std::uint32_t from);

    std::shared_ptr<BRWaveTableAudioUnit> internalAU_;
    std::shared_ptr<AUParameter> rateParameter_;
    std::shared_ptr<AUParameter> volumeParameter_;
    double rampDuration_;
    std::uint32_t startPoint_ = 0, endPoint_ = 0, loopStartPoint_ = 0, loopEndPoint_ = 0;
    double rate_ = 1;
    double volume_ = 1;
    bool loopEnabled_ = false;
    std::shared_ptr<BRAudioFile> avAudiofile_;
    std::uint32_t maximumSamples_ = 0;
    Callback loadCompletionHandler_, completionHandler_, loopCallback_;
};
