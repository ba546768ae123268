#pragma once
// A single-cycle wave table: float points and a phase, made from a kind, from points, from an
// audio file or by decoding. It acts as a mutable random-access collection of its points; only
// `replaceSubrange` changes the count. Built on the caller's thread and copied into units point
// by point: no render thread reads a table, and a table must not be changed from two threads.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "brindle/tables/BRTableType.hpp"

class URL;

// Pairs (frequency limit, harmonic count), in the order the frequencies were considered: a table
// of n harmonics stays below 22050 Hz for fundamentals up to the limit 22050 / n.
using BRHarmonicPlan = std::vector<std::pair<double, std::int64_t>>;

class BRTable {
public:
    using value_type = float;
    using iterator = std::vector<float>::iterator;
    using const_iterator = std::vector<float>::const_iterator;

    // `count` points filled as the kind describes, shifted by `phaseOffset`; a negative count
    // gives an empty table. The phase is stored as given.
    explicit BRTable(BRTableType type = BRTableType::sine, float phase = 0.0f, std::int64_t count = 4096);
    // The caller's points, unchanged, of kind `custom`.
    explicit BRTable(std::vector<float> content, float phase = 0.0f);
    // From an audio file: a sine of the file's frame count whose points are then replaced by the
    // first channel's samples (as many as the channel holds). A file without float data leaves
    // the sine. The file is read before the table is made, so a header that claims more than the
    // file holds fails the read (its NSError is thrown) instead of sizing the table.
    template <class File>
        requires requires(File& f) {
            f.samplesCount();
            f.floatChannelData();
        }
    explicit BRTable(File& file) : BRTable(BRTableType::sine, 0.0f, countAfterReading(file)) {
        const auto& channels = file.floatChannelData();
        if (channels && !channels->empty()) copyIn((*channels)[0]);
    }
    virtual ~BRTable() = default;

    // An independent copy of the points.
    std::vector<float> content() const { return content_; }
    float phase() const { return phase_; }
    // Clamps into 0 … 1 (a NaN is kept).
    void setPhase(float phase);
    BRTableType type() const { return type_; }

    std::int64_t count() const { return static_cast<std::int64_t>(content_.size()); }
    std::int64_t startIndex() const { return 0; }
    std::int64_t endIndex() const { return count(); }
    bool empty() const { return content_.empty(); }
    std::size_t size() const { return content_.size(); }
    // trunc(phase × count); 0 when that is not a finite number.
    std::int64_t phaseOffset() const;

    float& operator[](std::int64_t i) { return content_[static_cast<std::size_t>(i)]; }
    float operator[](std::int64_t i) const { return content_[static_cast<std::size_t>(i)]; }
    iterator begin() { return content_.begin(); }
    iterator end() { return content_.end(); }
    const_iterator begin() const { return content_.begin(); }
    const_iterator end() const { return content_.end(); }

    // The points [from, to), the range cut to the table.
    std::vector<float> slice(std::int64_t from, std::int64_t to) const;
    // Replaces the points [from, to) (cut to the table) by `points`, which may be of another length.
    void replaceSubrange(std::int64_t from, std::int64_t to, std::span<const float> points);

    void fillSine();
    void fillTriangle();
    void fillSquare();
    void fillSawtooth();
    void fillReverseSawtooth();
    void fillPositiveSine();
    void fillPositiveTriangle();
    void fillPositiveSquare();
    void fillPositiveSawtooth();
    void fillPositiveReverseSawtooth();
    void fillZero();
    // Stepped noise in −1 … 1, each value held for minimumHold … maximumHold points (the last run
    // cut by the table's end); bounds in the wrong order are swapped, and a hold is at least 1.
    void fillRandom(int minimumHold = 50, int maximumHold = 256);

    // Keys "content", "phase" and "type".
    nlohmann::json encode() const;
    // Needs all three keys; throws nlohmann::json::exception for a missing or mistyped key or a
    // kind outside 0 … 12. The points and phase are taken as stored.
    static BRTable decode(const nlohmann::json& json);

    // Harmonic plans. For the frequencies root × 2^(k × step) below 22050 Hz; empty (and logged)
    // unless root and step are positive and finite.
    static BRHarmonicPlan harmonicPitchRange(double rootFrequency, double octaveStepSize);
    // For wavetableCount frequencies spread evenly from f0 to f1; empty for a negative count, and
    // empty (and logged) when a frequency is 0 or below.
    static BRHarmonicPlan harmonicFrequencyRange(double f0, double f1, std::int64_t wavetableCount);

    // Additive shapes, unnormalised: each sets the phase to 0 and adds harmonics 1 …
    // harmonicCount onto the points, or onto zeros when `clear` is true.
    void sawtooth(std::int64_t harmonicCount, bool clear);
    void square(std::int64_t harmonicCount, bool clear);
    void triangle(std::int64_t harmonicCount, bool clear);
    // Replaces the points by a band-limited bipolar pulse that is high for `period` of the cycle.
    // A negative, non-finite or huge period is refused (logged, table unchanged).
    void pwm(std::int64_t harmonicCount, float period);

    // Scales the points to a largest magnitude of 1 (unless it is 1e-6 or less) and logs it.
    void normalize();
    void reverse();
    // Flips every point's sign bit, so 0 becomes -0.
    void invert();
    struct MinMax {
        float min;
        float max;
        float absMax;
    };
    // Starts from (999999, -999999, -1).
    MinMax minMax() const;
    // √(Σ (self[i] − t[i])²) / count; NaN (and logged) when `t` has fewer points.
    float msd(const BRTable& t) const;

    // The first channel of an audio file; none when it cannot be opened (logged) or yields no
    // float data.
    static std::optional<BRTable> fromAudioFile(const URL& url);
    // Writes the points as a one-channel file name + ".caf" in the temporary folder, whole or
    // not at all: a failure is logged ("cannot write to " + name) and rethrown as NSError.
    void writeToAudioFile(const std::string& name) const;

private:
    template <class File>
    static std::int64_t countAfterReading(File& file) {
        file.floatChannelData();
        return file.samplesCount();
    }

    void fill();
    void copyIn(const std::vector<float>& samples);
    template <class F>
    void fillByIndex(F&& value);

    std::vector<float> content_;
    float phase_ = 0.0f;
    BRTableType type_ = BRTableType::sine;
};
