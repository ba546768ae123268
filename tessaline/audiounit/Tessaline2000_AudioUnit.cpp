/*
 * Turns host calls into work on one private engine and its Conductor. build makes both under a
 * process-wide lock before the base class exists; the private constructor then takes them over,
 * adds the output bus and publishes the unit through its anchor. On each render call the block
 * loads the anchor, passes the events on and lets the engine render straight into the host's
 * buffers. Allocation stops the engine, sets it to the bus format and starts it again, while
 * presets and saved state go through the Conductor.
 */
#include "tessaline/audiounit/Tessaline2000_AudioUnit.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/foundation/OSLogSink.hpp"
#include "tessaline/presets/PresetsManager.hpp"

namespace {
void trace(const std::string& text) {
    os_log_console("deboog: " + text);
}

// The framework's engine holder and output are process-wide: one unit builds at a time.
std::mutex& holderMutex() {
    static std::mutex m;
    return m;
}

// Clears each buffer over its stated byte size, so a failed render gives silence and not old
// samples. Buffers without memory are skipped.
void zero(AudioBufferList* out) {
    if (!out) return;
    for (UInt32 i = 0; i < out->mNumberBuffers; ++i)
        if (out->mBuffers[i].mData) std::memset(out->mBuffers[i].mData, 0, out->mBuffers[i].mDataByteSize);
}

// A JSON string is printed without its quotes; other values are printed as JSON text.
std::string valueText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}
}  // namespace

Tessaline2000_AudioUnit::Built Tessaline2000_AudioUnit::build(Conductor::InitialSounds sounds) {
    // Held until the return, because the settings, engine holder and output used below are shared
    // by the process, and a second build in between would mix two units' graphs.
    std::lock_guard lock(holderMutex());
    // The rate goes in before audioFormat is read, so the engine and the bus get the session's
    // rate.
    BRSettings::setSampleRate(AVAudioSession::sharedInstance()->sampleRate());
    BRSettings::setDisableAVAudioSessionCategoryManagement(true);
    Built b;
    b.format = BRSettings::audioFormat();
    b.engine = std::make_shared<AVAudioEngine>();
    // Rendering for the host from the start: a graph compiled for a device would open one, in the
    // host's process, and report that device's rate and period over the host's.
    try {
        b.engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, b.format,
                                            kMaximumFramesPerRender);
    } catch (const NSError& e) {
        BRLog("Could not init audio unit", BRLogHandle::general(), OSLogType::info, e.localizedDescription());
        throw;
    }
    // The holder gets the engine before the Conductor is made, so that the Conductor's graph is
    // built on this unit's engine.
    BRManager::setEngine(b.engine);
    b.conductor = Conductor::create(nullptr, sounds);
    b.conductor->unknownSoundsFallBack.store(true);
    BRManager::setOutput(b.conductor->instrument->finalDCBlock);
    BRManager::start(nullptr);  // the holder points at this unit's engine here
    return b;
}

// The comma expression logs first and then builds. If build throws, no part of the unit has been
// constructed yet.
Tessaline2000_AudioUnit::Tessaline2000_AudioUnit(const AudioComponentDescription& d,
                                                 AudioComponentInstantiationOptions o, Conductor::InitialSounds sounds)
    : Tessaline2000_AudioUnit(d, o, (trace("AU Init"), build(sounds))) {}

// presetsList is read through the conductor member, since built.conductor has already been moved
// from. This relies on conductor being declared before presetsList.
Tessaline2000_AudioUnit::Tessaline2000_AudioUnit(const AudioComponentDescription& d,
                                                 AudioComponentInstantiationOptions o, Built built)
    : BRAUv3ExtensionAudioUnit(d, o),
      engine(std::move(built.engine)),
      conductor(std::move(built.conductor)),
      presetsList(conductor->presetsList()) {
    // shouldChangeToFormat compares with this rate, so it is set before there is a bus to
    // negotiate over.
    builtSampleRate_ = built.format->sampleRate();
    try {
        setOutputBusArrays();
    } catch (const NSError& e) {
        BRLog("Could not init audio unit", BRLogHandle::general(), OSLogType::info, e.localizedDescription());
        // An exception from this constructor means the destructor will not run, so the engine is
        // stopped here.
        engine->stop();
        throw;
    }
    _parameterTree = conductor->parameterTree;
    anchor_->unit.store(this);
    _internalRenderBlock = makeRenderBlock();
    os_log_console(describe(d));
}

Tessaline2000_AudioUnit::~Tessaline2000_AudioUnit() {
    // Cleared first, so a render call that begins after this finds no unit. A call that has
    // already loaded the pointer goes on using the unit, so the host must have finished rendering
    // by now.
    anchor_->unit.store(nullptr);
    engine->stop();
    // The holder may by now point at a later unit's engine, which has to stay there; hence the
    // comparison, under the same lock that build takes.
    std::lock_guard lock(holderMutex());
    // The holder lets go of this unit's engine so everything the unit made is freed with it.
    if (BRManager::engine() == engine) BRManager::setEngine(std::make_shared<AVAudioEngine>());
}

