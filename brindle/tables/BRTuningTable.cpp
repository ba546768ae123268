/*
 * Turns a master set of octave ratios into a frequency for every MIDI note, plus the nearest
 * equal-tempered note as a pitch bend and as cents. All state sits in one `Tuning` inside
 * `tuning_`: getters copy out of it through `read`, and setters change it through `update`. A new
 * scale is folded and sorted by `tuningTable`, then stored and applied by `changeAndRecompute`,
 * which runs `recompute` in the same update. Values stored directly, such as single frequencies or
 * dictionaries, last until the next recompute that has a master set to work from.
 */
#include "brindle/tables/BRTuningTable.hpp"

#include <algorithm>
#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"

namespace {
// A template because `Tuning` is a protected type that a free function cannot name; the
// constructor supplies it. Note 81 gets 440 * 2^(12/12) = 880 Hz.
template <class Tuning>
Tuning concertPitch() {
    Tuning tuning;
    for (int n = 0; n < BRTuningTableBase::midiNoteCount; ++n) tuning.tableData[n] = 440.0 * std::exp2((n - 69) / 12.0);
    return tuning;
}

bool isNote(std::uint8_t n) { return n < BRTuningTableBase::midiNoteCount; }

// Folds by magnitude into [1, 2) by powers of two; none for 0 or a value that is not finite,
// which would never leave the folding loops or would spread into every note.
std::optional<double> foldIntoOctave(double value) {
    if (value == 0 || !std::isfinite(value)) return std::nullopt;
    // Doubling and halving are exact in binary floating point, so folding adds no rounding: -3
    // becomes 3, then 1.5, and 0.3 becomes 0.6, then 1.2.
    double x = std::fabs(value);
    while (x < 1) x = x + x;
    while (x >= 2) x = x * 0.5;
    return x;
}
}  // namespace

// BRTuningTableBase

double BRTuningTableBase::NYQUIST() {
    static const double nyquist = BRSettings::audioFormat()->sampleRate() * 0.5;
    return nyquist;
}

BRTuningTableBase::BRTuningTableBase() : tuning_(concertPitch<Tuning>()) {}

BRTuningTableBase::TableData BRTuningTableBase::tableData() const {
    return tuning_.read([](const Tuning& t) { return t.tableData; });
}

void BRTuningTableBase::setTableData(const TableData& tableData) {
    tuning_.update([&](Tuning& t) {
        t.tableData = tableData;
        return true;
    });
}

double BRTuningTableBase::frequency(std::uint8_t forNoteNumber) const {
    if (!isNote(forNoteNumber)) return 0;
    return tuning_.read([&](const Tuning& t) { return t.tableData[forNoteNumber]; });
}

// Leaves the master set and both dictionaries alone, so they do not reflect the new frequency.
void BRTuningTableBase::setFrequency(double frequency, std::uint8_t at) {
    if (!isNote(at)) return;
    tuning_.update([&](Tuning& t) {
        t.tableData[at] = frequency;
        return true;
    });
}

// BRTuningTable: fields

BRTuningTable::BRTuningTable() { equalTemperament(12); }

// Makes the change and recomputes inside one update, so no reader sees a new setting with old
// frequencies. Some callers move a vector into the tuning, so `change` must run just once per
// call.
template <class Change>
void BRTuningTable::changeAndRecompute(Change&& change) {
    tuning_.update([&](Tuning& t) {
        change(t);
        recompute(t);
        return true;
    });
}

std::vector<double> BRTuningTable::masterSet() const {
    return tuning_.read([](const Tuning& t) { return t.masterSet; });
}

// Stores the ratios as given, neither folded nor sorted. `npo` and `masterSetInCents` report the
// new set at once, while the frequencies follow at the next recompute, which any of the
// `changeAndRecompute` setters also triggers.
void BRTuningTable::setMasterSet(std::vector<double> masterSet) {
    tuning_.update([&](Tuning& t) {
        t.masterSet = std::move(masterSet);
        return true;
    });
}

std::uint8_t BRTuningTable::middleCNoteNumber() const {
    return tuning_.read([](const Tuning& t) { return t.middleCNoteNumber; });
}

void BRTuningTable::setMiddleCNoteNumber(std::uint8_t note) {
    changeAndRecompute([&](Tuning& t) { t.middleCNoteNumber = note; });
}

