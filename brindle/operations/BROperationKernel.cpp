/*
 * Keeps the program text, custom words and parameters apart from the interpreter, so that init can
 * build the interpreter anew from them whenever render resources are set up.
 */
#include "brindle/operations/BROperationKernel.hpp"

#include "brindle/internals/BRLog.hpp"

BROperationKernel::BROperationKernel() {
    for (auto& p : parameters) p.store(0.0f, std::memory_order_relaxed);
    plumber.log = [](const std::string& line) { BRLog(line); };
}

void BROperationKernel::init(std::int32_t channelCount, double sampleRate) {
    BRSoundpipeKernel::init(channelCount, sampleRate);
    plumber_register(&plumber);
    plumber_init(&plumber);
    // The words must be in the table before the text is parsed, and sp must be set before the INIT
    // pass, in which the program's units create their state.
    registerCustomUgens();
    plumber.sp = sp;
    if (sporthText) {
        plumber_parse_string(&plumber, sporthText->c_str());
        plumber_compute(&plumber, PLUMBER_INIT);
    }
}

void BROperationKernel::addCustomUgen(std::shared_ptr<BRCustomUgen> ugen) {
    if (!ugen) return;
    std::string name = ugen->name();
    customUgens.push_back({std::move(name), customUgenCallback, std::move(ugen)});
}

void BROperationKernel::registerCustomUgens() {
    // The table gets a bare pointer, so the entry must stay in customUgens for as long as a
    // program may call the word.
    for (const auto& e : customUgens) plumber_ftmap_add_function(&plumber, e.name.c_str(), e.function, e.ugen.get());
}

void BROperationKernel::setParameters(const std::vector<double>& values) {
    // Starts as zeros, so {1, 1, 1} fills the first three and clears the other eleven.
    float next[parameterCount] = {};
    for (std::size_t i = 0; i < values.size() && i < parameterCount; ++i) next[i] = static_cast<float>(values[i]);
    for (int i = 0; i < parameterCount; ++i) parameters[i].store(next[i], std::memory_order_relaxed);
}

std::array<float, BROperationKernel::parameterCount> BROperationKernel::parameterValues() const {
    std::array<float, parameterCount> out{};
    for (int i = 0; i < parameterCount; ++i) out[i] = parameters[i].load(std::memory_order_relaxed);
    return out;
}