std::string Tessaline2000_AudioUnit::fourCharacterCode(OSType code) {
    std::string text;
    // Bytes are taken from the top down: 0x61756D75 gives "aumu", while a code with a zero byte
    // gives "fail".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((code >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) return "fail";
        text += static_cast<char>(c);
    }
    return text;
}

std::string Tessaline2000_AudioUnit::describe(const AudioComponentDescription& d) {
    char flags[32];
    // The width of ten includes the 0x prefix, so flags of 2 print as 0x00000002.
    std::snprintf(flags, sizeof flags, "%#010x", d.componentFlags);
    return "\nProcess Name: " + std::string(program_invocation_short_name) + " PID: " + std::to_string(getpid()) +
           "\n" + "Tessaline_AU (\n          type: " + fourCharacterCode(d.componentType) +
           "\n       subtype: " + fourCharacterCode(d.componentSubType) +
           "\n  manufacturer: " + fourCharacterCode(d.componentManufacturer) + "\n         flags: " + flags +
           "\n)\n";
}

int Tessaline2000_AudioUnit::bufferLengthRaw(double framesPerBuffer) {
    // Written as a negated test so that NaN, which compares false with everything, also ends here
    // along with values up to 1.
    if (!(framesPerBuffer > 1)) return 5;
    // 441 frames have a log2 of about 8.8 and give 9, a length of 512. Exactly 512 also gives 9,
    // 513 gives 10, and 8192 is held to 12.
    return std::clamp(static_cast<int>(std::ceil(std::log2(framesPerBuffer))), 5, 12);
}

// The block captures the shared anchor and not the unit, so a copy that the host keeps after the
// unit is gone reads a null pointer and returns 1.
AUInternalRenderBlock Tessaline2000_AudioUnit::makeRenderBlock() {
    return [anchor = anchor_](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp,
                              AUAudioFrameCount frameCount, NSInteger, AudioBufferList* outputData,
                              const AURenderEvent* events, const AURenderPullInputBlock&) -> AUAudioUnitStatus {
        // The acquire load pairs with the constructor's store, so a thread that sees the pointer
        // also sees the engine and conductor set before it.
        Tessaline2000_AudioUnit* unit = anchor->unit.load(std::memory_order_acquire);
        if (!unit) return 1;
        // Events go first, because their offsets count frames of the buffer about to be rendered.
        if (events) unit->handleEvents(events, timestamp);
        // Offline, nothing waits on this thread: the control thread's work is done first, so the
        // call renders exactly what its events asked for.
        if (unit->isRenderingOffline()) unit->conductor->applyPendingChanges();
        OSStatus error = noErr;
        // Lack of input data counts as success: the host's pull block is not used here, so no host
        // input is expected.
        const auto status = unit->engine->manualRenderingBlock()(frameCount, outputData, &error);
        if (status == AVAudioEngineManualRenderingStatus::success ||
            status == AVAudioEngineManualRenderingStatus::insufficientDataFromInputNode)
            return noErr;
        // Any other status sends out silence. The engine's own error is returned if it gave one,
        // otherwise a code picked from the status.
        zero(outputData);
        if (error != noErr) return error;
        return status == AVAudioEngineManualRenderingStatus::cannotDoInCurrentContext
                   ? kAudioUnitErr_CannotDoInCurrentContext
                   : kAudio_ParamError;
    };
}

void Tessaline2000_AudioUnit::handleEvents(const AURenderEvent* event, const AudioTimeStamp* timestamp) {
    for (; event; event = event->head.next) {
        switch (event->head.eventType) {
        case AURenderEventType::Parameter:
        case AURenderEventType::ParameterRamp:
            // A ramp is treated as a plain change: its target value is passed on, but neither its
            // duration nor the event's time.
            conductor->setParameterFromRenderThread(event->parameter.parameterAddress, event->parameter.value);
            break;
        case AURenderEventType::MIDI:
            handleMIDIEvent(event->MIDI, timestamp);
            break;
        default:
            break;
        }
    }
}

