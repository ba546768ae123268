/*
 * Expands a constant table of bank and preset rows into PresetBank objects, and gives the file
 * name and text for a bank. rows() holds what is particular to each preset; factoryBankTable
 * numbers banks and presets by their place in the table and fills in a value for every parameter.
 * Row order is therefore data: inserting or moving a row changes bank, program and position
 * numbers, while uuids and uids stay with their rows.
 */
#include "tessaline/presets/FactoryBankTable.hpp"

#include <utility>

#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/presets/DiskManager.hpp"

namespace {
using P = BaseParameter;

struct PresetRow {
    const char* uid;
    const char* name;
    const char* infoText;
    ModwheelDestination wheel;
    // factoryBankTable stores these sound numbers unscaled, unlike the normalized entries in
    // `values`.
    int layer1Sound, layer2Sound;
    std::vector<std::pair<BaseParameter, float>> values;  // normalized, over the defaults
};

struct BankRow {
    const char* uuid;
    const char* name;
    std::vector<PresetRow> presets;
};

// Each preset sets its level with the limiter amount (its pre-gain, -20 ... 0 dB; the default 0
// leaves a note near -26 dBFS): a mezzo-forte note peaks near -14 dBFS, and the limiter holds a
// full chord below 0 dBFS.
// Sounds: 2 Bright Acoustic Piano, 12 Vibraphone, 20 Church Organ, 49 String Ensemble 1,
// 90 Pad 2 (warm), 200 STK Rhodes, 203 STK Mandolin, 204 STK Clarinet.
const std::vector<BankRow>& rows() {
    // Built once, on the first call, and read by reference afterwards. Each row names two sounds
    // even where layer 2 starts silent: Mandolin Echo sets layer2Volume to 0 and makes it the mod
    // wheel's destination.
    static const std::vector<BankRow> table = {
        {"6F1C2A4E-3B5D-4E8F-9A10-2B3C4D5E6F01", "Keys",
         {
             {"A1B2C3D4-0001-4000-8000-000000000001", "Concert Piano", "A bright piano with a touch of hall.",
              ModwheelDestination::vibrato, 2, 200,
              {{P::limiterAmount, 0.45f},
               {P::layer2Volume, 0.15f}, {P::verbEnable, 1}, {P::verbMix, 0.3f}, {P::release, 0.45f}}},
             {"A1B2C3D4-0001-4000-8000-000000000002", "Stage Rhodes", "Electric piano through a slow phaser.",
              ModwheelDestination::tremolo, 200, 2,
              {{P::limiterAmount, 0.45f},
               {P::layer2Volume, 0.2f}, {P::phaserEnable, 1}, {P::phaserSpeed, 0.1f}, {P::autopanAmount, 0.3f}}},
             {"A1B2C3D4-0001-4000-8000-000000000003", "Vibes and Keys", "Vibraphone over a soft Rhodes.",
              ModwheelDestination::vibrato, 12, 200,
              {{P::limiterAmount, 0.52f}, {P::layer1Volume, 0.85f},
               {P::layer2Volume, 0.5f}, {P::tremoloDepth, 0.25f}, {P::delayEnable, 1}, {P::delayMix, 0.25f}}},
             {"A1B2C3D4-0001-4000-8000-000000000004", "Mandolin Echo", "Plucked mandolin with a dotted echo.",
              ModwheelDestination::layer2Volume, 203, 12,
              {{P::limiterAmount, 0.62f}, {P::layer1Volume, 0.72f},
               {P::layer2Volume, 0}, {P::delayEnable, 1}, {P::delayTime, 0.55f}, {P::delayFeedback, 0.4f}}},
         }},
        {"6F1C2A4E-3B5D-4E8F-9A10-2B3C4D5E6F02", "Organs and Pads",
         {
             {"A1B2C3D4-0002-4000-8000-000000000001", "Cathedral", "Church organ in a long room.",
              ModwheelDestination::vibrato, 20, 49,
              {{P::limiterAmount, 0.45f},
               {P::layer2Volume, 0.25f}, {P::verbEnable, 1}, {P::verbSize, 0.9f}, {P::verbMix, 0.45f}}},
             {"A1B2C3D4-0002-4000-8000-000000000002", "Warm Strings", "A warm pad doubled by strings.",
              ModwheelDestination::layer2Volume, 90, 49,
              {{P::limiterAmount, 0.32f},
               {P::attack, 0.2f}, {P::release, 0.6f}, {P::verbEnable, 1}, {P::layer1Pan, 0.35f}, {P::layer2Pan, 0.65f}}},
             {"A1B2C3D4-0002-4000-8000-000000000003", "Octave Pad", "The pad with strings an octave up.",
              ModwheelDestination::tremolo, 90, 49,
              {{P::limiterAmount, 0.65f},
               {P::layer2Semi, 1}, {P::layer2Volume, 0.3f}, {P::attack, 0.3f}, {P::tremoloDepth, 0.2f}}},
         }},
        {"6F1C2A4E-3B5D-4E8F-9A10-2B3C4D5E6F03", "Ensembles",
         {
             {"A1B2C3D4-0003-4000-8000-000000000001", "Clarinet Section", "Clarinet over a bed of strings.",
              ModwheelDestination::vibrato, 204, 49,
              {{P::limiterAmount, 0.62f},
               {P::layer2Volume, 0.3f}, {P::layer1Detune, 0.52f}, {P::verbEnable, 1}, {P::verbMix, 0.25f}}},
             {"A1B2C3D4-0003-4000-8000-000000000002", "Reed Organ", "Organ and clarinet in unison.",
              ModwheelDestination::tremolo, 20, 204,
              {{P::limiterAmount, 0.45f},
               {P::layer1Volume, 0.45f}, {P::filterCutoff, 0.6f}, {P::autopanAmount, 0.2f}}},
             {"A1B2C3D4-0003-4000-8000-000000000003", "Mono Lead", "A gliding clarinet lead.",
              ModwheelDestination::vibrato, 204, 203,
              {{P::limiterAmount, 0.75f},
               {P::layer2Volume, 0.1f}, {P::monoEnable, 1}, {P::glideTime, 0.2f}, {P::delayEnable, 1}}},
         }},
    };
    return table;
}
}  // namespace

