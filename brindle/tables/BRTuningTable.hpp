#pragma once
// A tuning of the 128 MIDI note numbers. The plain table is twelve-tone equal temperament with
// note 60 at 261.6255653006 Hz.
#include <array>

class BRTuningTableBase {
public:
    virtual ~BRTuningTableBase() = default;
    // One frequency in Hz per MIDI note number.
    std::array<double, 128> tableData{};
};

class BRTuningTable : public BRTuningTableBase {
public:
    BRTuningTable();
};
