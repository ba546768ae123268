// Every kernel-backed node's kernel, fed finite noise, gives finite and bounded samples whatever
// it is told: each parameter (the ramp duration too) at its published ends, past them, at 0, at
// ±1e30 and NaN, for long enough that a loop gain of one or more would show; and every parameter at
// once at either end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "brindle/effects/BRKernelNodeInfo.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

constexpr std::uint32_t kBlock = 512;
// A second at 44.1 kHz: a feedback loop through a 0.1 s delay runs ten times round.
constexpr std::uint32_t kFrames = 44100;
constexpr double kNoise = 0.5;
// Above what any setting gives from noise of `kNoise`: the resonators at their highest quality
// factor stay well below it, a growing loop passes it.
constexpr double kBound = 1000;

struct Setting {
    std::string label;
    std::vector<std::pair<AUParameterAddress, float>> values;
};

std::vector<float> probes(const BRNodeParameterSpec& p) {
    const double span = p.upperBound - p.lowerBound;
    return {static_cast<float>(p.lowerBound),
            static_cast<float>(p.upperBound),
            static_cast<float>(p.lowerBound - span - 1),
            static_cast<float>(p.upperBound + span + 1),
            0.0f,
            1e30f,
            -1e30f,
            std::numeric_limits<float>::quiet_NaN()};
}

std::vector<Setting> settings(const BRKernelNodeInfo& info) {
    std::vector<Setting> all;
    Setting lowest{"all lowest", {}}, highest{"all highest", {}}, below{"all below", {}}, above{"all above", {}};
    for (const auto& p : info.parameters) {
        for (float v : probes(p)) all.push_back({p.identifier + "=" + std::to_string(v), {{p.address, v}}});
        const auto q = probes(p);
        lowest.values.emplace_back(p.address, q[0]);
        highest.values.emplace_back(p.address, q[1]);
        below.values.emplace_back(p.address, q[2]);
        above.values.emplace_back(p.address, q[3]);
    }
    if (!info.parameters.empty()) all.insert(all.end(), {lowest, highest, below, above});
    if (info.rampDurationAddress)
        for (float v : {0.0f, -1.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()})
            all.push_back({"rampDuration=" + std::to_string(v), {{*info.rampDurationAddress, v}}});
    return all;
}

// A gain the node applies as it is given: the output is the input times it, finite but not small.
bool scalesAsGiven(const BRKernelNodeInfo& info, const Setting& s) {
    if (info.name != "Booster") return false;
    for (auto [a, v] : s.values)
        if (std::fabs(v) > 1e3f) return true;
    return false;
}

// The first non-finite sample or a peak past the bound, or nothing. A setting the kernel holds
// as one already rendered (a value past a bound it clamps to, a refused NaN) is not rendered again.
std::string fault(const BRKernelNodeInfo& info, const Setting& s, std::set<std::vector<float>>& rendered) {
    BRKernelHarness h(info.factory(2, BRKernelHarness::kSampleRate), 2, kBlock);
    for (auto [a, v] : s.values) h.kernel->setParameter(a, v, true);
    std::vector<float> held;
    for (const auto& p : info.parameters) held.push_back(h.kernel->getParameter(p.address));
    if (info.rampDurationAddress) held.push_back(h.kernel->getParameter(*info.rampDurationAddress));
    if (!rendered.insert(held).second) return {};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-kNoise, kNoise);
    double peak = 0;
    for (std::uint32_t done = 0; done < kFrames; done += kBlock) {
        h.fill([&](std::uint32_t, std::uint32_t) { return d(rng); });
        h.render(kBlock);
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < kBlock; ++i) {
                const float x = h.output(c)[i];
                if (!std::isfinite(x)) return "not finite at frame " + std::to_string(done + i);
                peak = std::max(peak, static_cast<double>(std::fabs(x)));
            }
    }
    if (peak >= kBound && !scalesAsGiven(info, s)) return "peak " + std::to_string(peak);
    return {};
}

TEST(BRKernelNodeStabilityTest, FiniteInputGivesFiniteBoundedOutputAtEverySetting) {
    for (const auto& info : BRKernelNodeInfo::all()) {
        std::set<std::vector<float>> rendered;
        for (const auto& s : settings(info)) EXPECT_EQ(fault(info, s, rendered), "") << info.name << " " << s.label;
    }
}

}  // namespace
