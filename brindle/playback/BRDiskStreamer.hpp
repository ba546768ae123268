#pragma once
// A node that plays a mono or stereo WAV file by streaming it from disk as it plays, through the
// disk streamer unit: rate, volume, loop, start/stop, rewind and seek. Points go to the unit in
// frames of one channel, limited to the file's length.
//
// Refused without harm, with a log line and nothing changed: a file with no channel or more than
// two, and (with a unit) a file the unit cannot open as WAV. `seek(to:)` hands its value to the
// unit unchanged, which takes it as a frame of the file; `position` reads frames too.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/kernels/BRDiskStreamerAudioUnit.hpp"

class BRDiskStreamer : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BRDiskStreamerAudioUnit;
    using Callback = std::function<void()>;
    static constexpr const char* typeName = "BRDiskStreamer";
    static const AudioComponentDescription& ComponentDescription();

    // The completion runs on the render thread; the load completion inside `load(file:)`.
    explicit BRDiskStreamer(double volume = 1, Callback completionHandler = {}, Callback loadCompletionHandler = {});
    BRDiskStreamer(const BRDiskStreamer&) = delete;
    BRDiskStreamer& operator=(const BRDiskStreamer&) = delete;

    virtual std::shared_ptr<BRDiskStreamerAudioUnit> internalAU() const { return internalAU_; }

    // Frames per channel of the loaded file; 0 without one.
    virtual std::uint32_t size() const;
    virtual std::optional<double> originalSampleRate() const;
    // Progress between the start and end points, 0…1; 0 without a unit.
    virtual double normalizedPosition() const;
    // In frames.
    virtual double position() const { return normalizedPosition() * size(); }

    virtual const Callback& loadCompletionHandler() const { return loadCompletionHandler_; }
    virtual void setLoadCompletionHandler(Callback handler);
    virtual const Callback& completionHandler() const { return completionHandler_; }
    virtual void setCompletionHandler(Callback handler);
    virtual std::shared_ptr<BRAudioFile> loadedFile() const { return loadedFile_; }
    virtual void setLoadedFile(std::shared_ptr<BRAudioFile> file) { loadedFile_ = std::move(file); }

    virtual double rampDuration() const { return rampDuration_; }
    virtual void setRampDuration(double seconds);
    // Read from the unit: 0 without one.
    virtual double rate() const;
    virtual void setRate(double rate);
    virtual double volume() const { return volume_; }
    virtual void setVolume(double volume);
    virtual bool loopEnabled() const { return loopEnabled_; }
    virtual void setLoopEnabled(bool enabled);
    virtual std::uint32_t startPoint() const { return startPoint_; }
    virtual void setStartPoint(std::uint32_t frames) { startPoint_ = frames; }
    virtual std::shared_ptr<BRAudioFile> avAudiofile() const { return avAudiofile_; }

    bool isStarted() const override;
    // Sends the points and starts the unit; `play()` does the same.
    void start() override;
    void stop() override;
    virtual void load(const std::shared_ptr<BRAudioFile>& file);
    virtual void rewind();
    virtual void seek(double to);

private:
    float limited(std::int64_t frames) const;

    std::shared_ptr<BRDiskStreamerAudioUnit> internalAU_;
    std::shared_ptr<AUParameter> volumeParameter_;
    double rampDuration_;
    std::uint32_t startPoint_ = 0;
    double volume_ = 1;
    bool loopEnabled_ = false;
    std::shared_ptr<BRAudioFile> avAudiofile_;
    Callback loadCompletionHandler_, completionHandler_;
    std::shared_ptr<BRAudioFile> loadedFile_;
};
