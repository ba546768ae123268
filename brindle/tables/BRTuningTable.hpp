#pragma once
// A tuning of the 128 MIDI note numbers, built from a master set of octave ratios repeated
// around a reference note, with each note's nearest twelve-tone equal-tempered note as a 14-bit
// pitch bend and as a deviation in cents, for MIDI receivers without microtonal support.
//
// Threads: the polyphonic nodes share one table and read note frequencies from the MIDI receive
// thread while a program retunes it. Every retune (builder, preset, Scala import, setter) computes
// the frequencies and both dictionaries apart and publishes them in one swap, so a reader gets the
// old tuning or the new one. Reading a frequency never locks or allocates; writers take turns.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brindle/tables/BRPublishedSnapshot.hpp"

// A note's nearest twelve-tone equal-tempered note and the pitch bend (0 … 16383) that reaches it.
class BRTuningTableETNN {
public:
    BRTuningTableETNN(std::uint8_t nn, int pitchBend) : nn_(nn), pitchBend_(pitchBend) {}
    virtual ~BRTuningTableETNN() = default;
    std::uint8_t nn() const { return nn_; }
    void setNn(std::uint8_t nn) { nn_ = nn; }
    int pitchBend() const { return pitchBend_; }
    void setPitchBend(int pitchBend) { pitchBend_ = pitchBend; }

private:
    std::uint8_t nn_ = 60;
    int pitchBend_ = 8192;
};

// A note's nearest twelve-tone equal-tempered note and its deviation from it in cents.
class BRTuningTableDelta12ET {
public:
    BRTuningTableDelta12ET(std::uint8_t nn, double cents) : nn_(nn), cents_(cents) {}
    virtual ~BRTuningTableDelta12ET() = default;
    std::uint8_t nn() const { return nn_; }
    void setNn(std::uint8_t nn) { nn_ = nn; }
    double cents() const { return cents_; }
    void setCents(double cents) { cents_ = cents; }

private:
    std::uint8_t nn_ = 60;
    double cents_ = 0.0;
};

using BRTuningTableETNNDictionary = std::map<std::uint8_t, std::shared_ptr<BRTuningTableETNN>>;
using BRTuningTableDelta12ETDictionary = std::map<std::uint8_t, std::shared_ptr<BRTuningTableDelta12ET>>;

class BRTuningTableBase {
public:
    static constexpr int midiNoteCount = 128;
    using TableData = std::array<double, midiNoteCount>;

    // Half the sample rate of `BRSettings::audioFormat()`, read on first use and kept for the run.
    static double NYQUIST();

    // Twelve-tone equal temperament with note 69 at 440 Hz.
    BRTuningTableBase();
    virtual ~BRTuningTableBase() = default;
    BRTuningTableBase(const BRTuningTableBase&) = delete;
    BRTuningTableBase& operator=(const BRTuningTableBase&) = delete;

    // One frequency in Hz per MIDI note number.
    virtual TableData tableData() const;
    virtual void setTableData(const TableData& tableData);
    virtual int npo() const { return 12; }
    // 0 for note numbers past the table.
    virtual double frequency(std::uint8_t forNoteNumber) const;
    // Changes that one frequency only; note numbers past the table are ignored.
    virtual void setFrequency(double frequency, std::uint8_t at);

protected:
    // Everything a tuning is, published whole; the base uses only the frequencies.
    struct Tuning {
        TableData tableData{};
        std::vector<double> masterSet;
        std::uint8_t middleCNoteNumber = 60;
        double middleCFrequency = 261.6255653006;
        int middleCOctave = 0;
        double etNNPitchBendRangeDown = -50.0;
        double etNNPitchBendRangeUp = 50.0;
        BRTuningTableETNNDictionary etNNDictionary;
        BRTuningTableDelta12ETDictionary delta12ETDictionary;
    };
    BRPublishedSnapshot<Tuning> tuning_;
};

class BRTuningTable : public BRTuningTableBase {
public:
    static constexpr double pitchBendLow = 0;
    static constexpr double pitchBendHigh = 16383;

    // Twelve-tone equal temperament around note 60 at 261.6255653006 Hz.
    BRTuningTable();

    // Ratios of one octave, each in [1, 2), ascending as `tuningTable` leaves them. Setting it
    // only stores it; `updateTuningTableFromMasterSet` applies it.
    virtual std::vector<double> masterSet() const;
    virtual void setMasterSet(std::vector<double> masterSet);
    // The note that sounds at `middleCFrequency` times the first ratio. Each of these five
    // setters stores its value and then recomputes the table.
    virtual std::uint8_t middleCNoteNumber() const;
    virtual void setMiddleCNoteNumber(std::uint8_t note);
    virtual double middleCFrequency() const;
    virtual void setMiddleCFrequency(double frequency);
    // Stored only.
    virtual int middleCOctave() const;
    virtual void setMiddleCOctave(int octave);
    // The pitch-bend range in cents; only its width is used, always centred on no bend.
    virtual double etNNPitchBendRangeDown() const;
    virtual void setEtNNPitchBendRangeDown(double cents);
    virtual double etNNPitchBendRangeUp() const;
    virtual void setEtNNPitchBendRangeUp(double cents);

