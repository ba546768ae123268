#include "tessaline/plugin/TessalineLV2Plugin.hpp"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/audiotoolbox/ScopedFlushToZero.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/coremidi/MIDIServer.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/foundation/JSONFile.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/foundation/OSLogSink.hpp"
#include "tessaline/presets/FileConstants.hpp"

namespace {
using Unit = Tessaline2000_AudioUnit;

// The session and the framework's settings are process-wide: instances are made one at a time.
std::mutex& makingMutex() {
    static std::mutex m;
    return m;
}

constexpr OSType code(const char (&s)[5]) {
    return OSType(std::uint8_t(s[0])) << 24 | OSType(std::uint8_t(s[1])) << 16 | OSType(std::uint8_t(s[2])) << 8 |
           OSType(std::uint8_t(s[3]));
}
const AudioComponentDescription kDescription{code("aumu"), code("t2k0"), code("Brnd"), 0, 0};

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (auto f = features; f && *f; ++f)
        if (std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

// The frames the host renders per call at most, as its options tell (nothing when it says nothing).
std::optional<std::uint32_t> hostBlockLength(const LV2_Options_Option* options, LV2_URID atomInt,
                                             LV2_URID maxBlock, LV2_URID nominalBlock) {
    std::optional<std::uint32_t> maximum, nominal;
    for (auto o = options; o && o->key; ++o) {
        if (o->type != atomInt || o->size != sizeof(int32_t) || !o->value) continue;
        const int32_t value = *static_cast<const int32_t*>(o->value);
        if (value <= 0) continue;
        if (o->key == maxBlock) maximum = static_cast<std::uint32_t>(value);
        if (o->key == nominalBlock) nominal = static_cast<std::uint32_t>(value);
    }
    return maximum ? maximum : nominal;
}

// Inside a host: its log when it offered one, else stderr.
void say(const std::string& text) { os_log_with_type(OS_LOG_DEFAULT(), OSLogType::error, "Tessaline: " + text); }

// The assets the bundle carries, unless $TESSALINE_ASSETS names others.
void useBundleAssets(const char* bundlePath) {
    std::error_code ec;
    const auto folder = std::filesystem::path(bundlePath ? bundlePath : "") / "Tessaline_Assets";
    NSBundle::setModuleAssetsPath(bundlePath && std::filesystem::is_directory(folder, ec) ? folder.string() : "");
    // Looked up afresh for each instance: the environment may have changed since the last one.
    FileConstants::resetSoundsFolderPath();
    FileConstants::resetSharedContainerPath();
}
}  // namespace

std::unique_ptr<TessalineLV2Plugin> TessalineLV2Plugin::create(double sampleRate, const char* bundlePath,
                                                                const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    auto log = std::make_unique<TessalineLV2Log>(static_cast<const LV2_Log_Log*>(feature(features, LV2_LOG__log)), map);
    if (!map) {
        say("the host offers no urid:map");
        return nullptr;
    }
    if (!(sampleRate > 0)) {
        say("the host's sample rate " + swiftDescription(sampleRate) + " is not usable");
        return nullptr;
    }
    URIDs urids;
    auto id = [&](const char* uri) { return map->map(map->handle, uri); };
    urids.atomInt = id(LV2_ATOM__Int);
    urids.atomString = id(LV2_ATOM__String);
    urids.atomLiteral = id(LV2_ATOM__Literal);
    urids.atomSequence = id(LV2_ATOM__Sequence);
    urids.midiEvent = id(LV2_MIDI__MidiEvent);
    urids.maxBlockLength = id(LV2_BUF_SIZE__maxBlockLength);
    urids.nominalBlockLength = id(LV2_BUF_SIZE__nominalBlockLength);
    urids.fullState = id(TessalineLV2::kStateURI);
    const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    const std::uint32_t block =
        std::min(hostBlockLength(options, urids.atomInt, urids.maxBlockLength, urids.nominalBlockLength)
                     .value_or(Unit::kMaximumFramesPerRender),
                 Unit::kMaximumFramesPerRender);

    std::lock_guard lock(makingMutex());
    try {
        // Inside a host: no system MIDI ports, and the host's rate and block length.
        MIDIServer::shared().setSystemBridgeEnabled(false);
        useBundleAssets(bundlePath);
        const auto& session = AVAudioSession::sharedInstance();
        session->setHardwareSampleRate(sampleRate);
        session->setHardwareIOBufferDuration(block / sampleRate);
        // The host's ports and state say what plays, from the start.
        auto unit = std::make_shared<Unit>(kDescription, 0, Conductor::InitialSounds::defaults);
        // Longer host blocks are split, so the unit always takes its largest calls.
        unit->setMaximumFramesToRender(Unit::kMaximumFramesPerRender);
        unit->allocateRenderResources();
        return std::unique_ptr<TessalineLV2Plugin>(new TessalineLV2Plugin(std::move(log), std::move(unit), urids));
    } catch (const NSError& e) {
        say("cannot make the instrument: " + e.localizedDescription());
    } catch (const std::exception& e) {
        say(std::string("cannot make the instrument: ") + e.what());
    }
    return nullptr;
}

TessalineLV2Plugin::TessalineLV2Plugin(std::unique_ptr<TessalineLV2Log> log, std::shared_ptr<Unit> unit,
                                       const URIDs& urids)
    : log_(std::move(log)), unit_(std::move(unit)), urids_(urids) {
    lastControls_.fill(NAN);
}

TessalineLV2Plugin::~TessalineLV2Plugin() {
    std::lock_guard lock(makingMutex());
    if (unit_->renderResourcesAllocated()) unit_->deallocateRenderResources();
    unit_.reset();
}

void TessalineLV2Plugin::connectPort(std::uint32_t port, void* data) {
    using namespace TessalineLV2;
    if (port < kParameterPorts) controls_[port] = static_cast<const float*>(data);
    else if (port == kFreewheelPort) freewheel_ = static_cast<const float*>(data);
    else if (port == kMIDIPort) midiIn_ = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == kLeftPort || port == kRightPort) outputs_[port - kLeftPort] = static_cast<float*>(data);
}

