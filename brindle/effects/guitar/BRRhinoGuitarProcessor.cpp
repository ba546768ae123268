/*
 * Creates the guitar amplifier node: the six values are packed in parameter order, then setUp
 * brings in the unit, connects the input and sends them. The node is returned whether or not setUp
 * sent the values.
 */
#include "brindle/effects/guitar/BRRhinoGuitarProcessor.hpp"

std::shared_ptr<BRRhinoGuitarProcessor> BRRhinoGuitarProcessor::create(const std::shared_ptr<BRNode>& input,
                                                                       double preGain, double postGain,
                                                                       double lowGain, double midGain,
                                                                       double highGain, double distortion) {
    auto node = std::make_shared<BRRhinoGuitarProcessor>(
        Key{}, std::array<double, 6>{preGain, postGain, lowGain, midGain, highGain, distortion});
    node->setUp(input);
    return node;
}
