/*
 * Describes a guitar amplifier node to the shared guitar-processor base, which reads the names,
 * the component subtype and the setter table from here and does the creation and sending itself. A
 * property is a thin pair of accessors over one index, and that index picks the stored value, the
 * unit setter and the parameter object alike. Reading a property gives the value last assigned,
 * which may differ from the clamped one in the unit.
 */
#pragma once
// Guitar amplifier: gain before a saturation stage, a three-band tone control, gain after it.
#include "brindle/effects/guitar/BRGuitarProcessorNode.hpp"
#include "brindle/kernels/guitar/BRRhinoGuitarProcessorAudioUnit.hpp"

class BRRhinoGuitarProcessor
    : public BRGuitarProcessorNode<BRRhinoGuitarProcessor, BRRhinoGuitarProcessorAudioUnit, 6> {
public:
    static constexpr const char* typeName = "RhinoGuitarProcessor";
    static constexpr const char* subtype = "dlrh";
    static constexpr const char* initializerName = "init(_:preGain:postGain:lowGain:midGain:highGain:distortion:)";
    // The order is the parameter order: entry i is called with value i, so swapping the first two
    // entries would send the post-gain of 0.7 to the pre-gain setter.
    static constexpr std::array<UnitSetter, 6> kSetters = {
        &BRRhinoGuitarProcessorAudioUnit::setPreGain,  &BRRhinoGuitarProcessorAudioUnit::setPostGain,
        &BRRhinoGuitarProcessorAudioUnit::setLowGain,  &BRRhinoGuitarProcessorAudioUnit::setMidGain,
        &BRRhinoGuitarProcessorAudioUnit::setHighGain, &BRRhinoGuitarProcessorAudioUnit::setDistortion};

    static std::shared_ptr<BRRhinoGuitarProcessor> create(const std::shared_ptr<BRNode>& input = nullptr,
                                                          double preGain = 5, double postGain = 0.7,
                                                          double lowGain = 0, double midGain = 0, double highGain = 0,
                                                          double distortion = 1);

    // Public because make_shared has to call it; Key is protected in the base, which keeps outside
    // code on create.
    BRRhinoGuitarProcessor(Key, const std::array<double, 6>& values) : BRGuitarProcessorNode(values) {}

    double preGain() const { return value(0); }
    void setPreGain(double v) { setValue(0, v); }
    double postGain() const { return value(1); }
    void setPostGain(double v) { setValue(1, v); }
    double lowGain() const { return value(2); }
    void setLowGain(double v) { setValue(2, v); }
    double midGain() const { return value(3); }
    void setMidGain(double v) { setValue(3, v); }
    double highGain() const { return value(4); }
    void setHighGain(double v) { setValue(4, v); }
    double distortion() const { return value(5); }
    void setDistortion(double v) { setValue(5, v); }

    // Null when set-up ended without a unit or a parameter tree.
    std::shared_ptr<AUParameter> preGainParameter() const { return parameter(0); }
    std::shared_ptr<AUParameter> postGainParameter() const { return parameter(1); }
    std::shared_ptr<AUParameter> lowGainParameter() const { return parameter(2); }
    std::shared_ptr<AUParameter> midGainParameter() const { return parameter(3); }
    std::shared_ptr<AUParameter> highGainParameter() const { return parameter(4); }
    std::shared_ptr<AUParameter> distortionParameter() const { return parameter(5); }
};
