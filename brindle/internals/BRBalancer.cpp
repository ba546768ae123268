#include "brindle/internals/BRBalancer.hpp"

#include "brindle/internals/BRLog.hpp"

std::shared_ptr<BRBalancer> BRBalancer::create(const std::shared_ptr<BRNode>& input,
                                               const std::shared_ptr<BRNode>& comparator) {
    std::shared_ptr<BRBalancer> balancer(new BRBalancer());
    BRComponent<BRBalancer>::registerComponent();
    std::weak_ptr<BRBalancer> weak = balancer;
    BRInstantiate(ComponentDescription(), [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError>) {
        if (!unit) return;
        auto self = weak.lock();
        if (!self) {
            BRLog("Error: self is nil");
            return;
        }
        self->setAvAudioUnit(unit);
        self->setAvAudioNode(unit);
        self->internalAU_ = std::dynamic_pointer_cast<BRBalancerAudioUnit>(unit->auAudioUnit());
        if (input) input->BROutput::connect(self, self->nextInput().bus);
        if (comparator) comparator->BROutput::connect(self, 1);
    });
    return balancer;
}
