// Band-limited shapes by additive synthesis, harmonic plans, reshaping and measuring a table, and
// exchanging a table with an audio file. All on the caller's thread, changing the table in place.
#include <algorithm>
#include <cmath>
#include <limits>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/audiofile/BRFileReplacement.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/tables/BRTable.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/URL.hpp"

namespace {
constexpr double kLimit = 22050;         // half the standard sample rate
constexpr double kPi = 3.14159265;       // the sums' own π
constexpr float kPulsePi = 3.1415927f;   // the pulse coefficient's π
// Beyond this many considered frequencies a plan would not end in reasonable time or memory.
constexpr std::int64_t kMostFrequencies = std::int64_t{1} << 20;

// Appends the pair for one frequency: (L / n, n) for the most harmonics n ≥ 1 with n·f < L, else
// (L, 1), never two successive pairs of count 1. f must be positive (or not a number).
void appendHarmonics(BRHarmonicPlan& plan, double f) {
    std::int64_t n = 1;
    if (f < kLimit) {
        // Counting up from 1 would take forever for a small f: start near the answer and settle
        // on it with the same test.
        const double estimate = std::ceil(kLimit / f) - 1;
        n = std::max<std::int64_t>(1, saturatingInt64(estimate));
        if (estimate < 0x1.0p53) {
            while (n > 1 && static_cast<double>(n) * f >= kLimit) --n;
            while (static_cast<double>(n + 1) * f < kLimit) ++n;
        }
    }
    if (n > 1) {
        plan.emplace_back(kLimit / static_cast<double>(n), n);
    } else if (plan.empty() || plan.back().second != 1) {
        plan.emplace_back(kLimit, 1);
    }
}
}  // namespace

BRHarmonicPlan BRTable::harmonicPitchRange(double rootFrequency, double octaveStepSize) {
    BRHarmonicPlan plan;
    if (!(rootFrequency > 0 && std::isfinite(rootFrequency) && octaveStepSize > 0 && std::isfinite(octaveStepSize))) {
        BRLog("harmonicPitchRange: rootFrequency and octaveStepSize must be positive, not " +
              swiftDescription(rootFrequency) + " and " + swiftDescription(octaveStepSize));
        return plan;
    }
    if (rootFrequency >= kLimit) return plan;
    double octaves = 0, f = rootFrequency;
    for (std::int64_t considered = 1;; ++considered) {
        appendHarmonics(plan, f);
        octaves += octaveStepSize;
        const double next = rootFrequency * std::exp2(octaves);
        if (next >= kLimit) return plan;
        // A step too small to move f on, or to reach the limit in reasonable time, never ends.
        if (!(next > f) || considered >= kMostFrequencies) {
            BRLog("harmonicPitchRange: octaveStepSize " + swiftDescription(octaveStepSize) + " is too small");
            return {};
        }
        f = next;
    }
}

BRHarmonicPlan BRTable::harmonicFrequencyRange(double f0, double f1, std::int64_t wavetableCount) {
    BRHarmonicPlan plan;
    if (wavetableCount < 0) return plan;
    const double last = static_cast<double>(wavetableCount - 1);
    for (std::int64_t i = 0; i < wavetableCount; ++i) {
        // With one table the spacing is 0 / 0, not a number, which gives (22050, 1).
        const double f = f0 + (f1 - f0) * static_cast<double>(i) / last;
        if (f <= 0) {
            BRLog("harmonicFrequencyRange: frequency " + swiftDescription(f) + " must be positive");
            return {};
        }
        appendHarmonics(plan, f);
    }
    return plan;
}

namespace {
// Adds Σ a(h) · wave(2h·π·i / N) over h = 1 … count onto the points, the wave in double precision.
template <class Coefficient, class Wave>
void addHarmonics(std::vector<float>& points, std::int64_t count, Coefficient&& a, Wave&& wave) {
    const auto n = static_cast<double>(static_cast<float>(points.size()));
    for (std::int64_t h = 1; h <= count; ++h) {
        const float coefficient = a(h);
        const double twoHPi = 2.0 * static_cast<double>(h) * kPi;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double value = wave(twoHPi * static_cast<double>(static_cast<float>(i)) / n);
            points[i] += static_cast<float>(value * static_cast<double>(coefficient));
        }
    }
}
}  // namespace

void BRTable::sawtooth(std::int64_t harmonicCount, bool clear) {
    phase_ = 0;
    if (clear) std::fill(content_.begin(), content_.end(), 0.0f);
    addHarmonics(content_, harmonicCount, [](std::int64_t h) { return 1.0f / static_cast<float>(h); },
                 [](double x) { return std::sin(x); });
}

void BRTable::square(std::int64_t harmonicCount, bool clear) {
    phase_ = 0;
    if (clear) std::fill(content_.begin(), content_.end(), 0.0f);
    addHarmonics(content_, harmonicCount,
                 [](std::int64_t h) { return (h % 2 == 1 ? 1.0f : 0.0f) / static_cast<float>(h); },
                 [](double x) { return std::sin(x); });
}

