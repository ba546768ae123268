#pragma once
// One LV2 instance of the instrument: it owns a Tessaline2000_AudioUnit and drives its render
// block. Each run turns the MIDI atoms into the unit's MIDI events at their frames and every
// control port that changed since the last run into a parameter event at the block's start;
// blocks longer than the unit's 4096 frames are rendered in pieces with each event in its own.
// The state is one property, the unit's full state as JSON text.
//
// Decided here: render resources are allocated when instantiated (an instance that cannot render
// is never handed out, since activation cannot fail), so activate applies the ports, then starts
// the unit afresh (no voices, no tails, nothing gliding) and restarts the block clock. The host's
// rate and block length become the session's before the unit is made; instances are made one at
// a time, since the session is process-wide.
// What plays follows from the ports and the state alone: the unit starts with the parameters'
// defaults, activation applies each connected port it does not already play, and each port's
// value is clamped to its declared range. A restored state holds until the host moves a port: a
// port first connected after the restore counts as moved only once its value changes.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "tessaline/audiounit/Tessaline2000_AudioUnit.hpp"
#include "tessaline/plugin/TessalineLV2Log.hpp"
#include "tessaline/plugin/TessalineLV2URIs.hpp"

class TessalineLV2Plugin {
public:
    // Null (with the reason in the host's log, else on stderr) when the host lacks urid:map or the
    // unit cannot be made.
    static std::unique_ptr<TessalineLV2Plugin> create(double sampleRate, const char* bundlePath,
                                                      const LV2_Feature* const* features);
    ~TessalineLV2Plugin();

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void deactivate() {}
    // Real time: no allocation, no lock, no waiting.
    void run(std::uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    Tessaline2000_AudioUnit& unit() { return *unit_; }
    // For the view, which works on the same unit.
    const std::shared_ptr<Tessaline2000_AudioUnit>& sharedUnit() const { return unit_; }

private:
    struct URIDs {
        LV2_URID atomInt = 0, atomString = 0, atomLiteral = 0, atomSequence = 0, midiEvent = 0;
        LV2_URID maxBlockLength = 0, nominalBlockLength = 0, fullState = 0;
    };
    TessalineLV2Plugin(std::unique_ptr<TessalineLV2Log> log, std::shared_ptr<Tessaline2000_AudioUnit> unit,
                       const URIDs& urids);
    // Whether the host has moved a connected port since it was last taken.
    bool portMoved(std::uint32_t port);
    void sendChangedControls();
    void scheduleMIDI(std::uint32_t from, std::uint32_t to);
    void renderPiece(std::uint32_t offset, std::uint32_t frames);

    std::unique_ptr<TessalineLV2Log> log_;
    std::shared_ptr<Tessaline2000_AudioUnit> unit_;
    URIDs urids_;
    std::array<const float*, TessalineLV2::kParameterPorts> controls_{};
    std::array<float, TessalineLV2::kParameterPorts> lastControls_{};
    // Ports a state was restored over before they were connected.
    std::array<bool, TessalineLV2::kParameterPorts> restoredOver_{};
    const float* freewheel_ = nullptr;
    const LV2_Atom_Sequence* midiIn_ = nullptr;
    float* outputs_[2] = {nullptr, nullptr};
    AudioBufferListPtr outputList_ = AudioBufferListCreate(2);
    // Stands in for an unconnected output.
    AudioBufferListPtr scratch_ = AudioBufferListCreate(2, Tessaline2000_AudioUnit::kMaximumFramesPerRender * sizeof(float));
    AURenderPullInputBlock noInput_;
    double sampleTime_ = 0;
};
