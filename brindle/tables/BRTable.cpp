/*
 * Computes the points of each table kind, edits ranges of points and turns a table into JSON and
 * back. The main constructor zeroes the points and calls fill, which picks one filler by kind. The
 * periodic fillers share fillByIndex, which applies the phase and hands them a shifted index with
 * its remainder. A filler reads the phase only while it runs, so setPhase moves no points until a
 * filler is called again. Fillers do not touch the stored kind either: fillSquare on a sine table
 * still reports sine.
 */
#include "brindle/tables/BRTable.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/foundation/NumberText.hpp"

namespace {
constexpr double kTwoPi = 6.2831853;  // the tables' own 2π, to eight digits
}

// The count is raised to 0 before the cast, since a negative one would turn into a huge unsigned
// size. All three fields are set before the body runs, because fill reads each of them.
BRTable::BRTable(BRTableType type, float phase, std::int64_t count)
    : content_(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), 0.0f), phase_(phase), type_(type) {
    fill();
}

BRTable::BRTable(std::vector<float> content, float phase)
    : content_(std::move(content)), phase_(phase), type_(BRTableType::custom) {}

void BRTable::setPhase(float phase) {
    // With `<=` a phase of -0.0 is stored as plain 0.
    if (phase <= 0.0f) {
        phase_ = 0.0f;
    } else if (phase > 1.0f) {
        phase_ = 1.0f;
    } else {
        phase_ = phase;  // also a NaN
    }
}

std::int64_t BRTable::phaseOffset() const {
    // The constructors and decode store any phase, so the offset can be negative or exceed the
    // count: phase -0.25 with 8 points gives -2, phase 1.5 gives 12.
    const double offset = static_cast<double>(phase_) * static_cast<double>(count());
    return std::isfinite(offset) ? saturatingInt64(std::trunc(offset)) : 0;
}

std::vector<float> BRTable::slice(std::int64_t from, std::int64_t to) const {
    from = std::clamp<std::int64_t>(from, 0, count());
    // `from` is cut first because it is the lower bound here, and std::clamp needs low ≤ high. On
    // 8 points (3, 1) becomes the empty range 3 … 3 and (-2, 100) the whole table.
    to = std::clamp<std::int64_t>(to, from, count());
    return {content_.begin() + from, content_.begin() + to};
}

void BRTable::replaceSubrange(std::int64_t from, std::int64_t to, std::span<const float> points) {
    from = std::clamp<std::int64_t>(from, 0, count());
    to = std::clamp<std::int64_t>(to, from, count());
    // erase invalidates iterators, so begin() is taken afresh for the insert. `points` must not
    // view this table's own points, which have moved by then.
    content_.erase(content_.begin() + from, content_.begin() + to);
    content_.insert(content_.begin() + from, points.begin(), points.end());
}

void BRTable::copyIn(const std::vector<float>& samples) {
    // Samples beyond the table are dropped, and points beyond the samples keep their values.
    std::copy_n(samples.begin(), std::min(samples.size(), content_.size()), content_.begin());
}

// value(i, k): i + off is the shifted index and k its remainder by N, with the dividend's sign.
template <class F>
void BRTable::fillByIndex(F&& value) {
    const std::int64_t n = count();
    // Also keeps the remainder below from dividing by zero.
    if (n == 0) return;
    const std::int64_t off = phaseOffset();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t shifted = i + off;
        // With 8 points and phase 0.25 the offset is 2, so point 7 gets shifted 9 and k 1. With a
        // negative offset k can be negative, which the fillers count as the first half.
        content_[static_cast<std::size_t>(i)] = value(shifted, shifted % n, n);
    }
}

void BRTable::fill() {
    switch (type_.value()) {
        case BRTableType::sine: fillSine(); break;
        case BRTableType::triangle: fillTriangle(); break;
        case BRTableType::square: fillSquare(); break;
        case BRTableType::sawtooth: fillSawtooth(); break;
        case BRTableType::reverseSawtooth: fillReverseSawtooth(); break;
        case BRTableType::positiveSine: fillPositiveSine(); break;
        case BRTableType::positiveTriangle: fillPositiveTriangle(); break;
        case BRTableType::positiveSquare: fillPositiveSquare(); break;
        case BRTableType::positiveSawtooth: fillPositiveSawtooth(); break;
        case BRTableType::positiveReverseSawtooth: fillPositiveReverseSawtooth(); break;
        case BRTableType::zero: fillZero(); break;
        // Nothing to compute: a table constructed with this kind and a count keeps its zeros.
        case BRTableType::custom: break;
        case BRTableType::random: fillRandom(50, 256); break;
    }
}