void BRTable::triangle(std::int64_t harmonicCount, bool clear) {
    phase_ = 0;
    if (clear) std::fill(content_.begin(), content_.end(), 0.0f);
    addHarmonics(
        content_, harmonicCount,
        [](std::int64_t h) {
            const float sign = h % 4 == 1 ? 1.0f : h % 4 == 3 ? -1.0f : 0.0f;
            return sign / (static_cast<float>(h) * static_cast<float>(h));
        },
        [](double x) { return std::sin(x); });
}

void BRTable::pwm(std::int64_t harmonicCount, float period) {
    const double n = static_cast<double>(content_.size());
    const double shift = n * static_cast<double>(period) * 0.5;
    // The shift must be a whole number of points the index arithmetic can hold.
    if (!(period >= 0 && std::isfinite(period) && shift < 0x1.0p62)) {
        BRLog("pwm: refusing the period " + swiftDescription(period));
        return;
    }
    phase_ = 0;
    std::fill(content_.begin(), content_.end(), period);
    if (content_.empty()) return;
    const auto size = static_cast<std::int64_t>(content_.size());
    const std::int64_t d = static_cast<std::int64_t>(shift) % size;
    const auto nf = static_cast<double>(static_cast<float>(content_.size()));
    for (std::int64_t h = 1; h <= harmonicCount; ++h) {
        const float c = (2.0f / (static_cast<float>(h) * kPulsePi)) *
                        std::sin(static_cast<float>(static_cast<double>(h) * kPi * static_cast<double>(period)));
        const double twoHPi = 2.0 * static_cast<double>(h) * kPi;
        for (std::int64_t i = 0; i < size; ++i) {
            const double v = std::cos(twoHPi * static_cast<double>(static_cast<float>(i)) / nf);
            content_[static_cast<std::size_t>((d + i) % size)] += static_cast<float>(v * static_cast<double>(c));
        }
    }
    for (float& x : content_) x = (x + x) - 1.0f;
}

void BRTable::normalize() {
    float absMax = -1;
    for (float x : content_) absMax = std::max(absMax, std::fabs(x));
    if (absMax > 1e-6f) {
        for (float& x : content_) x /= absMax;
        BRLog("absMax = " + swiftDescription(absMax) + ": NOW NORMALIZED");
    } else {
        BRLog("absMax = " + swiftDescription(absMax) + ": NOT NORMALIZED");
    }
}

void BRTable::reverse() { std::reverse(content_.begin(), content_.end()); }

void BRTable::invert() {
    for (float& x : content_) x = -x;
}

BRTable::MinMax BRTable::minMax() const {
    MinMax m{999999, -999999, -1};
    for (float x : content_) {
        if (x < m.min) m.min = x;
        if (x > m.max) m.max = x;
        if (std::fabs(x) > m.absMax) m.absMax = std::fabs(x);
    }
    return m;
}

float BRTable::msd(const BRTable& t) const {
    if (t.content_.size() < content_.size()) {
        BRLog("msd: the other table has " + swiftDescription(t.count()) + " points, fewer than " +
              swiftDescription(count()));
        return std::numeric_limits<float>::quiet_NaN();
    }
    float sum = 0;
    for (std::size_t i = 0; i < content_.size(); ++i) {
        const float difference = content_[i] - t.content_[i];
        sum += difference * difference;
    }
    return std::sqrt(sum) / static_cast<float>(content_.size());
}

std::optional<BRTable> BRTable::fromAudioFile(const URL& url) {
    // The read itself can fail (a file that claims more than it holds): inside the try too.
    try {
        std::shared_ptr<BRAudioFile> file = BRAudioFile::forReading(url);
        if (!file || !file->floatChannelData() || file->floatChannelData()->empty()) return std::nullopt;
        return BRTable(*file);
    } catch (const NSError& error) {
        BRLog(error.localizedDescription());
        return std::nullopt;
    }
}

void BRTable::writeToAudioFile(const std::string& name) const {
    const BRAudioFile::BaseDirectory temp = BRAudioFile::BaseDirectory::temp;
    try {
        // Written under a hidden name beside the target and renamed over it once complete, so a
        // failure leaves no half file and keeps an older one.
        BRFileReplacement replacement(URL::fileURLWithPath(temp.create(name + ".caf", true)));
        replacement.checkReplaceable();
        std::string hidden = replacement.temporaryURL().lastPathComponent();
        hidden.resize(hidden.size() - 4);  // the file layer adds ".caf" again
        BRAudioFile::createFileFromFloats({content_}, temp, hidden).reset();
        replacement.commit();
    } catch (const NSError&) {
        BRLog("cannot write to " + name);
        throw;
    }
}
