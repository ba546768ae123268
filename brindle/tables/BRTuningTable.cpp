#include "brindle/tables/BRTuningTable.hpp"

#include <cmath>

BRTuningTable::BRTuningTable() {
    constexpr double middleC = 261.6255653006;
    for (int note = 0; note < 128; ++note) tableData[note] = middleC * std::exp2((note - 60) / 12.0);
}
