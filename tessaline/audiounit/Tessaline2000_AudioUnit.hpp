#pragma once
// The instrument as a version-3 music-device unit. Each unit owns a private engine in offline
// manual rendering with its own Conductor attached, and every host render call pulls its buffer
// out of that engine. Host MIDI notes go straight to the two-layer bank at their frame offsets, and
// what controllers and the pitch wheel do to the voices (wheels, pedal, All Sound Off, All Notes
// Off) goes there at its frame too; parameter events and the rest of a controller's work take the
// Conductor's render-safe entries, so the render thread never locks or allocates. The host state is the current sound as preset
// dictionaries, applied at once when written.
//
// Decided here: the engine converts no sample rates, so the graph runs at the rate the unit was
// built at (the session's, which a plug-in entry sets from its host first) and the output bus
// refuses any other. The host's frames per buffer set the framework buffer length to the power of two
// that holds them (32 … 4096); a unit asks at most 4096 frames of its engine per call, so a host
// asking for more is refused when render resources are allocated. Units built at the same time
// in one process take turns, since the framework's engine holder is process-wide.
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "platform/avfoundation/AVAudioEngine.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audiounit/BRAUv3ExtensionAudioUnit.hpp"

class PresetsManager;

class Tessaline2000_AudioUnit : public BRAUv3ExtensionAudioUnit {
public:
    static constexpr AVAudioFrameCount kMaximumFramesPerRender = 4096;

    // Throws NSError: no sound assets, or an engine or bus the platform refuses. `sounds` is how the
    // Conductor's layers start. Either way, a layer-sound value the installed sounds lack plays
    // the database's first sound.
    Tessaline2000_AudioUnit(const AudioComponentDescription& componentDescription,
                            AudioComponentInstantiationOptions options = 0,
                            Conductor::InitialSounds sounds = Conductor::InitialSounds::random);
    ~Tessaline2000_AudioUnit() override;

    const std::shared_ptr<AVAudioEngine> engine;
    const std::shared_ptr<Conductor> conductor;
    const std::shared_ptr<PresetsManager> presetsList;

    std::vector<std::shared_ptr<AUAudioUnitPreset>> factoryPresets() override;
    std::shared_ptr<AUAudioUnitPreset> currentPreset() override;
    void setCurrentPreset(std::shared_ptr<AUAudioUnitPreset> preset) override;
    bool supportsUserPresets() const override { return true; }
    bool canProcessInPlace() const override { return true; }

    // The output bus takes only the sample rate the instrument was built at.
    bool shouldChangeToFormat(const std::shared_ptr<AVAudioFormat>& format, AUAudioUnitBus* bus) override;

    std::optional<AUAudioUnitState> fullState() override;
    void setFullState(const std::optional<AUAudioUnitState>& state) override;

    // Throws NSError when the engine refuses the bus format or cannot start.
    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    // The instrument starts afresh: silent, with no held notes and no tails, at the parameters'
    // values (nothing glides to them). Not while rendering.
    void reset() override;

    std::vector<AUParameterAddress> parametersForOverview(NSInteger count) override;

    // The component-description printout ("\nProcess Name: …" and "Tessaline_AU (…)").
    static std::string describe(const AudioComponentDescription& description);
    // A four-character code as its four bytes, most significant first, or "fail" when one is
    // not printable ASCII.
    static std::string fourCharacterCode(OSType code);
    // The buffer-length raw value for a host's frames per buffer: ceil(log2(frames)) in 5 … 12.
    static int bufferLengthRaw(double framesPerBuffer);

private:
    struct Anchor {
        std::atomic<Tessaline2000_AudioUnit*> unit{nullptr};
    };
    struct Built {
        std::shared_ptr<AVAudioEngine> engine;
        std::shared_ptr<Conductor> conductor;
        std::shared_ptr<AVAudioFormat> format;
    };
    static Built build(Conductor::InitialSounds sounds);
    AUInternalRenderBlock makeRenderBlock();
    void handleEvents(const AURenderEvent* events, const AudioTimeStamp* timestamp);
    void handleMIDIEvent(const AUMIDIEvent& event, const AudioTimeStamp* timestamp);

    Tessaline2000_AudioUnit(const AudioComponentDescription& d, AudioComponentInstantiationOptions o, Built built);

    std::shared_ptr<Anchor> anchor_ = std::make_shared<Anchor>();
    double builtSampleRate_ = 0;
};