void TessalineLV2Plugin::activate() {
    // Here, not on the render thread, so a sound is in place before the first note. Hosts activate
    // under their engine's lock: only a port moved since it was last taken is applied, and only
    // when the unit does not already play it. A port not connected yet is sent once it is.
    const auto tree = unit_->parameterTree();
    for (std::uint32_t i = 0; i < TessalineLV2::kParameterPorts; ++i) {
        const auto p = tree ? tree->parameterWithAddress(i) : nullptr;
        if (!controls_[i] || !p || std::isnan(*controls_[i]) || !portMoved(i)) continue;
        lastControls_[i] = *controls_[i];
        const float value = TessalineLV2::clampedToPort(i, *controls_[i]);
        if (p->value() != value) p->setValue(value);
    }
    // Then the instance starts afresh, at those values: what sounded before a deactivation is
    // gone, and nothing glides from the values it was made with.
    try {
        unit_->reset();
    } catch (const NSError& e) {
        say("cannot start the instrument afresh: " + e.localizedDescription());
    }
    sampleTime_ = 0;
}

bool TessalineLV2Plugin::portMoved(std::uint32_t port) {
    if (restoredOver_[port]) {
        // First seen after a restore: the value the host had before it, which the state replaced.
        restoredOver_[port] = false;
        lastControls_[port] = *controls_[port];
        return false;
    }
    return *controls_[port] != lastControls_[port];
}

void TessalineLV2Plugin::sendChangedControls() {
    const auto& schedule = unit_->scheduleParameterBlock();
    for (std::uint32_t i = 0; i < TessalineLV2::kParameterPorts; ++i) {
        if (!controls_[i]) continue;
        const float value = *controls_[i];
        if (std::isnan(value) || !portMoved(i)) continue;
        lastControls_[i] = value;
        schedule(AUEventSampleTimeImmediate, 0, i, TessalineLV2::clampedToPort(i, value));
    }
}

void TessalineLV2Plugin::scheduleMIDI(std::uint32_t from, std::uint32_t to) {
    if (!midiIn_) return;
    // Read through copies: some hosts hand over sequences on 4-byte boundaries only.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(midiIn_);
    LV2_Atom atom;
    std::memcpy(&atom, bytes, sizeof atom);
    if (atom.type != urids_.atomSequence) return;
    const std::size_t end = sizeof(LV2_Atom) + atom.size;
    const auto& schedule = unit_->scheduleMIDIEventBlock();
    for (std::size_t at = sizeof(LV2_Atom_Sequence); at + sizeof(LV2_Atom_Event) <= end;) {
        LV2_Atom_Event event;
        std::memcpy(&event, bytes + at, sizeof event);
        const std::size_t body = at + sizeof(LV2_Atom_Event);
        if (event.body.size > end - body) break;
        at += lv2_atom_pad_size(static_cast<std::uint32_t>(sizeof(LV2_Atom_Event) + event.body.size));
        if (event.body.type != urids_.midiEvent || event.body.size == 0 || event.body.size > 3) continue;
        const auto frame = static_cast<std::uint32_t>(std::clamp<int64_t>(event.time.frames, 0, UINT32_MAX));
        // Events stamped past the block belong to its last piece.
        if (frame < from || (frame >= to && to != ~0u)) continue;
        std::uint8_t midi[3] = {0, 0, 0};
        std::memcpy(midi, bytes + body, event.body.size);
        schedule(AUEventSampleTimeImmediate + (frame - from), 0, 3, midi);
    }
}

