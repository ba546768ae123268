#pragma once
// The instrument's whole signal graph, built once and never rewired:
//   layers (GeneratorBank) → tremolo → (tremolo, phaser) balanced → auto-pan
//   → (auto-pan, stereo delay) balanced → dry + limited reverb send summed → final peak limiter
//   → master attenuator → master booster → DC block (`finalDCBlock`, the output).
// The fan-outs rely on a connection keeping a source's earlier destinations.
// Without the sound-assets bundle nothing is built: construction throws an NSError naming the
// places the bundle was looked for.
#include <memory>
#include <string>

#include "brindle/effects/delay/BRStereoDelay.hpp"
#include "brindle/effects/dynamics/BRPeakLimiter.hpp"
#include "brindle/effects/mixing/BRAutoPanner.hpp"
#include "brindle/effects/mixing/BRBooster.hpp"
#include "brindle/effects/modulation/BRPhaser.hpp"
#include "brindle/effects/modulation/BRTremolo.hpp"
#include "brindle/effects/reverb/BRCostelloReverb.hpp"
#include "brindle/filters/BRDCBlock.hpp"
#include "brindle/internals/BRMixer.hpp"
#include "tessaline/audio/BalanceMixer.hpp"
#include "tessaline/audio/GeneratorBank.hpp"
#include "tessaline/audio/SFZCollection.hpp"
#include "tessaline/audio/SmashLimiterNoParameter.hpp"

inline const std::string TessalineErrorDomain = "io.brindle.Tessaline";
constexpr std::int64_t TessalineErrorAssetsBundleMissing = 1;

class TessalineInstrument {
public:
    TessalineInstrument();  // throws NSError without the assets bundle
    TessalineInstrument(const TessalineInstrument&) = delete;
    TessalineInstrument& operator=(const TessalineInstrument&) = delete;

    std::string uid;
    std::shared_ptr<GeneratorBank> core;
    std::shared_ptr<BRTremolo> tremolo;
    std::shared_ptr<BRAutoPanner> autopan;
    std::shared_ptr<BalanceMixer> phaserMixer;
    std::shared_ptr<BRPhaser> phaser;
    std::shared_ptr<BRStereoDelay> delay;
    std::shared_ptr<BalanceMixer> delayMixer;
    std::shared_ptr<BRMixer> reverbInputBypass;
    std::shared_ptr<BRMixer> reverbOutputAmplifier;
    std::shared_ptr<BRCostelloReverb> reverb;
    std::shared_ptr<BRMixer> reverbMixer;
    std::shared_ptr<BRPeakLimiter> verbLimiter;
    std::shared_ptr<SFZCollectionFromBundle> sfzCollection;
    SmashLimiterNoParameter limiter;
    std::shared_ptr<BRMixer> masterAttenuator;
    std::shared_ptr<BRBooster> masterAmplifier;
    std::shared_ptr<BRDCBlock> finalDCBlock;
    // The vibrato depth in semitones the mod wheel reaches at full travel.
    double vibratoSemitones = 0.25;

    void connectNodes();
    void setupNodes();
};
