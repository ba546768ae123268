// The root screen's settings: the record against the keyboard, the conductor and the audio
// settings, and "settings.json" in the shared container.
#include <algorithm>
#include <filesystem>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/internals/BRTry.hpp"
#include "platform/avfoundation/AVAudioSession.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/controls/DeviceModel.hpp"
#include "tessaline/presets/FilePersistence.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/screens/ParentController.hpp"

namespace {
// Turns the stored number into a mode. 1 and 2 have modes of their own; anything else, such as 0
// or a stray 5, gives fixed.
KeyboardVelocitySetting velocityMode(std::int64_t stored) {
    if (stored == 2) return KeyboardVelocitySetting::inverted;
    if (stored == 1) return KeyboardVelocitySetting::normal;
    return KeyboardVelocitySetting::fixed;
}

// Keeps a file that could not be read under a free name beside it; the name, or none.
std::optional<std::string> keepAside(const std::string& path) {
    std::error_code ec;
    // Tries the plain ".damaged" name first, then "-2", "-3" and so on up to "-999", so an earlier
    // kept file is not overwritten. When every name is taken, or the rename fails, the result is
    // none.
    for (int n = 1; n < 1000; ++n) {
        const std::string target = path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
        if (std::filesystem::exists(target, ec)) continue;
        std::filesystem::rename(path, target, ec);
        if (ec) return std::nullopt;
        return target;
    }
    return std::nullopt;
}
}  // namespace

// Hands out a reference to the one stored function, so assigning through it replaces the model
// name's source for the whole process until it is set back.
std::function<std::string()>& ParentController::deviceModelName() {
    static std::function<std::string()> source = [] { return modelName(UIDevice::current()); };
    return source;
}

// Asks the audio session for the length now held in BRSettings, so that length must be set before
// this call. For 128 samples the duration is about 0.0029 seconds, which is 128 / 44100. A refusal
// is caught here, and the caller chooses whether it is logged.
void ParentController::setPreferredBufferDuration(bool logFailure) {
    const auto length = BRSettings::bufferLength();
    const double duration = length.duration();
    try {
        BRTry([&] { AVAudioSession::sharedInstance()->setPreferredIOBufferDuration(duration); });
    } catch (const NSError& error) {
        if (!logFailure) return;
        BRLog("BRSettings Error: Cannot set Preferred IOBufferDuration to " + swiftDescription(duration) + " ( = " +
              std::to_string(length.samplesCount()) + " samples)");
        BRLog("BRSettings Error: " + error.description() + ")");
    }
}

void ParentController::applySettingsToConductor() {
    if (!conductor) return;
    const AppSetting& s = *appSettings;
    conductor->velocityTaper = s.velocityTaper;
    conductor->midiChannelIn = s.midiChannelByte();
    // The core keeps a channel of its own, which must follow the conductor's.
    conductor->instrument->core->channel = s.midiChannelByte();
    conductor->omniMode = s.omniMode;
    conductor->backgroundAudioEnabled = s.backgroundAudioOn;
    const auto parameters = conductor->allParameters();
    for (const auto& definition : s.midiCCs) {
        const auto it = std::find_if(parameters.begin(), parameters.end(), [&](const InstrumentParameter* p) {
            // Assignments are matched by prefix plus identifier, as in "tessalinefilterCutoff". An
            // entry that fits no parameter is passed over without stopping the rest.
            return p->identifierPrefix + p->baseParameter.identifier() == definition.identifier;
        });
        if (it != parameters.end()) conductor->setMIDIControllers((*it)->baseParameter, definition.ccs);
    }
    conductor->pitchBendUpperSemitones = s.pitchBendUpperSemitones;
    conductor->pitchBendLowerSemitones = s.pitchBendLowerSemitones;
}