double BRTuningTable::middleCFrequency() const {
    return tuning_.read([](const Tuning& t) { return t.middleCFrequency; });
}

void BRTuningTable::setMiddleCFrequency(double frequency) {
    changeAndRecompute([&](Tuning& t) { t.middleCFrequency = frequency; });
}

int BRTuningTable::middleCOctave() const {
    return tuning_.read([](const Tuning& t) { return t.middleCOctave; });
}

// `recompute` does not read the octave, but running it still applies a master set stored earlier
// and replaces frequencies set by hand.
void BRTuningTable::setMiddleCOctave(int octave) {
    changeAndRecompute([&](Tuning& t) { t.middleCOctave = octave; });
}

double BRTuningTable::etNNPitchBendRangeDown() const {
    return tuning_.read([](const Tuning& t) { return t.etNNPitchBendRangeDown; });
}

void BRTuningTable::setEtNNPitchBendRangeDown(double cents) {
    changeAndRecompute([&](Tuning& t) { t.etNNPitchBendRangeDown = cents; });
}

double BRTuningTable::etNNPitchBendRangeUp() const {
    return tuning_.read([](const Tuning& t) { return t.etNNPitchBendRangeUp; });
}

void BRTuningTable::setEtNNPitchBendRangeUp(double cents) {
    changeAndRecompute([&](Tuning& t) { t.etNNPitchBendRangeUp = cents; });
}

BRTuningTableETNNDictionary BRTuningTable::etNNDictionary() const {
    return tuning_.read([](const Tuning& t) { return t.etNNDictionary; });
}

void BRTuningTable::setEtNNDictionary(BRTuningTableETNNDictionary dictionary) {
    tuning_.update([&](Tuning& t) {
        t.etNNDictionary = std::move(dictionary);
        return true;
    });
}

// The pointer shares its record with the dictionary: it stays valid after a retune drops the
// record, and a setter called on it changes the stored record. Notes that `recompute` skipped give
// null.
std::shared_ptr<BRTuningTableETNN> BRTuningTable::etNNPitchBend(std::uint8_t nn) const {
    return tuning_.read([&](const Tuning& t) -> std::shared_ptr<BRTuningTableETNN> {
        auto found = t.etNNDictionary.find(nn);
        return found == t.etNNDictionary.end() ? nullptr : found->second;
    });
}

BRTuningTableDelta12ETDictionary BRTuningTable::delta12ETDictionary() const {
    return tuning_.read([](const Tuning& t) { return t.delta12ETDictionary; });
}

void BRTuningTable::setDelta12ETDictionary(BRTuningTableDelta12ETDictionary dictionary) {
    tuning_.update([&](Tuning& t) {
        t.delta12ETDictionary = std::move(dictionary);
        return true;
    });
}

std::shared_ptr<BRTuningTableDelta12ET> BRTuningTable::delta12ET(std::uint8_t nn) const {
    return tuning_.read([&](const Tuning& t) -> std::shared_ptr<BRTuningTableDelta12ET> {
        auto found = t.delta12ETDictionary.find(nn);
        return found == t.delta12ETDictionary.end() ? nullptr : found->second;
    });
}

int BRTuningTable::npo() const {
    return tuning_.read([](const Tuning& t) { return static_cast<int>(t.masterSet.size()); });
}

std::vector<double> BRTuningTable::masterSetInCents() const {
    std::vector<double> cents = masterSet();
    for (double& r : cents) r = 1200.0 * std::log2(r);
    return cents;
}

// BRTuningTable: computing the tuning

int BRTuningTable::tuningTable(const std::vector<double>& fromFrequencies) {
    if (fromFrequencies.empty()) {
        BRLog("No input frequencies");
        return 0;
    }
    std::vector<double> folded;
    folded.reserve(fromFrequencies.size());
    bool valid = true;
    for (double v : fromFrequencies) {
        if (auto x = foldIntoOctave(v)) {
            folded.push_back(*x);
        } else {
            valid = false;
        }
    }
    if (!valid) {
        BRLog("Invalid input frequencies");
        return 0;
    }
    // Ascending ratios make the notes rise within an octave. Duplicates stay, so {1, 2} folds to
    // {1, 1} and counts as two notes. No 1 is added either: {3, 5} becomes {1.25, 1.5}, and the
    // middle-C note then sounds at 1.25 times its reference.
    std::sort(folded.begin(), folded.end());
    // Taken before the lambda below moves `folded` away.
    const int count = static_cast<int>(folded.size());
    changeAndRecompute([&](Tuning& t) { t.masterSet = std::move(folded); });
    return count;
}

