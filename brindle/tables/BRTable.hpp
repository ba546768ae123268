#pragma once
// A single-cycle wave table: float points and a phase, made from a kind, from points, from an
// audio file or by decoding. It acts as a mutable random-access collection of its points; only
// `replaceSubrange` changes the count. Built on the caller's thread and copied into units point
// by point: no render thread reads a table, and a table must not be changed from two threads.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "brindle/tables/BRTableType.hpp"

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
