/*
 * Builds the instrument in one constructor call: the sample collection is found first, then the
 * nodes are made unconnected, wired by connectNodes and given their remaining levels by
 * setupNodes. Both helpers dereference nodes that the constructor has just made, so neither can
 * run earlier. The final limiter comes from its own member, already built when the constructor
 * body starts.
 */
#include "tessaline/audio/TessalineInstrument.hpp"

#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/UUID.hpp"
#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/presets/FileConstants.hpp"

namespace {
// The result is never null: a failed lookup ends in an NSError instead. Its message joins the
// places searched, so that A and B read "A, B".
std::shared_ptr<SFZCollectionFromBundle> bundleCollection() {
    auto collection = SFZCollectionFromBundle::create(FileConstants::assetsBundleID, FileConstants::sfzFolderName);
    if (collection) return collection;
    std::string places;
    for (const auto& place : NSBundle::placesForIdentifier(FileConstants::assetsBundleID))
        places += (places.empty() ? "" : ", ") + place;
    throw NSError(TessalineErrorDomain, TessalineErrorAssetsBundleMissing,
                  {{NSLocalizedDescriptionKey, std::string("The sound-assets bundle \"") +
                                                   FileConstants::assetsBundleID + "\" was not found (looked in " +
                                                   places + ")."}});
}
}  // namespace

TessalineInstrument::TessalineInstrument() {
    uid = UUID().uuidString();
    // Checked first, so a missing bundle leaves no half-built graph in the engine.
    auto collection = bundleCollection();
    core = BRPolyphonicNode::make<GeneratorBank>();
    // Every effect is made at the values it plays with: a later change would glide to them.
    tremolo = BRTremolo::create(nullptr, 3, BaseParameter(BaseParameter::tremoloDepth).defaultValue(),
                                std::make_shared<BRTable>(BRTableType::positiveSine, 0.0f, 4096));
    autopan = BRAutoPanner::create(nullptr, 0.25, 0, std::make_shared<BRTable>(BRTableType::positiveSine, 0.0f, 4096));
    phaserMixer = BalanceMixer::create();
    phaser = BRPhaser::create(nullptr, 100, 800, 1000, 1.1, 1, 1, 0, 0, 30);
    delay = BRStereoDelay::create(nullptr, 2, 0.3, 0.5, 0.5, true);
    delayMixer = BalanceMixer::create();
    reverbInputBypass = BRMixer::create();
    reverbOutputAmplifier = BRMixer::create();
    reverb = BRCostelloReverb::create(nullptr, BaseParameter(BaseParameter::verbSize).defaultValue(), 4000);
    reverbMixer = BRMixer::create();
    verbLimiter = BRPeakLimiter::create(nullptr, 0.001, 0.01, 3);
    sfzCollection = std::move(collection);
    masterAttenuator = BRMixer::create();
    masterAmplifier = BRBooster::create(nullptr, 1);
    finalDCBlock = BRDCBlock::create();
    connectNodes();
    setupNodes();
}

void TessalineInstrument::connectNodes() {
    core->sourceMixer >> tremolo;
    // The phaser is connected before the mixer input, and the engine reports the tremolo's
    // destinations in that order.
    tremolo >> phaser;
    tremolo >> phaserMixer->input1Attenuator();
    phaser >> phaserMixer->input2Attentuator();
    phaserMixer >> autopan;
    autopan >> delay;
    autopan >> delayMixer->input1Attenuator();
    delay >> delayMixer->input2Attentuator();
    delayMixer >> reverbInputBypass;
    reverbInputBypass >> reverb >> verbLimiter >> reverbOutputAmplifier;
    // Has to come before the reverb return on the next line: the mixer fills its buses in
    // connection order, so the dry path gets bus 0 and the return bus 1.
    delayMixer >> reverbMixer;
    reverbOutputAmplifier >> reverbMixer;
    reverbMixer >> limiter.limiter >> masterAttenuator >> masterAmplifier >> finalDCBlock;
}

void TessalineInstrument::setupNodes() {
    core->sampler1->setMasterVolume(BaseParameter(BaseParameter::layer1Volume).defaultValue());
    core->sampler2->setMasterVolume(BaseParameter(BaseParameter::layer2Volume).defaultValue());
    // Balance 0 puts input 1 at full level and input 2 at zero, so only the undelayed signal
    // passes.
    delayMixer->setBalance(0);
    // Closes the reverb send; the dry path bypasses this node and still sounds.
    reverbInputBypass->setVolume(0);
    masterAmplifier->setGain(1);
}