std::vector<PresetBank> factoryBankTable() {
    std::vector<PresetBank> banks;
    // Runs on across banks, whereas programChangeNumber starts again at 0 in each. Keys has four
    // presets, so Cathedral, first in the second bank, gets position 4, bank number 1 and program
    // 0; Mono Lead, the last, gets 9, 2 and 2.
    std::int64_t position = 0;
    for (const auto& row : rows()) {
        // The count before the push is the bank's zero-based index. The cast holds indexes up to
        // 255; 256 would wrap to 0.
        const auto number = static_cast<std::uint8_t>(banks.size());
        PresetBank bank(UUID::fromString(row.uuid), row.name, {}, number);
        for (const auto& p : row.presets) {
            InstrumentPreset preset(p.name);
            preset.uid = p.uid;
            preset.originalUid = p.uid;
            preset.position = position++;
            preset.infoText = p.infoText;
            preset.modWheelDestination = p.wheel;
            preset.bankNumber = number;
            // Read before the push_back below, so the first preset of a bank gets 0.
            preset.programChangeNumber = static_cast<std::int64_t>(bank.presets.size());
            preset.version = "1.0";
            // Every parameter gets an entry, in allCases order, not just those a row sets. Later
            // assignments win: the default, then the two sounds, then the row's values. For
            // Concert Piano layer1Sound becomes 2 and limiterAmount 0.45, while attack, which the
            // row leaves out, keeps its default.
            for (const BaseParameter parameter : BaseParameter::allCases()) {
                float value = parameter.defaultNormalizedValue();
                if (parameter == P::layer1Sound) value = static_cast<float>(p.layer1Sound);
                if (parameter == P::layer2Sound) value = static_cast<float>(p.layer2Sound);
                // The search does not stop at a match, so a parameter listed twice would take its
                // last value.
                for (const auto& [which, v] : p.values)
                    if (which == parameter) value = v;
                preset.parameterValues.push_back(
                    std::make_shared<const ParameterValuePair>("tessaline" + parameter.identifier(), value));
            }
            bank.presets.push_back(std::move(preset));
        }
        banks.push_back(std::move(bank));
    }
    return banks;
}

// Gives the same file name as the last part of DiskManager::bankPath, for example "Organs and
// Pads.t2000.bank.json" with its spaces kept.
std::string factoryBankFileName(const PresetBank& bank) {
    return DiskManager::fileStem(bank.name) + "." + PresetBank::fileSuffix;
}

// dump ends without a newline, so one is added; the 2 is the indentation width.
std::string factoryBankFileText(const PresetBank& bank) { return bank.json().dump(2) + "\n"; }
