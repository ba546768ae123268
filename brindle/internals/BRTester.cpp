#include "brindle/internals/BRTester.hpp"

#include "brindle/internals/BRLog.hpp"

std::shared_ptr<BRTester> BRTester::create(const std::shared_ptr<BRNode>& input, std::int32_t samples) {
    std::shared_ptr<BRTester> tester(new BRTester(samples));
    tester->testedNode_ = std::dynamic_pointer_cast<BRToggleable>(input);
    BRComponent<BRTester>::registerComponent();
    std::weak_ptr<BRTester> weak = tester;
    BRInstantiate(ComponentDescription(), [&](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError>) {
        if (!unit) return;
        auto self = weak.lock();
        if (!self) {
            BRLog("Error: self is nil");
            return;
        }
        self->setAvAudioUnit(unit);
        self->setAvAudioNode(unit);
        self->internalAU_ = std::dynamic_pointer_cast<BRTesterAudioUnit>(unit->auAudioUnit());
        if (input) input->BROutput::connect(self, self->nextInput().bus);
        if (self->internalAU_) self->internalAU_->setSamples(samples);
    });
    return tester;
}
