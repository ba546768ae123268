#pragma once
// The instrument's engine controller: it owns the signal graph, the forty parameters and their
// parameter tree, and turns parameter values, presets, the pitch and mod wheels, the sustain pedal
// and velocities into graph settings. It is also the MIDI listener of the standalone program and
// holds the engine's sleep, wake, interruption and route-change handlers.
//
// One control path. Every parameter change is a change of its AUParameter's value; the tree's
// observer runs `parameterChanged` under the control lock, on the caller's thread (screens,
// presets, MIDI learn, the mod wheel, hosts). A render thread never takes that lock: it calls
// `setParameterFromRenderThread`, which stores the value atomically (reads give it at once) and
// flags it, lock- and allocation-free, for the Conductor's control thread, which applies it at
// once, notifications and sound loads included. An offline host calls `applyPendingChanges`
// before each render so a bounce follows its automation exactly.
//
// Settings the screens write while MIDI plays (channel, omni, hold, taper, bend ranges, background
// audio) are atomics; learned controllers change through `setMIDIControllers`.
//
// Notices go to `LocalNotificationCenter`: parameter changes, "PresetLoaded" and the MIDI echoes
// with `&uid` as object, the audio-session notices with the Conductor as object.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "brindle/generators/BROscillator.hpp"
#include "brindle/midi/BRMIDI.hpp"
#include "brindle/midi/BRMIDICycleClock.hpp"
#include "brindle/midi/BRMIDIListener.hpp"
#include "platform/audiotoolbox/AUParameterTree.hpp"
#include "platform/audiotoolbox/MPSCQueue.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSNotificationCenter.hpp"
#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/audio/InstrumentParameter.hpp"
#include "tessaline/audio/MIDICCDefinition.hpp"
#include "tessaline/audio/MIDIInput.hpp"
#include "tessaline/audio/TessalineInstrument.hpp"
#include "tessaline/presets/InstrumentPreset.hpp"

class PresetsManager;

class Conductor : public BRMIDIListener, public std::enable_shared_from_this<Conductor> {
public:
    // An index drawn uniformly below `count` (count > 0).
    using RandomIndex = std::function<std::size_t(std::size_t count)>;

    // How a new Conductor's layers start: a random sound of the database each (the program's), or
    // the sound parameters' defaults (a plug-in, whose host says what plays).
    enum class InitialSounds { random, defaults };

    // Builds the instrument, applies every default and gives each layer a random sound of the
    // database (the system's random source unless one is given) unless told to keep the defaults.
    // Throws NSError without the sound-assets bundle.
    static std::shared_ptr<Conductor> create(RandomIndex random = nullptr, InitialSounds sounds = InitialSounds::random);
    ~Conductor() override;
    Conductor(const Conductor&) = delete;
    Conductor& operator=(const Conductor&) = delete;

    const std::string uid;
    const std::unique_ptr<TessalineInstrument> instrument;
    const std::shared_ptr<BRMIDI> midi;
    // A square-table oscillator that is never connected nor started.
    const std::shared_ptr<BROscillator> testOsc;
    DispatchQueue audioQueue{"audioQueue"};  // nothing is submitted to it
    std::shared_ptr<AUParameterTree> parameterTree;

