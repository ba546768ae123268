#pragma once
// One input or output bus of a unit, with its format. A format is refused (NSError in the
// status domain, -10868) when it is null, not PCM, or has more channels than the bus allows, or
// the owning unit declines it; while the owner has render resources allocated a change fails
// with -10863. A change of format is reported to the owner's stream-format property listeners.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"

class AUAudioUnit;
struct ComponentInstanceRecord;

enum class AUAudioUnitBusType : NSInteger { Input = 1, Output = 2 };

class AUAudioUnitBus {
public:
    // Throws NSError when the format is refused.
    static std::shared_ptr<AUAudioUnitBus> create(std::shared_ptr<AVAudioFormat> format);

    const std::shared_ptr<AVAudioFormat>& format() const { return format_; }
    void setFormat(std::shared_ptr<AVAudioFormat> format);  // throws NSError
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    AUAudioChannelCount maximumChannelCount() const { return maximumChannelCount_; }
    void setMaximumChannelCount(AUAudioChannelCount n) { maximumChannelCount_ = n; }
    NSUInteger index() const { return index_; }
    AUAudioUnitBusType busType() const { return busType_; }
    // Null until a bus array of a unit holds the bus, and after that unit is gone.
    AUAudioUnit* ownerAudioUnit() const;

    explicit AUAudioUnitBus(std::shared_ptr<AVAudioFormat> format) : format_(std::move(format)) {}

private:
    friend class AUAudioUnitBusArray;
    std::shared_ptr<AVAudioFormat> format_;
    bool enabled_ = true;
    std::string name_;
    AUAudioChannelCount maximumChannelCount_ = std::numeric_limits<AUAudioChannelCount>::max();
    NSUInteger index_ = 0;
    AUAudioUnitBusType busType_ = AUAudioUnitBusType::Output;
    std::shared_ptr<ComponentInstanceRecord> owner_;
};
