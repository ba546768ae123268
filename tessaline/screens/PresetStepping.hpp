#pragma once
// The root screen's arrows and dice over the presets the browser shows: step to the next or
// previous preset of the shown collection (wrapping; from outside it, to the first or last), and
// draw a random preset of all banks without repeats within one cycle through them.
// Decided here: when every preset is in the history or current, the history is emptied and the
// draw is made once more among the presets other than the current one (the only preset when
// there is one), so a draw always ends.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tessaline/presets/InstrumentPreset.hpp"

class Conductor;
class PresetCollection;
class PresetsManager;

// a modulo b in 0 ..< b; b > 0.
long positiveModulo(long a, long b);

class PresetStepper {
public:
    // An index drawn uniformly below `count` (count > 0).
    using RandomIndex = std::function<std::size_t(std::size_t count)>;
    PresetStepper(std::shared_ptr<PresetsManager> presetsList, std::shared_ptr<Conductor> conductor,
                  RandomIndex random = nullptr);

    // The collection the browser shows; none when it shows nothing.
    std::function<std::shared_ptr<const PresetCollection>()> visibleCollection;
    std::vector<InstrumentPreset> randomPresetHistory;

    // Loads preset `index` of the shown collection; nothing for an index outside it.
    void selectPreset(long index);
    void selectNextPreset();
    void selectPreviousPreset();
    // Draws and records a preset without loading it; none when there are no presets.
    std::optional<InstrumentPreset> randomPreset();

private:
    void step(long by);
    std::shared_ptr<PresetsManager> presetsList_;
    std::shared_ptr<Conductor> conductor_;
    RandomIndex random_;
};
