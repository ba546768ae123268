// Ready-made scales of the tuning table: selections from a 17-note just-intonation list of North
// Indian music, and four other fixed scales.
#include <array>

#include "brindle/tables/BRTuningTable.hpp"

namespace {
// Indices into the 17-note list for each selection, 00 (all 17) to 25.
const std::array<std::vector<std::size_t>, 26>& persianSelections() {
    // Built on the first call and shared from then on. The outer position is the preset number and
    // the inner values are positions in the ratio list, so reordering either one changes what
    // existing presets play. Each row starts with 0, which keeps 1/1 in the scale, and rises, so
    // the ratios come out already sorted.
    static const std::array<std::vector<std::size_t>, 26> selections{{
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
        {0, 3, 5, 8, 10, 12, 15},   // Kalyan
        {0, 3, 5, 7, 10, 13, 15},   // Bilawal
        {0, 3, 5, 7, 10, 12, 14},   // Khamaj
        {0, 2, 4, 7, 10, 12, 14},   // Kafi (old)
        {0, 3, 4, 7, 10, 13, 14},   // Kafi
        {0, 3, 4, 7, 10, 11, 14},   // Asawari
        {0, 1, 4, 7, 10, 11, 14},   // Bhairavi
        {0, 1, 5, 8, 10, 12, 15},   // Marwa
        {0, 1, 5, 8, 10, 11, 15},   // Purvi
        {0, 1, 5, 7, 8, 12, 15},    // Lalit 2
        {0, 1, 4, 8, 10, 11, 15},   // Todi
        {0, 1, 5, 7, 8, 11, 15},    // Lalit
        {0, 1, 4, 8, 10, 11, 14},   // no name
        {0, 1, 5, 7, 10, 12, 15},   // Anand Bhairav
        {0, 1, 5, 7, 10, 11, 15},   // Bhairav
        {0, 1, 4, 7, 10, 11, 15},   // Jogiya Todi
        {0, 3, 4, 8, 10, 12, 15},   // Madhubanti
        {0, 3, 5, 7, 10, 11, 15},   // Nat Bhairav
        {0, 1, 5, 7, 10, 12, 14},   // Ahir Bhairav
        {0, 3, 4, 7, 10, 11, 15},   // Chandra Kanada
        {0, 1, 5, 7, 10, 11, 14},   // Basant Mukhari
        {0, 3, 6, 8, 10, 13, 14},   // Champakali
        {0, 3, 4, 7, 10, 13, 15},   // Patdeep
        {0, 3, 5, 7, 10, 11, 14},   // Mohan Kauns
        {0, 1, 4, 7, 10, 12, 14},   // Parameswari
    }};
    return selections;
}
}  // namespace

// Handed out by reference to one static vector, so its address stays the same for the whole run.
// The rows of `persianSelections` refer to these ratios by position: inserting or moving an entry
// would shift the degrees of the presets behind it.
const std::vector<double>& BRTuningTable::persian17NorthIndianMasterSet() {
    static const std::vector<double> set{
        1.0 / 1.0,    135.0 / 128.0, 10.0 / 9.0,  9.0 / 8.0,   1215.0 / 1024.0, 5.0 / 4.0,
        81.0 / 64.0,  4.0 / 3.0,     45.0 / 32.0, 729.0 / 512.0, 3.0 / 2.0,     405.0 / 256.0,
        5.0 / 3.0,    27.0 / 16.0,   16.0 / 9.0,  15.0 / 8.0,  243.0 / 128.0,
    };
    return set;
}

// Turns a row of positions into ratios and hands them to `tuningTable`. `selection` must be 0 to
// 25, because the array access does no range check; the callers below pass constants. Selection 1
// reads positions 0, 3, 5, 8, 10, 12, 15 and so gives 1, 9/8, 5/4, 45/32, 3/2, 5/3, 15/8.
int BRTuningTable::persianPreset(std::size_t selection) {
    const auto& all = persian17NorthIndianMasterSet();
    const auto& indices = persianSelections()[selection];
    std::vector<double> ratios;
    ratios.reserve(indices.size());
    for (std::size_t index : indices) ratios.push_back(all[index]);
    tuningTable(ratios);
    // The count is the length of the chosen row, 17 for selection 0 and 7 for the others, not the
    // value that `tuningTable` returns.
    return static_cast<int>(ratios.size());
}

