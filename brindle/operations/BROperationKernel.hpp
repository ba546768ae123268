#pragma once
// What the two program kernels share: one interpreter on the kernel's kit context, the program
// text, the custom words the program may call, and fourteen host parameters (registers 0 to 13),
// relaxed atomics so another thread reads whole values. `init` makes the interpreter afresh,
// registers the custom words and compiles the stored text; the interpreter's errors go to BRLog.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brindle/kernels/BRSoundpipeKernel.hpp"
#include "brindle/operations/BRCustomUgen.hpp"
#include "platform/sporth/plumber.hpp"

class BROperationKernel : public BRSoundpipeKernel {
public:
    static constexpr int parameterCount = 14;

    struct CustomUgenEntry {
        std::string name;
        plumber_dyn_func function;
        // Held by the unit as well as by the node: a unit can outlive its node in the engine.
        std::shared_ptr<BRCustomUgen> ugen;
    };

    BROperationKernel();

    void init(std::int32_t channelCount, double sampleRate) override;
    void startRamp(AUParameterAddress, float, std::uint32_t) override {}

    void addCustomUgen(std::shared_ptr<BRCustomUgen> ugen);
    // Enters every custom word, in list order, into the interpreter's function table.
    void registerCustomUgens();
    // Values past the fourteenth are ignored, missing ones become 0.
    void setParameters(const std::vector<double>& values);
    std::array<float, parameterCount> parameterValues() const;

    plumber_data plumber;
    std::optional<std::string> sporthText;
    std::vector<CustomUgenEntry> customUgens;
    std::atomic<float> parameters[parameterCount];
    std::atomic<bool> started{false};
};