void Tessaline2000_AudioUnit::handleMIDIEvent(const AUMIDIEvent& event, const AudioTimeStamp* timestamp) {
    const auto now = static_cast<AUEventSampleTime>(timestamp ? timestamp->mSampleTime : 0);
    // Event times are absolute, so the buffer's start is subtracted: an event at 48100 in a buffer
    // starting at 48000 lands on frame 100. A time already past gives a negative difference and is
    // played at frame 0.
    const AUEventSampleTime ahead = event.eventSampleTime - now;
    const auto offset = static_cast<std::uint32_t>(std::clamp<AUEventSampleTime>(ahead, 0, UINT32_MAX));
    const std::uint8_t status = event.data[0], data1 = event.data[1], data2 = event.data[2];
    // Bytes below 0x80 are not status bytes, and those from 0xF0 up are system messages, which
    // carry no channel.
    if (status < 0x80 || status >= 0xF0) return;
    const std::uint8_t channel = status & 0x0F;
    GeneratorBank& bank = *conductor->instrument->core;
    switch (status & 0xF0) {
    case 0x90:
        // By MIDI convention a note-on with velocity 0 is a note-off, so it falls through to the
        // stop calls. The velocity is tapered once and shared by both layers.
        if (data2 > 0) {
            const std::uint8_t velocity = conductor->applyVelocityTaper(data2);
            bank.playLayer1(data1, velocity, channel, offset);
            bank.playLayer2(data1, velocity, channel, offset);
            break;
        }
        [[fallthrough]];
    case 0x80:
        bank.stopLayer1(data1, channel, offset);
        bank.stopLayer2(data1, channel, offset);
        break;
    // The voices' part at its frame here; the rest (learned parameters, notices) on the control thread.
    case 0xB0:
        conductor->controllerAtFrame(data1, data2, channel, offset);
        conductor->sendFromRenderThread({Conductor::RenderMIDIMessage::controller, channel, data1, data2});
        break;
    case 0xE0:
        // The wheel is a 14-bit value with its low seven bits first: 0 and 64 give 8192, the
        // centre.
        conductor->pitchWheelAtFrame(static_cast<std::uint16_t>(data1 + 128 * data2), offset);
        conductor->sendFromRenderThread({Conductor::RenderMIDIMessage::pitchWheel, channel, data1, data2});
        break;
    default:
        // Key pressure, program change and channel pressure end here; the message carries their
        // channel and data but not their status byte.
        conductor->sendFromRenderThread({Conductor::RenderMIDIMessage::unhandled, channel, data1, data2});
        break;
    }
}

bool Tessaline2000_AudioUnit::shouldChangeToFormat(const std::shared_ptr<AVAudioFormat>& format, AUAudioUnitBus*) {
    // The rates must match exactly and a null format is refused; the channel count plays no part.
    return format && format->sampleRate() == builtSampleRate_;
}

std::vector<std::shared_ptr<AUAudioUnitPreset>> Tessaline2000_AudioUnit::factoryPresets() {
    std::vector<std::shared_ptr<AUAudioUnitPreset>> list;
    for (const InstrumentPreset& p : presetsList->allPresets()) {
        auto preset = std::make_shared<AUAudioUnitPreset>();
        preset->setName(p.name);
        preset->setNumber(static_cast<NSInteger>(p.position));
        list.push_back(std::move(preset));
    }
    return list;
}

// The returned object is never null, but its name and number are filled in here just when the
// Conductor has a current preset.
std::shared_ptr<AUAudioUnitPreset> Tessaline2000_AudioUnit::currentPreset() {
    auto preset = std::make_shared<AUAudioUnitPreset>();
    if (const auto current = conductor->currentPreset()) {
        preset->setName(current->name);
        preset->setNumber(static_cast<NSInteger>(current->position));
    }
    return preset;
}

void Tessaline2000_AudioUnit::setCurrentPreset(std::shared_ptr<AUAudioUnitPreset> preset) {
    if (!preset || !preset->name()) return;
    // The match is by name, not number. The first preset with the name wins, and an unknown name
    // changes nothing.
    for (const InstrumentPreset& p : presetsList->allPresets())
        if (p.name == *preset->name()) {
            conductor->applyPresetAndMakeCurrent(p);
            return;
        }
}

std::optional<AUAudioUnitState> Tessaline2000_AudioUnit::fullState() {
    AUAudioUnitState state = AUAudioUnitState::object();
    // This is a snapshot of the live parameters, so edits made since a preset was loaded are
    // saved. The preset itself goes under a key of its own below, and a dictionary that cannot be
    // made leaves its key out.
    const auto saved = InstrumentPreset::snapshot("savedState", conductor->allParameters(),
                                                  InstrumentPreset::kDefaultInfoText, 0, 0, ModwheelDestination::vibrato);
    if (auto dict = saved.dictionary()) {
        state["appStatePreset"] = std::move(*dict);
        trace("updating appStatePreset");
    }
    if (const auto current = conductor->currentPreset())
        if (auto dict = current->dictionary()) {
            state["lastLoadedPreset"] = std::move(*dict);
            trace("updating lastLoadedPreset");
        }
    return state;
}

