/*
 * Builds the effect node and forwards its controls to the audio unit. The two closure overloads
 * turn the operations into program text with BROperationGenerator and end in the text overload,
 * the one place where a unit is requested. Without a unit, reads give an empty list and the
 * setters and switches do nothing.
 */
#include "brindle/operations/BROperationEffect.hpp"

#include "brindle/internals/BRNodeUnit.hpp"

std::shared_ptr<BROperationEffect> BROperationEffect::create(const std::shared_ptr<BRNode>& input, std::string sporth,
                                                             std::vector<std::shared_ptr<BRCustomUgen>> customUgens) {
    std::shared_ptr<BROperationEffect> node(new BROperationEffect());
    node->customUgens_ = std::move(customUgens);
    // The callback borrows `input` and `sporth` by reference, so it has to run before this
    // function returns.
    BRInstantiateNodeUnit(node, [&](const auto& self, auto unit) {
        self->internalAU_ = std::move(unit);
        // Connecting comes before the unit check, so the input is attached to the node even when
        // no unit arrived.
        if (input) input->BROutput::connect(self, self->nextInput().bus);
        if (!self->internalAU_) return;
        // The kernel's setSporth only stores the text, so words and text both wait for the next
        // `init`.
        for (const auto& ugen : self->customUgens_) self->internalAU_->addCustomUgen(ugen);
        self->internalAU_->setSporth(sporth);
    });
    return node;
}

std::shared_ptr<BROperationEffect> BROperationEffect::create(const std::shared_ptr<BRNode>& input,
                                                             const OperationClosure& operation) {
    return create(input, BROperationGenerator::programFor(operation(BRStereoOperation::input(), BROperation::parameters()),
                                                          "Initialization failed."));
}

std::shared_ptr<BROperationEffect> BROperationEffect::create(const std::shared_ptr<BRNode>& input, int channelCount,
                                                             const OperationsClosure& operations) {
    return create(input, BROperationGenerator::programFor(
                             channelCount, operations(BRStereoOperation::input(), BROperation::parameters()),
                             "Initialization failed."));
}

std::vector<double> BROperationEffect::parameters() const {
    if (!internalAU_) return {};
    const auto values = internalAU_->parameters();
    return {values.begin(), values.end()};
}

void BROperationEffect::setParameters(const std::vector<double>& values) {
    if (internalAU_) internalAU_->setParameters(values);
}

void BROperationEffect::start() {
    if (internalAU_) internalAU_->start();
}

void BROperationEffect::stop() {
    if (internalAU_) internalAU_->stop();
}
