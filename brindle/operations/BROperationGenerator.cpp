/*
 * Turns operations into program text and runs that text in a generator unit. The creation paths
 * that take a program end in setUp, which stores text and custom words on the node before asking
 * for the unit, so that restart can hand both over again later. Controls are forwarded to the unit
 * and do nothing without one. The programFor functions also serve the effect node.
 */
#include "brindle/operations/BROperationGenerator.hpp"

#include <typeinfo>

#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRNodeUnit.hpp"

std::string BROperationGenerator::programFor(const std::shared_ptr<BRComputedParameter>& result, const char* failure) {
    // typeid compares the exact dynamic type, so a class derived from BROperation doesn't match
    // and ends at the log line. The null test comes first because typeid throws on a dereferenced
    // null pointer. The appended word duplicates the one result, giving each of two channels a
    // value to pop.
    if (result && typeid(*result) == typeid(BROperation)) return static_cast<BROperation&>(*result).programText() + " dup ";
    if (result && typeid(*result) == typeid(BRStereoOperation))
        return static_cast<BRStereoOperation&>(*result).programText() + " swap ";
    BRLog(failure);
    return "";
}

std::string BROperationGenerator::programFor(int channelCount, const std::vector<std::shared_ptr<BROperation>>& operations,
                                             const char* failure) {
    // Counts other than 2, even 0 or 6, need one operation. Extra operations are ignored and not
    // checked for null.
    const std::size_t needed = channelCount == 2 ? 2 : 1;
    if (operations.size() < needed) {
        BRLog(failure);
        return "";
    }
    for (std::size_t i = 0; i < needed; ++i) {
        if (!operations[i]) {
            BRLog(failure);
            return "";
        }
    }
    // The stack reverses the order: for operations {A, B} the text is "B A", which leaves A on top
    // for channel 0.
    if (channelCount == 2) return operations[1]->programText() + " " + operations[0]->programText();
    return operations[0]->programText();
}

void BROperationGenerator::setUp(const std::shared_ptr<BROperationGenerator>& node, std::string sporth,
                                 std::vector<std::shared_ptr<BRCustomUgen>> customUgens) {
    node->sporth_ = std::move(sporth);
    node->customUgens_ = std::move(customUgens);
    const std::string program = node->sporth_;
    BRInstantiateNodeUnit(node, [&](const auto& self, auto unit) {
        self->internalAU_ = std::move(unit);
        if (!self->internalAU_) return;
        // Words go in before the text because this unit compiles inside setSporth, and the program
        // may call them.
        for (const auto& ugen : self->customUgens_) self->internalAU_->addCustomUgen(ugen);
        self->internalAU_->setSporth(program);
    });
}

std::shared_ptr<BROperationGenerator> BROperationGenerator::create(std::string sporth,
                                                                   std::vector<std::shared_ptr<BRCustomUgen>> customUgens) {
    std::shared_ptr<BROperationGenerator> node(new BROperationGenerator());
    setUp(node, std::move(sporth), std::move(customUgens));
    return node;
}

std::shared_ptr<BROperationGenerator> BROperationGenerator::create(const OperationClosure& operation) {
    return create(programFor(operation(BROperation::parameters()), "Operation initialization failed."));
}

std::shared_ptr<BROperationGenerator> BROperationGenerator::create(int channelCount, const OperationsClosure& operations) {
    return create(programFor(channelCount, operations(BROperation::parameters()), "Operation initialization failed."));
}

std::shared_ptr<BROperationGenerator> BROperationGenerator::create() {
    return std::shared_ptr<BROperationGenerator>(new BROperationGenerator());
}

// Without a unit the text is only stored, and no later call here creates a unit for it.
void BROperationGenerator::setSporth(std::string sporth) {
    sporth_ = std::move(sporth);
    restart();
}

std::vector<double> BROperationGenerator::parameters() const {
    if (!internalAU_) return {};
    const auto values = internalAU_->parameters();
    return {values.begin(), values.end()};
}

void BROperationGenerator::setParameters(const std::vector<double>& values) {
    if (internalAU_) internalAU_->setParameters(values);
}

void BROperationGenerator::start() {
    if (internalAU_) internalAU_->start();
}

void BROperationGenerator::stop() {
    if (internalAU_) internalAU_->stop();
}

void BROperationGenerator::trigger(int index) {
    if (internalAU_) internalAU_->trigger(index);
}

// Playback is on afterwards even if the generator was stopped before, so changing the text also
// starts a stopped node. The unit is silenced first and started again only once it has the words
// and the new text.
void BROperationGenerator::restart() {
    stop();
    if (internalAU_) {
        for (const auto& ugen : customUgens_) internalAU_->addCustomUgen(ugen);
        internalAU_->setSporth(sporth_);
    }
    start();
}