    InstrumentParameter volumeMasterControl{BaseParameter::mainVolume, defaultOf(BaseParameter::mainVolume)};
    InstrumentParameter tremoloDepthControl{BaseParameter::tremoloDepth, defaultOf(BaseParameter::tremoloDepth)};
    InstrumentParameter layer1VolumeControl{BaseParameter::layer1Volume, defaultOf(BaseParameter::layer1Volume)};
    InstrumentParameter layer2VolumeControl{BaseParameter::layer2Volume, defaultOf(BaseParameter::layer2Volume)};
    InstrumentParameter layer1SoundControl{BaseParameter::layer1Sound, defaultOf(BaseParameter::layer1Sound)};
    InstrumentParameter layer2SoundControl{BaseParameter::layer2Sound, defaultOf(BaseParameter::layer2Sound)};
    InstrumentParameter reverbEnableControl{BaseParameter::verbEnable, defaultOf(BaseParameter::verbEnable)};
    InstrumentParameter reverbSizeControl{BaseParameter::verbSize, defaultOf(BaseParameter::verbSize)};
    InstrumentParameter reverbMixControl{BaseParameter::verbMix, defaultOf(BaseParameter::verbMix)};
    InstrumentParameter limiterControl{BaseParameter::limiterAmount, defaultOf(BaseParameter::limiterAmount)};
    InstrumentParameter autopanControl{BaseParameter::autopanAmount, defaultOf(BaseParameter::autopanAmount)};
    InstrumentParameter delayEnableControl{BaseParameter::delayEnable, defaultOf(BaseParameter::delayEnable)};
    InstrumentParameter delayMixControl{BaseParameter::delayMix, defaultOf(BaseParameter::delayMix)};
    InstrumentParameter delayTimeControl{BaseParameter::delayTime, defaultOf(BaseParameter::delayTime)};
    InstrumentParameter delayFeedbackControl{BaseParameter::delayFeedback, defaultOf(BaseParameter::delayFeedback)};
    InstrumentParameter monoEnableControl{BaseParameter::monoEnable, defaultOf(BaseParameter::monoEnable)};
    InstrumentParameter glideTimeControl{BaseParameter::glideTime, defaultOf(BaseParameter::glideTime)};
    InstrumentParameter attackControl{BaseParameter::attack, defaultOf(BaseParameter::attack)};
    InstrumentParameter decayControl{BaseParameter::decay, defaultOf(BaseParameter::decay)};
    InstrumentParameter sustainControl{BaseParameter::sustain, defaultOf(BaseParameter::sustain)};
    InstrumentParameter releaseControl{BaseParameter::release, defaultOf(BaseParameter::release)};
    InstrumentParameter layer1SemiControl{BaseParameter::layer1Semi, defaultOf(BaseParameter::layer1Semi)};
    InstrumentParameter layer1DetuneControl{BaseParameter::layer1Detune, defaultOf(BaseParameter::layer1Detune)};
    InstrumentParameter layer1PanControl{BaseParameter::layer1Pan, defaultOf(BaseParameter::layer1Pan)};
    InstrumentParameter layer2SemiControl{BaseParameter::layer2Semi, defaultOf(BaseParameter::layer2Semi)};
    InstrumentParameter layer2DetuneControl{BaseParameter::layer2Detune, defaultOf(BaseParameter::layer2Detune)};
    InstrumentParameter layer2PanControl{BaseParameter::layer2Pan, defaultOf(BaseParameter::layer2Pan)};
    InstrumentParameter phaserEnableControl{BaseParameter::phaserEnable, defaultOf(BaseParameter::phaserEnable)};
    InstrumentParameter phaserSpeedControl{BaseParameter::phaserSpeed, defaultOf(BaseParameter::phaserSpeed)};
    InstrumentParameter phaserFeedbackControl{BaseParameter::phaserFeedback, defaultOf(BaseParameter::phaserFeedback)};
    InstrumentParameter phaserNotchControl{BaseParameter::phaserNotch, defaultOf(BaseParameter::phaserNotch)};
    InstrumentParameter filterEnableControl{BaseParameter::filterEnable, defaultOf(BaseParameter::filterEnable)};
    InstrumentParameter filterCutoffControl{BaseParameter::filterCutoff, defaultOf(BaseParameter::filterCutoff)};
    InstrumentParameter filterRezControl{BaseParameter::filterRez, defaultOf(BaseParameter::filterRez)};
    InstrumentParameter filterTrackingControl{BaseParameter::filterTracking, defaultOf(BaseParameter::filterTracking)};
    InstrumentParameter filterAttackControl{BaseParameter::filterAttack, defaultOf(BaseParameter::filterAttack)};
    InstrumentParameter filterDecayControl{BaseParameter::filterDecay, defaultOf(BaseParameter::filterDecay)};
    InstrumentParameter filterSustainControl{BaseParameter::filterSustain, defaultOf(BaseParameter::filterSustain)};
    InstrumentParameter filterReleaseControl{BaseParameter::filterRelease, defaultOf(BaseParameter::filterRelease)};
    InstrumentParameter filterStrengthControl{BaseParameter::filterStength, defaultOf(BaseParameter::filterStength)};