void Tessaline2000_AudioUnit::setFullState(const std::optional<AUAudioUnitState>& state) {
    // Applied at once, on the caller's thread, so a read or a bounce right after sees it.
    if (!state || !state->is_object()) return;
    // Three layouts are tried in turn: a preset under appStatePreset, one under
    // savedStatePresetDict, and last the state object itself read as a preset. The first is
    // applied and made current; the other two just set values.
    const auto app = state->find("appStatePreset");
    if (app != state->end() && app->is_object()) {
        for (const auto& [key, value] : app->items()) os_log_console(key + ": " + valueText(value));
        const InstrumentPreset preset = InstrumentPreset::fromDictionary(*app);
        conductor->applyPresetAndMakeCurrent(preset);
        os_log_console("***");
        for (const auto& pair : preset.parameterValues)
            if (pair) os_log_console("State Preset " + pair->identifier() + ": " + swiftDescription(pair->value()));
        return;
    }
    const auto old = state->find("savedStatePresetDict");
    InstrumentPreset preset;
    if (old != state->end() && old->is_object()) {
        preset = InstrumentPreset::fromDictionary(*old, false);
        trace("getting values from saved state in v1.0 key");
    } else {
        preset = InstrumentPreset::fromDictionary(*state, false);
        trace("getting values from saved state in old style no key");
    }
    conductor->applyPresetValues(preset);
}

void Tessaline2000_AudioUnit::allocateRenderResources() {
    // Checked before the engine is touched, so a refusal leaves it as it was. 4096 passes and 4097
    // throws.
    if (maximumFramesToRender() > kMaximumFramesPerRender)
        throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_TooManyFramesToProcess,
                      {{NSLocalizedDescriptionKey, std::string("at most 4096 frames per render call")}});
    // The engine has to be stopped before its manual rendering mode can be set again.
    engine->stop();
    engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, outputBus->format(),
                                      kMaximumFramesPerRender);
    BRSettings::setDisableAVAudioSessionCategoryManagement(true);
    const auto& session = AVAudioSession::sharedInstance();
    // Rounding removes the error of a duration held in seconds: a product a hair above 512 would
    // otherwise move the buffer length up from 512 to 1024. At 48000 Hz, 0.01 s gives 480 frames
    // and so a length of 512.
    const double frames = std::round(session->sampleRate() * session->ioBufferDuration());
    // With no usable duration the current buffer length stays.
    if (frames > 0)
        if (const auto length = BRSettings::BufferLength::fromRaw(bufferLengthRaw(frames)))
            BRSettings::setBufferLength(*length);
    // Set again because the settings are process-wide and another unit may have been built since.
    BRSettings::setSampleRate(outputBus->format()->sampleRate());
    // Only this unit's engine: the holder points at whichever unit was made last.
    engine->start();
    // Comes last, so the host's blocks are stored once the engine runs; if start throws, they are
    // not.
    BRAUv3ExtensionAudioUnit::allocateRenderResources();
}

void Tessaline2000_AudioUnit::reset() {
    // Remembered so that a reset between deallocation and the next allocation does not start a
    // stopped engine.
    const bool running = engine->isRunning();
    engine->stop();
    // Each unit's render state is made again: voices, delay lines, reverb and filter memories.
    engine->renewRenderResources();
    if (running) engine->start();
}

void Tessaline2000_AudioUnit::deallocateRenderResources() {
    // The engine stops before the base class lets go of its resources and the host's blocks.
    engine->stop();
    BRAUv3ExtensionAudioUnit::deallocateRenderResources();
}

std::vector<AUParameterAddress> Tessaline2000_AudioUnit::parametersForOverview(NSInteger count) {
    trace("Host wants the best " + std::to_string(count) + " parameters");
    auto address = [&](const InstrumentParameter& p) { return p.param->address(); };
    Conductor& c = *conductor;
    // Counts of 1, 4 and 8 have chosen sets, led by the envelope controls. Any other count takes
    // parameters from the front of the tree, so 3 gives its first three.
    switch (count) {
    case 1:
        return {address(c.attackControl)};
    case 4:
        return {address(c.attackControl), address(c.decayControl), address(c.sustainControl),
                address(c.releaseControl)};
    case 8:
        return {address(c.attackControl),       address(c.decayControl),       address(c.sustainControl),
                address(c.releaseControl),      address(c.phaserEnableControl), address(c.phaserSpeedControl),
                address(c.layer1VolumeControl), address(c.layer2VolumeControl)};
    default:
        break;
    }
    std::vector<AUParameterAddress> list;
    // A zero or negative count, or a unit without a tree, gives an empty list.
    if (count <= 0 || !_parameterTree) return list;
    for (const auto& p : _parameterTree->allParameters()) {
        // Stops at the requested count; a shorter tree gives all it has.
        if (static_cast<NSInteger>(list.size()) >= count) break;
        list.push_back(p->address());
    }
    return list;
}