    virtual BRTuningTableETNNDictionary etNNDictionary() const;
    virtual void setEtNNDictionary(BRTuningTableETNNDictionary dictionary);
    // The record stored for the note, or none.
    virtual std::shared_ptr<BRTuningTableETNN> etNNPitchBend(std::uint8_t nn) const;
    virtual BRTuningTableDelta12ETDictionary delta12ETDictionary() const;
    virtual void setDelta12ETDictionary(BRTuningTableDelta12ETDictionary dictionary);
    virtual std::shared_ptr<BRTuningTableDelta12ET> delta12ET(std::uint8_t nn) const;

    // Folds each value into [1, 2) by powers of two (by magnitude), sorts them into the master
    // set and recomputes the table; returns the number of notes per octave, or 0 when the list
    // is empty or holds a zero or a value that is not finite (the tuning then stays).
    virtual int tuningTable(const std::vector<double>& fromFrequencies);
    // Twelve-tone equal temperament with a deviation in cents for each of the 12 degrees.
    virtual void tuning12ETDeviation(const std::vector<double>& centsArray);
    // Recomputes the frequencies and both dictionaries from the master set and the settings.
    // An empty master set leaves them as they are.
    virtual void updateTuningTableFromMasterSet();
    // 1200 × log2 of each master-set ratio.
    virtual std::vector<double> masterSetInCents() const;
    int npo() const override;

    // Scale builders. Each hands its ratios to `tuningTable` and returns the scale's number of
    // notes whether or not the list was accepted.
    // 2^(i/n) for i < n; no notes (0) for n ≤ 0.
    int equalTemperament(int notesPerOctave);
    int twelveToneEqualTemperament() { return equalTemperament(12); }
    int thirtyOneEqualTemperament() { return equalTemperament(31); }
    // Combination-product sets of four factors: products of two, the factors, products of three.
    int hexany(double A, double B, double C, double D);
    int majorTetrany(double A, double B, double C, double D);
    int minorTetrany(double A, double B, double C, double D);
    // Moment-of-symmetry scale of a generator (a fraction of the octave) at level 1 … 7, in the
    // mode that starts on stacked generator number `murchana`. A level below 1 forms no scale:
    // the tuning stays and the result is 0.
    int momentOfSymmetry(double generator, int level, int murchana);

    // Ready-made scales; each returns its number of notes per octave.
    static const std::vector<double>& persian17NorthIndianMasterSet();
    int presetPersian17NorthIndian00_17();
    int presetPersian17NorthIndian01Kalyan();
    int presetPersian17NorthIndian02Bilawal();
    int presetPersian17NorthIndian03Khamaj();
    int presetPersian17NorthIndian04KafiOld();
    int presetPersian17NorthIndian05Kafi();
    int presetPersian17NorthIndian06Asawari();
    int presetPersian17NorthIndian07Bhairavi();
    int presetPersian17NorthIndian08Marwa();
    int presetPersian17NorthIndian09Purvi();
    int presetPersian17NorthIndian10Lalit2();
    int presetPersian17NorthIndian11Todi();
    int presetPersian17NorthIndian12Lalit();
    int presetPersian17NorthIndian13NoName();
    int presetPersian17NorthIndian14AnandBhairav();
    int presetPersian17NorthIndian15Bhairav();
    int presetPersian17NorthIndian16JogiyaTodi();
    int presetPersian17NorthIndian17Madhubanti();
    int presetPersian17NorthIndian18NatBhairav();
    int presetPersian17NorthIndian19AhirBhairav();
    int presetPersian17NorthIndian20ChandraKanada();
    int presetPersian17NorthIndian21BasantMukhari();
    int presetPersian17NorthIndian22Champakali();
    int presetPersian17NorthIndian23Patdeep();
    int presetPersian17NorthIndian24MohanKauns();
    int presetPersian17NorthIndian25Parameswari();
    int khiasmos22Indian();
    int presetRecurrenceRelation01();
    int presetHighlandBagPipes();
    int presetDiaphonicTetrachord();

    // Scala scale files. Reads the file as UTF-8 and sets its scale; returns the notes per
    // octave now in force (0 when the scale was rejected), or none when the file could not be
    // read or parsed (the tuning then stays).
    std::optional<int> scalaFile(const std::string& path);
    // The ratios of a Scala file's text, 1.0 first and then every accepted degree in file order;
    // none for no text or a text that cannot be parsed.
    std::optional<std::vector<double>> frequencies(const std::optional<std::string>& fromScalaString) const;

private:
    // Recomputes `tuning`'s frequencies and dictionaries from its own master set and settings.
    static void recompute(Tuning& tuning);
    template <class Change>
    void changeAndRecompute(Change&& change);
    int persianPreset(std::size_t selection);
};
