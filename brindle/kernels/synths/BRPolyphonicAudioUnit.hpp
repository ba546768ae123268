#pragma once
// The unit shell the oscillator banks and the filter synths share: the tree built from the
// kernel's parameter table (shared rows, then the member's), direct setters by address, note
// messages, one output bus with its own memory (at most 2 channels) and the render block. Direct
// setters and note messages may come from any thread; the kernel applies them at its next
// segment. Before render resources exist, tree changes only store UI values, which the
// allocation's `init` makes sounding; after it they arrive as ramps.
#include <array>
#include <cstdint>
#include <memory>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "brindle/kernels/synths/BRPolyphonicKernel.hpp"

class BRPolyphonicAudioUnit : public BRAudioUnit {
public:
    using BRAudioUnit::BRAudioUnit;

    void setKernelPtr(BRPolyphonicKernel* kernel) { kernelPtr = kernel; }
    bool isSetUp() const override { return kernelPtr && kernelPtr->isSetUp(); }
    void createParameters() override;

    // Notes 128 and above have no slot and are ignored.
    void startNote(std::uint8_t note, std::uint8_t velocity) { kernelPtr->startNote(note, velocity); }
    void startNote(std::uint8_t note, std::uint8_t velocity, float frequency) {
        kernelPtr->startNote(note, velocity, frequency);
    }
    void stopNote(std::uint8_t note) { kernelPtr->stopNote(note); }

    // A direct setter: held to the setter range, kept for the getter, sounding from the next
    // segment on with no ramp. With an identifier, only when the parameter at the address is that
    // one (the FM filter synth's 19 and 20 are its own, not the pitch envelope's).
    void setDirectValue(AUParameterAddress address, float value, const char* identifier = nullptr);
    // The value last given to the setter, after its clamp (the initial value before any); 0 where
    // the address holds another parameter.
    float directValue(AUParameterAddress address, const char* identifier = nullptr) const;
    // The tree's parameter at an address (null when the tree has none there).
    std::shared_ptr<AUParameter> auParameter(AUParameterAddress address) const;

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    BRPolyphonicKernel* kernelPtr = nullptr;

protected:
    // The oscillator and morphing members answer the reset message with a kernel reset.
    void resetKernel();

private:
    BufferedBus outputBusBuffer_;
    std::array<float, BRPolyphonicKernel::kAddresses> direct_{};
    std::array<std::shared_ptr<AUParameter>, BRPolyphonicKernel::kAddresses> parameters_{};
};

// A member unit: its kernel held by value, built before the tree.
template <class Base, class Kernel>
class BRPolyphonicMemberUnit : public Base {
public:
    explicit BRPolyphonicMemberUnit(const AudioComponentDescription& componentDescription,
                                    AudioComponentInstantiationOptions options = 0)
        : Base(componentDescription, options) {
        this->setKernelPtr(&kernel_);
        this->createParameters();
    }

    Kernel& kernel() { return kernel_; }
    const Kernel& kernel() const { return kernel_; }

protected:
    Kernel kernel_;
};

// One table: `setupWaveform:` makes a new one of `size` points (notes started from then on read
// it), `setWaveformValue:atIndex:` writes a point of it; points beyond it are ignored.
template <class Unit>
struct BRSingleWaveformMessages {
    void setupWaveform(std::int32_t size) { unit().kernelPtr->setupWaveform(0, size); }
    void setWaveformValue(float value, std::uint32_t index) { unit().kernelPtr->setWaveformValue(0, index, value); }

private:
    Unit& unit() { return static_cast<Unit&>(*this); }
};

// Four tables of one size; numbers above 3 are ignored.
template <class Unit>
struct BRMorphWaveformMessages {
    void setupWaveform(std::uint32_t waveform, std::int32_t size) { unit().kernelPtr->setupWaveform(waveform, size); }
    void setWaveform(std::uint32_t waveform, float value, std::uint32_t index) {
        unit().kernelPtr->setWaveformValue(waveform, index, value);
    }

private:
    Unit& unit() { return static_cast<Unit&>(*this); }
};

// A named getter and setter pair over an address.
#define BR_POLY_PARAMETER(getter, Setter, address)                              \
    float getter() const { return directValue(address, #getter); }              \
    void set##Setter(float value) { setDirectValue(address, value, #getter); }
