/*
 * Moves through the shown collection and draws random presets. Stepping finds the current preset
 * by uid, turns the move into an index and hands it to selectPreset, which loads it through the
 * conductor. A random draw only returns and records a preset, so loading it is up to the caller.
 * The history vector carries the state between draws.
 */
#include "tessaline/screens/PresetStepping.hpp"

#include <algorithm>
#include <random>

#include "tessaline/audio/Conductor.hpp"
#include "tessaline/presets/PresetsManager.hpp"

// The % operator keeps the sign of a: for -7 and 5 it gives -2, adding 5 gives 3. The last % turns
// a sum equal to b into 0, as for -10 and 5.
long positiveModulo(long a, long b) {
    if (a >= 0) return a % b;
    if (a >= -b) return a + b;
    return ((a % b) + b) % b;
}

PresetStepper::PresetStepper(std::shared_ptr<PresetsManager> presetsList, std::shared_ptr<Conductor> conductor,
                             RandomIndex random)
    : presetsList_(std::move(presetsList)), conductor_(std::move(conductor)), random_(std::move(random)) {
    if (!random_)
        random_ = [engine = std::mt19937_64(std::random_device{}())](std::size_t count) mutable {
            // A count of 0 would wrap count - 1 round to the largest value, so callers must pass
            // at least 1.
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine);
        };
}

void PresetStepper::selectPreset(long index) {
    const auto shown = visibleCollection ? visibleCollection() : nullptr;
    if (!shown || index < 0 || index >= static_cast<long>(shown->presets.size())) return;
    const InstrumentPreset p = shown->presets[static_cast<std::size_t>(index)];
    if (!conductor_) return;
    conductor_->applyPresetValues(p);
    conductor_->setCurrentPreset(p);
}

void PresetStepper::step(long by) {
    const auto shown = visibleCollection ? visibleCollection() : nullptr;
    if (!shown) return;
    const auto uids = shown->presetUIDs();
    const long n = static_cast<long>(uids.size());
    if (n == 0) return;
    const auto current = conductor_ ? conductor_->currentPreset() : std::nullopt;
    const auto at = current ? std::find(uids.begin(), uids.end(), current->uid) : uids.end();
    // With three presets, next from index 2 gives 3, which wraps to 0. When the current preset is
    // not in the collection, next takes 0 and previous takes -1, which wraps to 2.
    selectPreset(positiveModulo(at != uids.end() ? (at - uids.begin()) + by : (by > 0 ? 0 : -1), n));
}

void PresetStepper::selectNextPreset() { step(1); }
void PresetStepper::selectPreviousPreset() { step(-1); }

std::optional<InstrumentPreset> PresetStepper::randomPreset() {
    const auto all = presetsList_ ? presetsList_->allPresets() : std::vector<InstrumentPreset>{};
    if (randomPresetHistory.size() >= all.size()) randomPresetHistory.clear();
    if (all.empty()) return std::nullopt;
    const auto current = conductor_ ? conductor_->currentPreset() : std::nullopt;
    const auto isCurrent = [&](const InstrumentPreset& p) { return current && p.uid == current->uid; };
    const auto inHistory = [&](const InstrumentPreset& p) {
        return std::any_of(randomPresetHistory.begin(), randomPresetHistory.end(),
                           [&](const InstrumentPreset& h) { return h.uid == p.uid; });
    };
    // Drawing among the acceptable presets is the same as drawing from all and drawing again
    // until one is acceptable, and it ends.
    std::vector<const InstrumentPreset*> candidates;
    // The current preset is acceptable only while the history is empty, so the first draw of a
    // cycle may return it.
    for (const auto& p : all)
        if (!inHistory(p) && !(isCurrent(p) && !randomPresetHistory.empty())) candidates.push_back(&p);
    if (candidates.empty()) {
        randomPresetHistory.clear();
        for (const auto& p : all)
            if (!isCurrent(p)) candidates.push_back(&p);
        if (candidates.empty()) candidates.push_back(&all.front());
    }
    // The remainder keeps a supplied index function within range.
    const InstrumentPreset chosen = *candidates[random_(candidates.size()) % candidates.size()];
    randomPresetHistory.push_back(chosen);
    return chosen;
}
