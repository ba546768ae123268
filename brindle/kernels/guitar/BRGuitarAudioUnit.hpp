#pragma once
// What the two guitar-processor units share: a buffered-input kernel unit with a tree of the
// kernel's parameters, each at its default and handed to the kernel. After render resources are
// allocated, changes made through the tree reach the kernel as ramps (BRAudioUnit's observer), and
// the kernel is reset at every allocation.
#include <memory>
#include <vector>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/kernels/BRBufferedKernelUnit.hpp"
#include "brindle/kernels/guitar/BRGuitarDSPKernel.hpp"

template <class Kernel>
class BRGuitarAudioUnit : public BRBufferedKernelUnit<Kernel> {
    using Base = BRBufferedKernelUnit<Kernel>;

protected:
    using Base::kernel_;

public:
    explicit BRGuitarAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options = 0)
        : Base(desc, options) {
        createParameters();
    }

    void createParameters() override {
        Base::setUpInput();
        std::vector<std::shared_ptr<AUParameterNode>> children;
        const auto& table = kernel_.parameters();
        for (std::size_t address = 0; address < table.size(); ++address) {
            const BRGuitarParameter& p = table[address];
            auto parameter = AUParameterExt::parameterWithIdentifier(p.identifier, p.displayName, address, p.minimum,
                                                                     p.maximum, p.unit);
            parameter->setValue(p.defaultValue);
            kernel_.setParameter(address, p.defaultValue);
            children.push_back(std::move(parameter));
        }
        auto tree = AUParameterTreeExt::treeWithChildren(std::move(children));
        tree->setImplementorValueObserver([this](AUParameter* p, AUValue v) { kernel_.setParameter(p->address(), v); });
        tree->setImplementorValueProvider([this](AUParameter* p) { return kernel_.getParameter(p->address()); });
        this->setParameterTree(tree);
    }

    void allocateRenderResources() override {
        Base::allocateRenderResources();
        kernel_.reset();
    }

    void setShouldBypassEffect(bool bypass) override {
        AUAudioUnit::setShouldBypassEffect(bypass);
        kernel_.started.store(!bypass, std::memory_order_relaxed);
    }
    bool isPlaying() const override { return kernel_.isStarted(); }
    bool isSetUp() const override { return kernel_.resetted.load(std::memory_order_relaxed); }

    static const char* parameterIdentifier(std::size_t address) { return Kernel::kParameters[address].identifier; }
};