// Pushes the record outwards to the keyboard, the conductor and the audio session; saveAppSettings
// goes the other way. A missing keyboard or conductor is skipped and the rest is still applied.
void ParentController::setDefaultsFromAppSettings() {
    const auto keyboard = keyboardView.lock();
    const AppSetting& s = *appSettings;
    if (keyboard) keyboard->velocitySetting = velocityMode(s.velocitySetting);
    applySettingsToConductor();
    // The length is set first, because the next call reads it back from BRSettings.
    BRSettings::setBufferLength(s.bufferLength());
    setPreferredBufferDuration(true);
    if (keyboard) {
        keyboard->labelMode = static_cast<int>(s.labelMode);
        keyboard->octaveCount = static_cast<int>(s.octaveRange);
        keyboard->darkMode = s.darkMode;
        keyboard->currentVelocity = s.velocityByte();
        keyboard->setNeedsDisplay();
    }
}

// Needs a conductor and does not check for one; saveAppSettings does that before calling.
void ParentController::gatherSettingsFromConductor() {
    AppSetting& s = *appSettings;
    s.midiChannel = conductor->midiChannelIn.load();
    s.omniMode = conductor->omniMode.load();
    s.backgroundAudioOn = conductor->backgroundAudioEnabled.load();
    s.midiCCs = conductor->midiCCDefinitions();
    s.pitchBendUpperSemitones = conductor->pitchBendUpperSemitones.load();
    s.pitchBendLowerSemitones = conductor->pitchBendLowerSemitones.load();
    s.velocityTaper = conductor->velocityTaper.load();
}

void ParentController::saveAppSettings() {
    AppSetting& s = *appSettings;
    // Without a conductor its share of the record stays as stored.
    if (conductor) gatherSettingsFromConductor();
    // The live objects win over the record here. A change made only in the record to one of these
    // fields is lost unless setDefaultsFromAppSettings applied it first.
    s.bufferLengthRawValue = BRSettings::bufferLength().rawValue();
    if (const auto keyboard = keyboardView.lock()) {
        s.labelMode = keyboard->labelMode;
        s.octaveRange = keyboard->octaveCount;
        s.darkMode = keyboard->darkMode;
        s.velocitySetting = static_cast<int>(keyboard->velocitySetting);
        s.velocity = keyboard->currentVelocity;
    }
    storeAppSettings();
}

void ParentController::storeAppSettings() {
    // A failed write is logged and nothing more, so callers carry on with the record in memory.
    if (!SettingsStore::save(*appSettings)) BRLog("error saving");
}

void ParentController::loadSettingsFromDevice() {
    const auto result = SettingsStore::load(*appSettings);
    if (result != SettingsStore::LoadResult::loaded) {
        if (result == SettingsStore::LoadResult::unreadable) BRLog("*** error loading");
        // The file stays for the user under another name; the defaults take its place.
        const std::string path = FilePersistence::path(SettingsStore::fileName,
                                                       FilePersistence::Directory::sharedContainer);
        // The file is moved before the save below, which writes a new "settings.json" under the
        // same name.
        if (const auto kept = keepAside(path))
            BRLog("settings.json could not be read; kept as " + *kept);
        else
            BRLog("settings.json could not be read and could not be kept aside");
        setDefaultsFromAppSettings();
        saveAppSettings();
        return;
    }
    setDefaultsFromAppSettings();
}

void ParentController::loadOrCreateSettings() {
    if (SettingsStore::exists()) {
        loadSettingsFromDevice();
    } else {
        setDefaultsFromAppSettings();
        saveAppSettings();
    }
    // Counted after any save above, so a first launch writes 0 to the file, and the 1 reaches it
    // with the next store.
    appSettings->launches += 1;
}

// Picks a length by device on the first run: 1024 samples on a phone or an "iPad 4", 512 on other
// pads. The model is tested before the general pad case, which would otherwise take it too. Other
// idioms keep their length.
void ParentController::chooseFirstRunBufferLength() {
    if (!appSettings->firstRun) return;
    const auto idiom = UIDevice::current().userInterfaceIdiom();
    if (idiom == UIUserInterfaceIdiom::phone || deviceModelName()() == "iPad 4")
        BRSettings::setBufferLength(BRSettings::BufferLength::samples1024);
    else if (idiom == UIUserInterfaceIdiom::pad)
        BRSettings::setBufferLength(BRSettings::BufferLength::samples512);
    else
        return;
    setPreferredBufferDuration(false);
    // Into the record at once, so the next launch keeps it.
    appSettings->bufferLengthRawValue = BRSettings::bufferLength().rawValue();
}
