/*
 * Builds a tester in a fixed order: the object, its unit, the connection from the input, then the
 * sample count.
 */
#include "brindle/internals/BRTester.hpp"

#include "brindle/internals/BRNodeUnit.hpp"

std::shared_ptr<BRTester> BRTester::create(const std::shared_ptr<BRNode>& input, std::int32_t samples) {
    std::shared_ptr<BRTester> tester(new BRTester(samples));
    // Null for a missing input and for one that cannot be toggled.
    tester->testedNode_ = std::dynamic_pointer_cast<BRToggleable>(input);
    BRInstantiateNodeUnit(tester, [&](const auto& self, auto unit) {
        self->internalAU_ = std::move(unit);
        if (input) input->BROutput::connect(self, self->nextInput().bus);
        if (self->internalAU_) self->internalAU_->setSamples(samples);
    });
    return tester;
}
