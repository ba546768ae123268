#pragma once
// The input or output buses of a unit, in bus order. Each bus learns its owner, type and index.
#include <memory>
#include <vector>

#include "platform/audiotoolbox/AUAudioUnitBus.hpp"

class AUAudioUnitBusArray {
public:
    AUAudioUnitBusArray(AUAudioUnit* owner, AUAudioUnitBusType busType,
                        std::vector<std::shared_ptr<AUAudioUnitBus>> busses = {});

    NSUInteger count() const { return busses_.size(); }
    // Null past the end.
    std::shared_ptr<AUAudioUnitBus> operator[](NSUInteger index) const {
        return index < busses_.size() ? busses_[index] : nullptr;
    }
    const std::vector<std::shared_ptr<AUAudioUnitBus>>& busses() const { return busses_; }
    void replaceBusses(std::vector<std::shared_ptr<AUAudioUnitBus>> busses);
    bool isCountChangeable() const { return false; }
    AUAudioUnit* ownerAudioUnit() const;
    AUAudioUnitBusType busType() const { return busType_; }

private:
    std::shared_ptr<ComponentInstanceRecord> owner_;
    AUAudioUnitBusType busType_;
    std::vector<std::shared_ptr<AUAudioUnitBus>> busses_;
};