void TessalineLV2Plugin::renderPiece(std::uint32_t offset, std::uint32_t frames) {
    AudioBufferList* list = outputList_.get();
    for (std::uint32_t c = 0; c < 2; ++c) {
        list->mBuffers[c].mNumberChannels = 1;
        list->mBuffers[c].mData = outputs_[c] ? outputs_[c] + offset : scratch_->mBuffers[c].mData;
        list->mBuffers[c].mDataByteSize = frames * sizeof(float);
    }
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp ts{};
    ts.mSampleTime = sampleTime_;
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    if (unit_->renderBlock()(&flags, &ts, frames, 0, list, noInput_) != noErr)
        for (std::uint32_t c = 0; c < 2; ++c) std::memset(list->mBuffers[c].mData, 0, frames * sizeof(float));
    sampleTime_ += frames;
}

void TessalineLV2Plugin::run(std::uint32_t frames) {
    ScopedFlushToZero ftz;
    unit_->setRenderingOffline(freewheel_ && *freewheel_ > 0.5f);
    sendChangedControls();
    if (frames == 0) {
        scheduleMIDI(0, ~0u);
        return;
    }
    for (std::uint32_t offset = 0; offset < frames;) {
        const std::uint32_t piece = std::min(frames - offset, Unit::kMaximumFramesPerRender);
        const bool last = offset + piece >= frames;
        scheduleMIDI(offset, last ? ~0u : offset + piece);
        renderPiece(offset, piece);
        offset += piece;
    }
}

LV2_State_Status TessalineLV2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    try {
        const auto state = unit_->fullState();
        const std::string text = state ? state->dump() : "{}";
        return store(handle, urids_.fullState, text.c_str(), text.size() + 1, urids_.atomString,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    } catch (const std::exception& e) {
        say(std::string("cannot save the state: ") + e.what());
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status TessalineLV2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* value = retrieve(handle, urids_.fullState, &size, &type, &flags);
    if (!value) return LV2_STATE_ERR_NO_PROPERTY;
    const char* text = static_cast<const char*>(value);
    if (type == urids_.atomLiteral) {
        // A literal's body opens with its datatype and language.
        if (size < sizeof(LV2_Atom_Literal_Body)) return LV2_STATE_ERR_BAD_TYPE;
        text += sizeof(LV2_Atom_Literal_Body);
        size -= sizeof(LV2_Atom_Literal_Body);
    } else if (type != urids_.atomString) {
        return LV2_STATE_ERR_BAD_TYPE;
    }
    const std::string_view json(text, strnlen(text, size));
    // Refused before it is parsed: a value nested past this would overflow the stack where it
    // is copied or printed.
    if (JSONNestsDeeperThan(json, kMaximumJSONDepth)) {
        say("the saved state nests deeper than " + std::to_string(kMaximumJSONDepth) +
            " levels; the sound stays as it is");
        return LV2_STATE_ERR_UNKNOWN;
    }
    auto state = nlohmann::json::parse(json, nullptr, false);
    if (state.is_discarded() || !state.is_object()) {
        say("the saved state is no JSON object; the sound stays as it is");
        return LV2_STATE_ERR_UNKNOWN;
    }
    try {
        unit_->setFullState(std::move(state));
    } catch (const std::exception& e) {
        say(std::string("cannot restore the state: ") + e.what());
        return LV2_STATE_ERR_UNKNOWN;
    }
    // The restored sound holds until the host moves a port: a port's value as the host has it now,
    // or when it is first connected, is no move.
    for (std::uint32_t i = 0; i < TessalineLV2::kParameterPorts; ++i) {
        restoredOver_[i] = !controls_[i];
        if (controls_[i]) lastControls_[i] = *controls_[i];
    }
    return LV2_STATE_SUCCESS;
}