// The number in each wrapper's name is the selection it passes on, so a name and its row in
// `persianSelections` have to stay paired.
int BRTuningTable::presetPersian17NorthIndian00_17() { return persianPreset(0); }
int BRTuningTable::presetPersian17NorthIndian01Kalyan() { return persianPreset(1); }
int BRTuningTable::presetPersian17NorthIndian02Bilawal() { return persianPreset(2); }
int BRTuningTable::presetPersian17NorthIndian03Khamaj() { return persianPreset(3); }
int BRTuningTable::presetPersian17NorthIndian04KafiOld() { return persianPreset(4); }
int BRTuningTable::presetPersian17NorthIndian05Kafi() { return persianPreset(5); }
int BRTuningTable::presetPersian17NorthIndian06Asawari() { return persianPreset(6); }
int BRTuningTable::presetPersian17NorthIndian07Bhairavi() { return persianPreset(7); }
int BRTuningTable::presetPersian17NorthIndian08Marwa() { return persianPreset(8); }
int BRTuningTable::presetPersian17NorthIndian09Purvi() { return persianPreset(9); }
int BRTuningTable::presetPersian17NorthIndian10Lalit2() { return persianPreset(10); }
int BRTuningTable::presetPersian17NorthIndian11Todi() { return persianPreset(11); }
int BRTuningTable::presetPersian17NorthIndian12Lalit() { return persianPreset(12); }
int BRTuningTable::presetPersian17NorthIndian13NoName() { return persianPreset(13); }
int BRTuningTable::presetPersian17NorthIndian14AnandBhairav() { return persianPreset(14); }
int BRTuningTable::presetPersian17NorthIndian15Bhairav() { return persianPreset(15); }
int BRTuningTable::presetPersian17NorthIndian16JogiyaTodi() { return persianPreset(16); }
int BRTuningTable::presetPersian17NorthIndian17Madhubanti() { return persianPreset(17); }
int BRTuningTable::presetPersian17NorthIndian18NatBhairav() { return persianPreset(18); }
int BRTuningTable::presetPersian17NorthIndian19AhirBhairav() { return persianPreset(19); }
int BRTuningTable::presetPersian17NorthIndian20ChandraKanada() { return persianPreset(20); }
int BRTuningTable::presetPersian17NorthIndian21BasantMukhari() { return persianPreset(21); }
int BRTuningTable::presetPersian17NorthIndian22Champakali() { return persianPreset(22); }
int BRTuningTable::presetPersian17NorthIndian23Patdeep() { return persianPreset(23); }
int BRTuningTable::presetPersian17NorthIndian24MohanKauns() { return persianPreset(24); }
int BRTuningTable::presetPersian17NorthIndian25Parameswari() { return persianPreset(25); }

// The 22 ratios lie within one octave in rising order. The returned count is a literal, so it has
// to change together with the list.
int BRTuningTable::khiasmos22Indian() {
    tuningTable({1.0, 256.0 / 243.0, 16.0 / 15.0, 10.0 / 9.0, 9.0 / 8.0, 32.0 / 27.0, 6.0 / 5.0, 5.0 / 4.0,
                 81.0 / 64.0, 4.0 / 3.0, 27.0 / 20.0, 45.0 / 32.0, 729.0 / 512.0, 3.0 / 2.0, 128.0 / 81.0,
                 8.0 / 5.0, 5.0 / 3.0, 27.0 / 16.0, 16.0 / 9.0, 9.0 / 5.0, 15.0 / 8.0, 243.0 / 128.0});
    return 22;
}

// Whole numbers work as ratios because `tuningTable` folds them into one octave: 34 becomes 34/32
// = 1.0625, 21 becomes 21/16 = 1.3125 and 55 becomes 55/32 = 1.71875. Once folded, the listed
// order is already ascending.
int BRTuningTable::presetRecurrenceRelation01() {
    tuningTable({1, 34, 5, 21, 3, 13, 55});
    return 7;
}

// Six of the numbers fold by 32, so 36 gives 1.125 and 57 gives 1.78125, and 32 itself becomes the
// 1/1 that sounds on the reference note.
int BRTuningTable::presetHighlandBagPipes() {
    // 171 as written (it folds to 171/128), not 42.75.
    tuningTable({32, 36, 39, 171, 48, 52, 57});
    return 7;
}

// These ratios are already between 1 and 2 and ascending, so folding and sorting leave them as
// written.
int BRTuningTable::presetDiaphonicTetrachord() {
    tuningTable({1.0, 27.0 / 26.0, 9.0 / 8.0, 4.0 / 3.0, 18.0 / 13.0, 3.0 / 2.0, 27.0 / 16.0});
    return 7;
}