void BRTuningTable::tuning12ETDeviation(const std::vector<double>& centsArray) {
    if (centsArray.size() != 12) {
        BRLog("user error: centsArray must have 12 elements");
        return;
    }
    // The equal-tempered set and its deviations are published as one tuning.
    std::vector<double> set(12);
    // Not sent through `tuningTable`, so degree j stays note j. With -10 cents, degree 0 is about
    // 0.994; folding would turn it into 1.988 and sorting would put it last.
    for (int j = 0; j < 12; ++j) set[j] = std::exp2(j / 12.0) * std::exp2(centsArray[j] / 1200.0);
    changeAndRecompute([&](Tuning& t) { t.masterSet = std::move(set); });
}

void BRTuningTable::updateTuningTableFromMasterSet() {
    changeAndRecompute([](Tuning&) {});
}

void BRTuningTable::recompute(Tuning& t) {
    const auto n = static_cast<int>(t.masterSet.size());
    if (n == 0) {
        // Only reachable by setting the master set directly; there is nothing to repeat.
        BRLog("Empty master set: tuning unchanged");
        return;
    }
    const double nyquist = NYQUIST();
    const double bendWidth = t.etNNPitchBendRangeUp - t.etNNPitchBendRangeDown;
    // Cleared first because the loop skips some notes, which would otherwise keep records from the
    // previous tuning.
    t.etNNDictionary.clear();
    t.delta12ETDictionary.clear();
    for (int i = 0; i < midiNoteCount; ++i) {
        // Octave floor(k / n) and degree k mod n, in whole numbers.
        const int k = i - t.middleCNoteNumber;
        // `%` truncates toward zero, so a negative k needs the correction. With n = 12, note 59
        // has k = -1: degree 11, octave (-1 - 11) / 12 = -1.
        const int degree = ((k % n) + n) % n;
        const int octave = (k - degree) / n;
        double frequency = std::ldexp(t.masterSet[degree], octave) * t.middleCFrequency;
        // Written as a negation so that NaN becomes 0 too; `frequency <= 0` would let it through.
        if (!(frequency > 0)) frequency = 0;
        if (frequency > nyquist) frequency = nyquist;
        t.tableData[i] = frequency;
        // A silent note keeps its 0 in the table but gets no records, since its logarithm below
        // would be minus infinity.
        if (frequency <= 0) continue;

        // Position on the twelve-tone grid whose middle-C note sounds at middleCFrequency.
        const double x = 12.0 * std::log2(frequency / t.middleCFrequency) + t.middleCNoteNumber;
        if (!(x >= 0 && x < midiNoteCount)) continue;
        int nn = static_cast<int>(std::trunc(x));
        double cents = (x - nn) * 100.0;
        // Rounds to the nearest grid note: x = 60.6 starts as note 60 with 60 cents and becomes
        // note 61 with -40. Note 127 has no neighbour above, so it keeps its larger deviation.
        if (nn < 127 && cents >= 50) {
            nn += 1;
            cents -= 100;
        }
        const double d = cents / bendWidth;
        // Drops notes that the bend range cannot reach. A range of zero width gives an infinity or
        // NaN here, and the negated test drops both.
        if (!(d >= -0.5 && d <= 0.5)) continue;
        // Maps -0.5 … 0.5 onto the whole bend range. With a width of 100, 25 cents give d = 0.25
        // and 0.75 * 16383 = 12287.25, cut to 12287.
        const int pitchBend = static_cast<int>(std::trunc((d + 0.5) * (pitchBendHigh - pitchBendLow) + pitchBendLow));
        const auto key = static_cast<std::uint8_t>(i);
        // The key is the note played, while `nn` is the grid note to send with the bend. Both
        // dictionaries get the same keys.
        t.etNNDictionary[key] = std::make_shared<BRTuningTableETNN>(static_cast<std::uint8_t>(nn), pitchBend);
        t.delta12ETDictionary[key] = std::make_shared<BRTuningTableDelta12ET>(static_cast<std::uint8_t>(nn), cents);
    }
}
