#pragma once
// Generator nodes as scenes of the split-invariance harness: a node made fresh for each render
// and played once the engine runs.
#include <functional>
#include <memory>

#include "brindle/testing/BRSplitInvariance.hpp"

// A node made by `make` at the rate and channel count, then `play(node)` once the engine runs
// (`start()` when none is given).
template <class Make>
BRSplitScene BRGeneratorScene(Make make, std::function<void(decltype(make())&)> play = nullptr, double rate = 44100,
                              AVAudioChannelCount channels = 2) {
    auto made = std::make_shared<decltype(make())>();
    return BRSplitGraphScene(
        [make, made] {
            *made = make();
            return std::shared_ptr<BRNode>(*made);
        },
        rate, channels,
        [play, made](const std::shared_ptr<BRNode>&) {
            if (play) play(*made);
            else if constexpr (requires { (*made)->start(); }) (*made)->start();
            made->reset();
        });
}
