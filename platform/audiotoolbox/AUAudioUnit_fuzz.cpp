// A unit's full state restored from a JSON text, as a host hands back a saved state: through the
// unit and through the C property API, on a few built-in units, each then rendering two cycles
// with the values it took. Every input starts from the units' default state, reset.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audiotoolbox/AUBuiltInEffect.hpp"
#include "platform/audiotoolbox/AUDelay.hpp"
#include "platform/audiotoolbox/AUDistortion.hpp"
#include "platform/audiotoolbox/AUReverb2.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioComponent.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/foundation/JSONFile.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/testing/FuzzInput.hpp"

namespace {
constexpr AUAudioFrameCount kCycle = 256;

struct Unit {
    std::shared_ptr<AUAudioUnit> unit;
    std::optional<AUAudioUnitState> defaults;
};

// Built on the first call and kept for the whole run with render resources allocated. Registration
// comes first because instantiate finds a unit by its description, and the defaults are taken
// before any input has touched the unit.
std::vector<Unit>& units() {
    static std::vector<Unit> all = [] {
        AUBuiltInEffect::registerAll();
        std::vector<Unit> made;
        for (OSType subType : {AUReverb2::kSubType, AUDelay::kSubType, AUDistortion::kSubType}) {
            AudioComponentDescription desc{};
            desc.componentType = kAudioUnitType_Effect;
            desc.componentSubType = subType;
            desc.componentManufacturer = kAudioUnitManufacturer_Apple;
            auto unit = AUAudioUnit::instantiate(desc);
            unit->allocateRenderResources();
            made.push_back({unit, unit->fullState()});
        }
        return made;
    }();
    return all;
}

void render(AUAudioUnit& unit) {
    static const AudioBufferListPtr list = AudioBufferListCreate(2, kCycle * sizeof(float));
    const AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames,
                                           NSInteger, AudioBufferList* in) {
        // A square wave with a period of 64 frames: 0 to 31 are 0.5, 32 to 63 are -0.5. A cycle of
        // 256 frames holds four whole periods, so the second cycle carries on without a jump.
        for (UInt32 c = 0; c < in->mNumberBuffers; ++c)
            for (AUAudioFrameCount i = 0; i < frames; ++i) AudioBufferListChannel(in, c)[i] = i % 64 < 32 ? 0.5f : -0.5f;
        return AUAudioUnitStatus{noErr};
    };
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Set again for each cycle because the static list would carry over any size a render left
        // in it: 256 * 4 = 1024 bytes.
        for (UInt32 c = 0; c < 2; ++c) list->mBuffers[c].mDataByteSize = kCycle * sizeof(float);
        AudioUnitRenderActionFlags flags = 0;
        ts.mSampleTime = double(cycle * kCycle);
        unit.renderBlock()(&flags, &ts, kCycle, 0, list.get(), pull);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // With -1, libFuzzer keeps the input out of its corpus.
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    AUAudioUnitState state;
    try {
        state = parseJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const NSError&) {
        // Text that does not parse ends here, before units() is called.
        return 0;
    }
    for (auto& [unit, defaults] : units()) {
        // The units outlive the input, so without this and the reset a result could depend on the
        // inputs run earlier.
        unit->setFullState(defaults);
        unit->reset();
        unit->setFullState(state);
        unit->fullState();
        // The property value is the state object itself, passed by address with the size of its
        // type, not JSON text.
        AudioUnitSetProperty(unit->audioUnit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                             sizeof state);
        render(*unit);
    }
    return 0;
}
