/*
 * Keeps a node's sound settings in an array indexed by parameter address and forwards each change
 * to the sampler unit. The constructor fills that array and then sets the unit up, sending the
 * values in the sequence of sendOrder. Later property writes pass through setProperty, which sends
 * before it stores. Loading, key maps and notes take another path: they call the kernel's C
 * functions directly and do nothing while there is no kernel.
 */
#include "brindle/samplers/sampler/BRSampler.hpp"

#include <limits>
#include <vector>

#include "brindle/internals/BRSettings.hpp"
#include "brindle/samplers/BRVoiceNodeSetUp.hpp"
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"

namespace {

// Identifiers of the tree parameters the handles stand for, by address.
const char* const handleIdentifiers[10] = {"masterVolume",      "pitchBend",          "vibratoDepth",
                                           "vibratoFrequency",  "voiceVibratoDepth",  "voiceVibratoFrequency",
                                           "filterCutoff",      "filterStrength",     "filterResonance",
                                           "glideRate"};

// The order in which a new node sends its properties.
constexpr AUParameterAddress sendOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13,
                                            14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                            9,  27, 28, 29, 37, 38, 30, 31, 32, 33, 34, 35, 36};

}  // namespace

const AudioComponentDescription& BRSampler::ComponentDescription() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const AudioComponentDescription desc = BRComponentDescription::instrument("BRss");
    return desc;
}

// The initializer list follows parameter addresses, not the order of the arguments: glideRate
// comes late in the signature but sits at index 9, and filterEnable moves to index 20. A value in
// the wrong place would be sent to another parameter. Switches are stored as 1.0 or 0.0 so that
// one array of doubles holds them all.
BRSampler::BRSampler(double masterVolume, double pitchBend, double vibratoDepth, double vibratoFrequency,
                     double voiceVibratoDepth, double voiceVibratoFrequency, double filterCutoff, double filterStrength,
                     double filterResonance, double attackDuration, double holdDuration, double decayDuration,
                     double sustainLevel, double releaseHoldDuration, double releaseDuration, bool restartVoiceLFO,
                     bool filterEnable, double filterAttackDuration, double filterDecayDuration,
                     double filterSustainLevel, double filterReleaseDuration, double pitchAttackDuration,
                     double pitchDecayDuration, double pitchSustainLevel, double pitchReleaseDuration,
                     double pitchADSRSemitones, double glideRate, bool loopThruRelease, bool isMonophonic,
                     bool isLegato, bool isOSC, double oscWidth, bool isVintageFilterADSR, bool isJunoFilter,
                     bool isGlideOn, double userCutoff, double keyATuning, double keyTracking,
                     double filterEnvelopeVelocityScaling)
    : values_{masterVolume,
              pitchBend,
              vibratoDepth,
              vibratoFrequency,
              voiceVibratoDepth,
              voiceVibratoFrequency,
              filterCutoff,
              filterStrength,
              filterResonance,
              glideRate,
              attackDuration,
              holdDuration,
              decayDuration,
              sustainLevel,
              releaseHoldDuration,
              releaseDuration,
              filterAttackDuration,
              filterDecayDuration,
              filterSustainLevel,
              filterReleaseDuration,
              filterEnable ? 1.0 : 0.0,
              restartVoiceLFO ? 1.0 : 0.0,
              pitchAttackDuration,
              pitchDecayDuration,
              pitchSustainLevel,
              pitchReleaseDuration,
              pitchADSRSemitones,
              loopThruRelease ? 1.0 : 0.0,
              isMonophonic ? 1.0 : 0.0,
              isLegato ? 1.0 : 0.0,
              isOSC ? 1.0 : 0.0,
              oscWidth,
              isVintageFilterADSR ? 1.0 : 0.0,
              isJunoFilter ? 1.0 : 0.0,
              isGlideOn ? 1.0 : 0.0,
              userCutoff,
              keyATuning,
              keyTracking,
              filterEnvelopeVelocityScaling},
      rampDuration_(BRSettings::rampDuration()) {
    // Runs in the body because it needs values_ complete and handles_ already constructed.
    internalAU_ = BRSetUpVoiceNode(*this, handleIdentifiers, handles_, sendOrder, values_);
}

// Addresses from 10 up have no handle and give null instead of reading past the array.
std::shared_ptr<AUParameter> BRSampler::parameterHandle(AUParameterAddress address) const {
    return address < handles_.size() ? handles_[address] : nullptr;
}

// The address must be below 39, as values_ is indexed unchecked; the accessors in the header pass
// 0 to 38.
void BRSampler::setProperty(AUParameterAddress address, double value) {
    // The old value goes along with the new one, so values_ may only be overwritten after this
    // call.
    BRSendVoiceNodeProperty(internalAU_.get(), handles_, address, values_[address], value);
    values_[address] = value;
}

