#pragma once
// What the two guitar-processor kernels share: one ramper per parameter, stepped every frame, and
// the parameter table their units publish. Values set through `setParameter` and ramped through
// `startRamp` are clamped to their own bounds; the direct setters clamp to the tree's range and
// apply at once. A value that is not a number is refused on every path (the parameter keeps what
// it had), so no setting fills the output with NaN. Addresses outside the table are ignored and
// read as 0. Both flags may be read on
// the render thread while the control thread writes them.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <utility>

#include "brindle/internals/BRDSPKernel.hpp"
#include "brindle/internals/ParameterRamper.hpp"
#include "brindle/kernels/BRBuffered.hpp"
#include "platform/audiotoolbox/AUParameter.hpp"

struct BRGuitarParameter {
    const char* identifier;
    const char* displayName;
    float minimum, maximum;  // the tree's range, also the direct setters' bounds
    AudioUnitParameterUnit unit;
    float defaultValue;
    float ramperStart;                // the ramper's value when the kernel is made
    float rampMinimum, rampMaximum;   // `startRamp` bounds; `setParameter` uses the range
};

template <std::size_t N>
class BRGuitarDSPKernel : public BRDSPKernel, public BRBuffered {
public:
    static constexpr std::size_t parameterCount = N;
    using Table = std::array<BRGuitarParameter, N>;

    const Table& parameters() const { return table_; }

    void init(std::int32_t channelCount, double rate) override {
        BRDSPKernel::init(channelCount, rate);
        createBlocks(static_cast<int>(rate));
        for (auto& r : rampers_) r.init();
    }

    void reset() {
        resetted.store(true, std::memory_order_relaxed);
        for (auto& r : rampers_) r.reset();
    }

    void setParameter(AUParameterAddress address, float value) {
        if (address < N && !std::isnan(value)) rampers_[address].setUIValue(std::clamp(value, table_[address].minimum, table_[address].maximum));
    }
    float getParameter(AUParameterAddress address) const {
        return address < N ? rampers_[address].getUIValue() : 0.0f;
    }
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override {
        if (address >= N || std::isnan(value)) return;
        rampers_[address].startRamp(std::clamp(value, table_[address].rampMinimum, table_[address].rampMaximum),
                                    duration);
    }

    // The direct setters' path: clamped to the range, taken at once. Returns the value kept.
    float setImmediate(AUParameterAddress address, float value) {
        if (address >= N) return 0.0f;
        if (std::isnan(value)) return rampers_[address].getUIValue();
        value = std::clamp(value, table_[address].minimum, table_[address].maximum);
        rampers_[address].setImmediate(value);
        return value;
    }

    bool isStarted() const { return started.load(std::memory_order_relaxed); }

    std::atomic<bool> started{true};
    std::atomic<bool> resetted{false};

protected:
    explicit BRGuitarDSPKernel(const Table& table) : BRGuitarDSPKernel(table, std::make_index_sequence<N>{}) {}

    // The signal blocks for the (truncated) sample rate; off the render thread.
    virtual void createBlocks(int sampleRate) = 0;
    float step(std::size_t index) { return rampers_[index].getAndStep(); }
    ParameterRamper& ramper(std::size_t index) { return rampers_[index]; }

private:
    template <std::size_t... I>
    BRGuitarDSPKernel(const Table& table, std::index_sequence<I...>)
        : table_(table), rampers_{ParameterRamper{table[I].ramperStart}...} {}

    const Table& table_;
    std::array<ParameterRamper, N> rampers_;
};
