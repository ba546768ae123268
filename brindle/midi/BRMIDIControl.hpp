/*
 * Gives controller numbers and time formats a type, with a conversion from a plain int for each
 * that gives an empty optional instead of an unnamed enumerator.
 */
#pragma once
// Named controller numbers, and the time format of a MIDI file's division.
#include <cstdint>
#include <optional>

// The enumerators carry the controller numbers themselves and are not listed in numeric order. An
// Lsb case lies 32 above its coarse partner: pan is 10 and panLsb is 42. A number named here must
// also leave the list of gaps in BRMIDIControlFromRaw, or the conversion keeps refusing it.
enum class BRMIDIControl : std::uint8_t {
    modulationWheel = 1, breathControl = 2, footControl = 4, portamento = 5, dataEntry = 6, mainVolume = 7,
    balance = 8, pan = 10, expression = 11, damperOnOff = 64, portamentoOnOff = 65, sustenutoOnOff = 66,
    softPedalOnOff = 67, soundVariation = 70, resonance = 71, releaseTime = 72, attackTime = 73, cutoff = 74,
    soundControl6 = 75, soundControl7 = 76, soundControl8 = 77, soundControl9 = 78, soundControl10 = 79,
    gpButton1 = 80, gpButton2 = 81, gpButton3 = 82, gpButton4 = 83, reverbLevel = 91, tremoloLevel = 92,
    chorusLevel = 93, celesteLevel = 94, phaserLevel = 95, dataEntryPlus = 96, dataEntryMinus = 97,
    NrpnLsb = 98, NrpnMsb = 99, RpnLsb = 100, RpnMsb = 101, allSoundsOff = 120, allControllersOff = 121,
    localControlOnOff = 122, allNotesOff = 123, omniModeOff = 124, omniModeOn = 125, monoOperation = 126,
    polyOperation = 127, cc0 = 0, cc3 = 3, cc9 = 9, cc12 = 12, cc13 = 13, cc14 = 14, cc15 = 15, cc16 = 16,
    cc17 = 17, cc18 = 18, cc19 = 19, cc20 = 20, cc21 = 21, cc22 = 22, cc23 = 23, cc24 = 24, cc25 = 25,
    cc26 = 26, cc27 = 27, cc28 = 28, cc29 = 29, cc30 = 30, cc31 = 31, cc32 = 32, modulationWheelLsb = 33,
    breathControllerLsb = 34, footControlLsb = 35, portamentoLsb = 37, dataEntryLsb = 38, mainVolumeLsb = 39,
    balanceLsb = 40, panLsb = 42, expressionLsb = 43, effectControl1Lsb = 44, effectControl2Lsb = 45,
};

// The case of a controller number; none for the numbers without a name.
std::optional<BRMIDIControl> BRMIDIControlFromRaw(int number);

// The values equal the top bit of a Standard MIDI File's division word: 0x01E0 has it clear and
// means 480 ticks per beat.
enum class MIDITimeFormat : int { ticksPerBeat = 0, framesPerSecond = 1 };

std::optional<MIDITimeFormat> MIDITimeFormatFromRaw(int raw);