    std::atomic<float> pitchBendUpperSemitones{2};
    std::atomic<float> pitchBendLowerSemitones{2};
    std::atomic<double> velocityTaper{1};  // > 0: the screens set 0.4, 1 or 4
    std::atomic<bool> omniMode{true};
    std::atomic<std::uint8_t> midiChannelIn{0};
    std::atomic<bool> holdMode{false};
    std::atomic<bool> backgroundAudioEnabled{false};
    std::atomic<bool> isSleeping{false};
    // Inside a host, a layer-sound value the installed sounds lack plays the database's first sound
    // (and the log says so), so what plays follows from the value alone; the standalone program
    // keeps the layer's sound.
    std::atomic<bool> unknownSoundsFallBack{false};

    // The controls in the order of the tree, of presets and of MIDI-learn records.
    std::vector<InstrumentParameter*> allParameters();
    InstrumentParameter& control(BaseParameter parameter);

    // The tree's three callbacks.
    void parameterChanged(AUParameter& param, AUValue value);
    AUValue currentValue(const AUParameter& param);
    // The value the instrument plays for a control, as the tree reads it (under the control lock).
    float playedValue(const InstrumentParameter& p);
    std::string valueString(const AUParameter& param, const AUValue* value) const;
    void postParameterChange(BaseParameter parameter, float value);

    // Any thread, the render thread included: no lock, no allocation, no waiting. Addresses
    // outside 0 … 39 are ignored.
    void setParameterFromRenderThread(AUParameterAddress address, AUValue value);
    // A host's controller, pitch-wheel or unhandled MIDI message from the render thread: queued
    // without lock or allocation and handled on the control thread ("MIDIController" notice and
    // controller handling, the pitch wheel, the trace line). A full queue drops the message.
    struct RenderMIDIMessage {
        enum Kind : std::uint8_t { controller, pitchWheel, unhandled } kind = unhandled;
        std::uint8_t channel = 0, data1 = 0, data2 = 0;
    };
    void sendFromRenderThread(const RenderMIDIMessage& message);
    // Applies what the render thread left, values and messages, here and now (not on a render
    // thread).
    void applyPendingChanges();

    std::optional<InstrumentPreset> currentPreset() const;
    void setCurrentPreset(const InstrumentPreset& preset);
    // Makes it current without the "PresetLoaded" notice (the preset browser posts its own).
    void replaceCurrentPreset(const InstrumentPreset& preset);
    void applyPresetValues(const InstrumentPreset& preset);
    // Both of the above under one hold of the control lock, so no other writer comes between.
    void applyPresetAndMakeCurrent(const InstrumentPreset& preset);
    // The program's presets manager, made (and loaded) on first use.
    std::shared_ptr<PresetsManager> presetsList() const;

    // A note-on's velocity through the taper; never 0 for a velocity above 0.
    std::uint8_t applyVelocityTaper(std::uint8_t velocity) const;
    // 0 … 1, 0.5 the centre.
    void setPitchWheel(float position);
    // Any thread, the render thread included (no lock, no allocation): what MIDI does to the
    // voices, `offset` frames into the layers' next render (the one in progress, from a render
    // thread), like a note. A controller passes the channel filter first; then the mod wheel's
    // vibrato, the sustain pedal, All Sound Off (120) and All Notes Off (123, dropped while hold
    // is on, like the key releases it stands for) act there. The pitch wheel takes any channel.
    void controllerAtFrame(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, std::uint64_t offset);
    void pitchWheelAtFrame(std::uint16_t value, std::uint64_t offset);
    void sustainPedal(bool pedalDown);
    std::uint8_t modValue() const { return modValue_.load(); }
    void setModValue(std::uint8_t value);
    ModwheelDestination modwheelDest() const { return ModwheelDestination::fromRaw(modwheelDest_.load()).value(); }
    void setModwheelDest(ModwheelDestination destination);