void BRSampler::setRampDuration(double seconds) {
    if (internalAU_)
        internalAU_->setParameterWithAddress(static_cast<AUParameterAddress>(BRSamplerParameter::rampDuration),
                                             static_cast<AUValue>(seconds));
    // Stored even without a unit, so the getter reports the last value written.
    rampDuration_ = seconds;
}

// Joins the file's separate channels into one block and passes it to the kernel. False means the
// audio could not be converted; without a kernel the result is still true, but nothing is loaded.
bool BRSampler::loadBRAudioFile(const BRSampleDescriptor& sampleDescriptor, BRAudioFile& file) {
    const auto& channels = file.floatChannelData();
    const std::int64_t frames = file.samplesCount();
    // The division keeps channels times frames within 32 bits without overflowing: a stereo file
    // may have at most 1073741823 frames. Taking at least 1 as the divisor covers a file with no
    // frames.
    if (!channels || channels->empty() || frames < 0 || frames > std::numeric_limits<std::int32_t>::max() ||
        channels->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / std::max<std::int64_t>(frames, 1)))
        return false;
    std::vector<float> joined;
    joined.reserve(channels->size() * static_cast<std::size_t>(frames));
    for (const auto& channel : *channels) {
        // A channel shorter than the stated frame count would be read past its end by the insert
        // below.
        if (channel.size() < static_cast<std::size_t>(frames)) return false;
        // Whole channels follow one another: two channels of three frames become L0 L1 L2 R0 R1
        // R2, which is what isInterleaved = false tells the kernel.
        joined.insert(joined.end(), channel.begin(), channel.begin() + frames);
    }
    BRSampleDataDescriptor d{};
    d.sampleDescriptor = sampleDescriptor;
    d.sampleRate = static_cast<float>(file.sampleRate());
    d.isInterleaved = false;
    d.channelCount = static_cast<std::int32_t>(channels->size());
    d.sampleCount = static_cast<std::int32_t>(frames);
    // Borrowed from joined, whose memory is released when this method returns.
    d.data = joined.data();
    if (kernel()) doBRSamplerLoadData(kernel(), &d);
    return true;
}

void BRSampler::stopAllVoices() {
    if (kernel()) doBRSamplerStopAllVoices(kernel());
}
void BRSampler::restartVoices() {
    if (kernel()) doBRSamplerRestartVoices(kernel());
}
// The descriptor is a copy, but the sample memory it points to still belongs to the caller.
void BRSampler::loadRawSampleData(BRSampleDataDescriptor d) {
    if (kernel()) doBRSamplerLoadData(kernel(), &d);
}
void BRSampler::loadCompressedSampleFile(BRSampleFileDescriptor d) {
    if (kernel()) doBRSamplerLoadCompressedFile(kernel(), &d);
}
void BRSampler::unloadAllSamples() {
    if (kernel()) doBRSamplerUnloadAllSamples(kernel());
}
void BRSampler::setNoteFrequency(std::uint8_t noteNumber, double frequency) {
    // The kernel takes single precision, so the frequency is rounded to the nearest float.
    if (kernel()) doBRSamplerSetNoteFrequency(kernel(), noteNumber, static_cast<float>(frequency));
}
void BRSampler::buildSimpleKeyMap() {
    if (kernel()) doBRSamplerBuildSimpleKeyMap(kernel());
}
void BRSampler::buildKeyMap() {
    if (kernel()) doBRSamplerBuildKeyMap(kernel());
}
// Goes straight to the kernel without touching values_, so loopThruRelease() keeps reporting the
// last value set as a property.
void BRSampler::setLoop(bool thruRelease) {
    if (kernel()) doBRSamplerSetLoopThruRelease(kernel(), thruRelease);
}
// The unnamed third argument is the channel, which has no influence on the note.
void BRSampler::play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t, double perNoteAdjustment) {
    if (kernel()) doBRSamplerPlayNote(kernel(), noteNumber, velocity, perNoteAdjustment);
}
void BRSampler::stop(std::uint8_t noteNumber) {
    if (kernel()) doBRSamplerStopNote(kernel(), noteNumber, false);
}
// Makes the same kernel call as stop, but with the last argument true instead of false.
void BRSampler::silence(std::uint8_t noteNumber) {
    if (kernel()) doBRSamplerStopNote(kernel(), noteNumber, true);
}
void BRSampler::sustainPedal(bool pedalDown) {
    if (kernel()) doBRSamplerSustainPedal(kernel(), pedalDown);
}