namespace {
double sineAt(std::int64_t shifted, std::int64_t n) {
    return std::sin(static_cast<double>(static_cast<float>(shifted)) * kTwoPi /
                    static_cast<double>(static_cast<float>(n)));
}
double ratio(std::int64_t k, std::int64_t n) {
    return static_cast<double>(static_cast<float>(k)) / static_cast<double>(static_cast<float>(n));
}
// The rising half: s·k + low; the falling half: s·((−shifted) rem n) + high.
float triangleAt(std::int64_t shifted, std::int64_t k, std::int64_t n, float span, float low, float high) {
    // With n = 8, span 4, low -1 and high 3, s is 0.5: k = 0 gives -1, k = 2 gives 0, k = 4 gives
    // -2 + 3 = 1 and k = 6 gives 0. Both halves meet at the peak, k = n / 2.
    const float s = span / static_cast<float>(n);
    if (k < n / 2) return s * static_cast<float>(k) + low;
    return s * static_cast<float>((-shifted) % n) + high;
}
}  // namespace

void BRTable::fillSine() {
    fillByIndex([](std::int64_t x, std::int64_t, std::int64_t n) { return static_cast<float>(sineAt(x, n)); });
}

void BRTable::fillTriangle() {
    fillByIndex([](std::int64_t x, std::int64_t k, std::int64_t n) { return triangleAt(x, k, n, 4.0f, -1.0f, 3.0f); });
}

void BRTable::fillSquare() {
    // An odd count puts the extra point in the high half: 5 points are two of -1, then three of 1.
    fillByIndex([](std::int64_t, std::int64_t k, std::int64_t n) { return k < n / 2 ? -1.0f : 1.0f; });
}

void BRTable::fillSawtooth() {
    // Four points at phase 0 are -1, -0.5, 0, 0.5; the step back to -1 falls between the last
    // point and the next cycle.
    fillByIndex([](std::int64_t, std::int64_t k, std::int64_t n) { return static_cast<float>(2.0 * ratio(k, n) - 1.0); });
}

void BRTable::fillReverseSawtooth() {
    fillByIndex([](std::int64_t, std::int64_t k, std::int64_t n) { return static_cast<float>(1.0 - 2.0 * ratio(k, n)); });
}

void BRTable::fillPositiveSine() {
    fillByIndex([](std::int64_t x, std::int64_t, std::int64_t n) { return static_cast<float>(sineAt(x, n) * 0.5 + 0.5); });
}

void BRTable::fillPositiveTriangle() {
    fillByIndex([](std::int64_t x, std::int64_t k, std::int64_t n) { return triangleAt(x, k, n, 2.0f, 0.0f, 2.0f); });
}

void BRTable::fillPositiveSquare() {
    fillByIndex([](std::int64_t, std::int64_t k, std::int64_t n) { return k < n / 2 ? 0.0f : 1.0f; });
}

void BRTable::fillPositiveSawtooth() {
    fillByIndex([](std::int64_t, std::int64_t k, std::int64_t n) { return static_cast<float>(k) / static_cast<float>(n); });
}

void BRTable::fillPositiveReverseSawtooth() {
    fillByIndex(
        [](std::int64_t, std::int64_t k, std::int64_t n) { return 1.0f - static_cast<float>(k) / static_cast<float>(n); });
}

void BRTable::fillZero() { std::fill(content_.begin(), content_.end(), 0.0f); }

void BRTable::fillRandom(int minimumHold, int maximumHold) {
    if (minimumHold > maximumHold) std::swap(minimumHold, maximumHold);
    // A hold of 0 would take the countdown below 0, past the test for a new value. Raising the
    // maximum afterwards keeps the bounds in the order the distribution requires.
    minimumHold = std::max(minimumHold, 1);
    maximumHold = std::max(maximumHold, minimumHold);
    std::random_device device;
    std::mt19937 rng(device());
    // Both ends are included: 0 gives -1, 2^23 gives 0 and 2^24 gives exactly 1.
    std::uniform_int_distribution<std::uint32_t> level(0, 1u << 24);  // −1 … 1 at 24-bit resolution
    std::uniform_int_distribution<int> hold(minimumHold, maximumHold);
    int countdown = 0;
    float value = 0.0f;
    for (float& point : content_) {
        // The countdown starts at 0, so the first point draws a value and a hold.
        if (countdown == 0) {
            value = static_cast<float>(-1.0 + 2.0 * level(rng) / static_cast<double>(1u << 24));
            countdown = hold(rng);
        }
        point = value;
        --countdown;
    }
}

nlohmann::json BRTable::encode() const {
    nlohmann::json json = nlohmann::json::object();
    json["content"] = content_;
    json["phase"] = phase_;
    json["type"] = type_.rawValue();
    return json;
}

BRTable BRTable::decode(const nlohmann::json& json) {
    auto content = json.at("content").get<std::vector<float>>();
    const auto phase = json.at("phase").get<float>();
    const auto type = BRTableType::fromRaw(json.at("type").get<int>());
    if (!type) throw nlohmann::json::out_of_range::create(401, "table type out of range", &json);
    // This constructor keeps the points and marks the table custom, so the stored kind is put back
    // afterwards. Going through the kind's constructor would refill the table and lose edited
    // points.
    BRTable table(std::move(content), phase);
    table.type_ = *type;
    return table;
}