    // MIDI input and learn.
    void receivedMIDINoteOn(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, MIDIPortID portID,
                            MIDITimeStamp offset) override;
    void receivedMIDINoteOff(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, MIDIPortID portID,
                             MIDITimeStamp offset) override;
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIAftertouch(std::uint8_t, std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) override {}
    void receivedMIDIAftertouch(std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) override {}
    void receivedMIDIPitchWheel(std::uint16_t pitchWheelValue, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;
    void receivedMIDIProgramChange(std::uint8_t, std::uint8_t, MIDIPortID, MIDITimeStamp) override {}
    void receivedMIDISystemCommand(const std::vector<std::uint8_t>&, MIDIPortID, MIDITimeStamp) override {}
    void receivedMIDISetupChange() override { refreshMIDIInputs(); }
    // Opens every source not listed yet; the list only grows.
    void refreshMIDIInputs();
    std::vector<MIDIInput> midiInputs() const;
    // Opens or closes a listed input; a closed one stays closed when the list is refreshed.
    void setMIDIInputOpen(const std::string& name, bool open);
    std::vector<MIDICCDefinition> midiCCDefinitions() const;
    void setMIDIControllers(BaseParameter parameter, std::vector<std::uint8_t> controllers);

    // Engine life cycle, for the program to subscribe.
    // The standalone program's session (playback, kept while muted) and its observers of route
    // changes and of the application leaving and regaining the foreground, on the default centre.
    // The observers hold the Conductor weakly; the program may keep them for good.
    void setupAudioSession();
    std::vector<NSNotificationToken> addAppStateObservers();
    // Unless background audio is on, or "Don't Sleep Mode" (the idle timer disabled) holds it on.
    void sleepIfNeeded();
    void wakeIfNeeded();
    void handleInterruption(const NSNotification& notification);
    void handleRouteChange(const NSNotification& notification);

private:
    struct Anchor;
    Conductor(RandomIndex random, InitialSounds sounds);
    static float defaultOf(BaseParameter p) { return p.defaultNormalizedValue(); }
    void setUp();
    void pickRandomSounds();
    bool passes(std::uint8_t channel) const { return omniMode.load() || channel == midiChannelIn.load(); }
    void noteOff(std::uint8_t note, std::uint8_t channel, MIDITimeStamp offset);
    // A controller's part away from the voices: learned parameters, the mod wheel's parameter
    // destinations and its notice (control threads).
    void controllerParameters(std::uint8_t controller, std::uint8_t value);
    void modWheelParameters(std::uint8_t value);
    float bendFor(float position) const;
    void post(const std::string& name, NSUserInfo userInfo);
    void controlLoop();
    void applyRenderValues();

    RandomIndex random_;
    InitialSounds initialSounds_;
    mutable std::recursive_mutex control_;
    std::shared_ptr<Anchor> anchor_;
    std::vector<MIDIInput> midiInputs_;
    std::optional<InstrumentPreset> currentPreset_;
    std::atomic<std::uint8_t> modValue_{0};
    std::atomic<int> modwheelDest_{ModwheelDestination::vibrato};

    // Values left by a render thread: the latest per address, a count of writes and of applied
    // writes (they differ while one waits), and a bit per waiting address.
    std::array<std::atomic<AUValue>, BaseParameter::count> renderValue_{};
    std::array<std::atomic<std::uint32_t>, BaseParameter::count> renderWrites_{};
    std::array<std::atomic<std::uint32_t>, BaseParameter::count> appliedWrites_{};
    std::atomic<std::uint64_t> renderPending_{0};
    std::atomic<std::uint32_t> wake_{0};
    MPSCQueue<RenderMIDIMessage> renderMessages_{256};
    std::atomic<bool> stopping_{false};
    std::thread controlThread_;

    // Notes the start of every render cycle of the instrument, onto which the time stamps of
    // MIDI input are mapped.
    struct MIDICycleWatch {
        explicit MIDICycleWatch(TessalineInstrument& instrument);
        ~MIDICycleWatch();
        MIDICycleWatch(const MIDICycleWatch&) = delete;
        MIDICycleWatch& operator=(const MIDICycleWatch&) = delete;
        // The frame of the next cycle at which an event stamped `stamp` plays.
        std::uint64_t offset(MIDITimeStamp stamp) const;

        const std::shared_ptr<BRMIDICycleClock> clock = std::make_shared<BRMIDICycleClock>();
        std::shared_ptr<AUAudioUnit> unit;
        NSInteger token = 0;
    };
    MIDICycleWatch midiCycles_{*instrument};
};
