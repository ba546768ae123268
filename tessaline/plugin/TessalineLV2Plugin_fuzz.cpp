// A saved state as a host hands it back: the input is the state's text, restored into one
// instance made once, which then renders a block with a note in it, saves its state again and
// restores what it saved.
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/FuzzInput.hpp"
#include "tessaline/plugin/TessalineLV2Plugin.hpp"

namespace {

std::map<std::string, LV2_URID> ids;
LV2_URID map(LV2_URID_Map_Handle, const char* uri) { return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second; }
LV2_URID_Map mapFeature{nullptr, map};
const LV2_Feature mapping{LV2_URID__map, &mapFeature};
const LV2_Feature* const features[] = {&mapping, nullptr};

// Made once and kept to the end: the process's own services go first at exit.
TessalineLV2Plugin* plugin = nullptr;
std::vector<float> controls(TessalineLV2::kParameterPorts), left(256), right(256);
float freewheel = 0;
struct {
    LV2_Atom_Sequence sequence;
    LV2_Atom_Event event;
    std::uint8_t note[8];
} midi;

// The one property a state holds, as the host stored it.
struct Stored {
    std::string text;
    LV2_URID type = 0;
} stored;

const void* retrieve(LV2_State_Handle, std::uint32_t, std::size_t* size, std::uint32_t* type, std::uint32_t* flags) {
    *size = stored.text.size();
    *type = stored.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stored.text.data();
}
LV2_State_Status store(LV2_State_Handle, std::uint32_t, const void* value, std::size_t size, std::uint32_t type, std::uint32_t) {
    stored.text.assign(static_cast<const char*>(value), size);
    stored.type = type;
    return LV2_STATE_SUCCESS;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RunLoop::main();  // this thread is the main thread
    OSLogCapture quiet;
    plugin = TessalineLV2Plugin::create(44100, nullptr, features).release();
    if (!plugin) return 0;
    for (std::uint32_t i = 0; i < TessalineLV2::kParameterPorts; ++i) plugin->connectPort(i, &controls[i]);
    plugin->connectPort(TessalineLV2::kFreewheelPort, &freewheel);
    plugin->connectPort(TessalineLV2::kMIDIPort, &midi);
    plugin->connectPort(TessalineLV2::kLeftPort, left.data());
    plugin->connectPort(TessalineLV2::kRightPort, right.data());
    // The controls hold no value a host would leave in them: the state decides.
    plugin->activate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput || !plugin) return -1;
    OSLogCapture quiet;
    stored.text.assign(reinterpret_cast<const char*>(data), size);
    stored.type = map(nullptr, LV2_ATOM__String);
    plugin->restore(retrieve, nullptr);
    RunLoop::main().runUntilIdle();

    midi.sequence.atom = {static_cast<std::uint32_t>(sizeof(LV2_Atom_Sequence_Body) + sizeof(LV2_Atom_Event) + 8),
                          map(nullptr, LV2_ATOM__Sequence)};
    midi.sequence.body = {0, 0};
    midi.event.time.frames = 10;
    midi.event.body = {3, map(nullptr, LV2_MIDI__MidiEvent)};
    const std::uint8_t note[8] = {0x90, 60, 100};
    std::memcpy(midi.note, note, sizeof note);
    plugin->run(256);

    if (plugin->save(store, nullptr) == LV2_STATE_SUCCESS) plugin->restore(retrieve, nullptr);
    RunLoop::main().runUntilIdle();
    return 0;
}
