/*
 * Builds a balancer and wires its two sources once the unit is instantiated; a null source is
 * skipped and its input stays unconnected.
 */
#include "brindle/internals/BRBalancer.hpp"

#include "brindle/internals/BRNodeUnit.hpp"

std::shared_ptr<BRBalancer> BRBalancer::create(const std::shared_ptr<BRNode>& input,
                                               const std::shared_ptr<BRNode>& comparator) {
    std::shared_ptr<BRBalancer> balancer(new BRBalancer());
    BRInstantiateNodeUnit(balancer, [&](const auto& self, auto unit) {
        self->internalAU_ = std::move(unit);
        // Connected first, the signal takes the next free input, while the comparator has a fixed
        // bus.
        if (input) input->BROutput::connect(self, self->nextInput().bus);
        if (comparator) comparator->BROutput::connect(self, 1);
    });
    return balancer;
}
