#include "tessaline/audio/TessalineInstrument.hpp"

#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/UUID.hpp"
#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/presets/FileConstants.hpp"

namespace {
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
    tremolo = BRTremolo::create(nullptr, 10, 1, std::make_shared<BRTable>(BRTableType::positiveSine, 0.0f, 4096));
    autopan = BRAutoPanner::create(nullptr, 10, 1, std::make_shared<BRTable>(BRTableType::positiveSine, 0.0f, 4096));
    phaserMixer = BalanceMixer::create();
    phaser = BRPhaser::create(nullptr, 100, 800, 1000, 1.5, 1, 1, 0, 0, 30);
    delay = BRStereoDelay::create(nullptr, 2, 0, 0, 0.5, false);
    delayMixer = BalanceMixer::create();
    reverbInputBypass = BRMixer::create();
    reverbOutputAmplifier = BRMixer::create();
    reverb = BRCostelloReverb::create(nullptr, 0.6, 4000);
    reverbMixer = BRMixer::create();
    verbLimiter = BRPeakLimiter::create(nullptr, 0.012, 0.024, 0);
    sfzCollection = std::move(collection);
    masterAttenuator = BRMixer::create();
    masterAmplifier = BRBooster::create(nullptr, 1);
    finalDCBlock = BRDCBlock::create();
    connectNodes();
    setupNodes();
}

void TessalineInstrument::connectNodes() {
    core->sourceMixer >> tremolo;
    tremolo >> phaser;
    tremolo >> phaserMixer->input1Attenuator();
    phaser >> phaserMixer->input2Attentuator();
    phaserMixer >> autopan;
    autopan >> delay;
    autopan >> delayMixer->input1Attenuator();
    delay >> delayMixer->input2Attentuator();
    delayMixer >> reverbInputBypass;
    reverbInputBypass >> reverb >> verbLimiter >> reverbOutputAmplifier;
    delayMixer >> reverbMixer;
    reverbOutputAmplifier >> reverbMixer;
    reverbMixer >> limiter.limiter >> masterAttenuator >> masterAmplifier >> finalDCBlock;
}

void TessalineInstrument::setupNodes() {
    core->sampler1->setMasterVolume(BaseParameter(BaseParameter::layer1Volume).defaultValue());
    core->sampler2->setMasterVolume(BaseParameter(BaseParameter::layer2Volume).defaultValue());
    tremolo->setDepth(BaseParameter(BaseParameter::tremoloDepth).defaultValue());
    phaser->setNotchFrequency(1.1);
    phaser->setDepth(1);
    tremolo->setFrequency(3);
    autopan->setFrequency(0.25);
    autopan->setDepth(0);
    delayMixer->setBalance(0);
    delay->setDryWetMix(0.5);
    delay->setFeedback(0.5);
    delay->setTime(0.3);
    delay->setPingPong(true);
    reverbInputBypass->setVolume(0);
    reverb->setFeedback(BaseParameter(BaseParameter::verbSize).defaultValue());
    verbLimiter->setAttackDuration(0.001);
    verbLimiter->setDecayDuration(0.01);
    verbLimiter->setPreGain(3);
    masterAmplifier->setGain(1);
}
