#pragma once
// Instantiates a registered unit for a node and attaches it to the shared engine before the
// callback runs; in-process instantiation completes before this returns. Nothing is called when
// no unit can be made.
#include <functional>
#include <memory>

#include "brindle/internals/BRManager.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioUnit.hpp"

inline void BRInstantiateUnit(const AudioComponentDescription& desc,
                              const std::function<void(std::shared_ptr<AVAudioUnit>)>& callback) {
    AVAudioUnit::instantiate(desc, 0, [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError>) {
        if (!unit) return;
        BRManager::engine()->attach(unit);
        callback(std::move(unit));
    });
}
