/*
 * Applies the choices made in the root screen's pop-overs. Sound and MIDI settings go to the
 * conductor while there is one; several fall back to the stored settings when there is none, and
 * keyboard choices go to the keyboard view. Handlers for stored settings end with a save, after
 * the new value is in place.
 */
#include <algorithm>

#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/presets/SettingRanges.hpp"
#include "tessaline/screens/RootPopovers.hpp"

void RootPopoverOwner::velocitySettingDidChange(KeyboardVelocitySetting setting) {
    if (const auto k = keyboard()) k->velocitySetting = setting;
    save();
}

void RootPopoverOwner::velocityTaperDidChange(VelocityTaper taper) {
    if (const auto c = conductor()) c->velocityTaper.store(taperValue(taper));
    else if (const auto s = settings()) s->velocityTaper = taperValue(taper);
    save();
}

// A negative channel means omni: -1 turns omni on and leaves the channel at 0. Others are capped
// to fit a byte, so 300 becomes 255.
void RootPopoverOwner::midiChannelDidChange(int channel) {
    if (const auto c = conductor()) {
        if (channel < 0) {
            c->omniMode.store(true);
            c->midiChannelIn.store(0);
            c->instrument->core->channel = 0;
        } else {
            const auto byte = static_cast<std::uint8_t>(std::min(channel, 255));
            c->midiChannelIn.store(byte);
            c->instrument->core->channel = byte;
            // Omni goes off last, so a thread that sees it off already finds the new channel.
            c->omniMode.store(false);
        }
    } else if (const auto s = settings()) {
        s->omniMode = channel < 0;
        s->midiChannel = std::max(channel, 0);
    }
    save();
}

void RootPopoverOwner::resetMIDILearn() {
    const auto c = conductor();
    if (hooks_.midiKnobs)
        for (const auto& knob : hooks_.midiKnobs()) {
            // 255 lies outside the 0 to 127 of MIDI controller numbers, so it equals none that can
            // arrive.
            knob->setMidiCC(255);
            if (const auto p = knob->parameter()) {
                // The conductor's lock keeps the MIDI thread from reading a list being cleared.
                if (c)
                    c->setMIDIControllers(p->baseParameter, {});
                else
                    p->midiControllers.clear();
            }
            knob->hotspotView->setBackgroundColor(UIColor(222 / 255.0, 232 / 255.0, 234 / 255.0, 0.1977));
        }
    // Without a conductor the stored assignments are cleared directly.
    if (!c)
        if (const auto s = settings()) s->midiCCs.clear();
    save();
}

void RootPopoverOwner::backgroundAudioDidChange(bool enabled) {
    if (const auto c = conductor()) c->backgroundAudioEnabled.store(enabled);
    else if (const auto s = settings()) s->backgroundAudioOn = enabled;
    save();
}

// A manager supplied by the hook is preferred over the shared one. False also means that there was
// no manager.
bool RootPopoverOwner::resetPresets() {
    const auto manager = hooks_.presetsManager ? hooks_.presetsManager() : PresetsManager::shared();
    return manager && manager->restoreFactoryPresets();
}

void RootPopoverOwner::bufferSizeDidChange() { save(); }

void RootPopoverOwner::midiInputDidChange(const MIDIInput& input) {
    if (const auto c = conductor()) c->setMIDIInputOpen(input.name, input.isOpen);
}

void RootPopoverOwner::keySettingsDidChange(int octaveRange, int labelMode, bool darkMode) {
    if (const auto k = keyboard()) {
        // No octave segment selected passes 0: the keyboard keeps one octave.
        k->octaveCount = static_cast<int>(SettingRanges::octaveRange.clamp(octaveRange));
        k->labelMode = labelMode;
        k->darkMode = darkMode;
        k->setNeedsDisplay();
    }
    save();
}

void RootPopoverOwner::pitchBendUpperRangeDidChange(double value) {
    if (const auto c = conductor()) c->pitchBendUpperSemitones.store(static_cast<float>(value));
    else if (const auto s = settings()) s->pitchBendUpperSemitones = static_cast<float>(value);
    save();
}

void RootPopoverOwner::pitchBendLowerRangeDidChange(double value) {
    // The range is given as a size and kept as an offset: 12 is stored as -12.
    if (const auto c = conductor()) c->pitchBendLowerSemitones.store(static_cast<float>(-value));
    else if (const auto s = settings()) s->pitchBendLowerSemitones = static_cast<float>(-value);
    save();
}

void RootPopoverOwner::modWheelDestinationDidChange(ModwheelDestination destination) {
    if (const auto c = conductor()) c->setModwheelDest(destination);
}
