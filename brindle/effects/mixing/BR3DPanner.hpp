#pragma once
// Places a signal in space: the inputs are mixed to mono by an input mixer and fed to the
// platform's environment node, whose listener stands at (-x, -y, -z) once all three are
// assigned, so the source lies at (x, y, z) from it. Creation leaves the listener where the
// platform puts it; each assignment changes one component.
#include <memory>

#include "brindle/internals/BRMixer.hpp"
#include "platform/avfoundation/AVAudioEnvironmentNode.hpp"

class BR3DPanner : public BRNode {
public:
    BR3DPanner(const std::shared_ptr<BRNode>& input, double x, double y, double z);
    static std::shared_ptr<BR3DPanner> create(const std::shared_ptr<BRNode>& input = nullptr, double x = 0,
                                              double y = 0, double z = 0) {
        return std::make_shared<BR3DPanner>(input, x, y, z);
    }

    double x() const { return x_; }
    void setX(double v);
    double y() const { return y_; }
    void setY(double v);
    double z() const { return z_; }
    void setZ(double v);

    const std::shared_ptr<AVAudioEnvironmentNode>& environmentNode() const { return environmentNode_; }
    const std::shared_ptr<BRMixer>& inputMixer() const { return inputMixer_; }
    std::shared_ptr<AVAudioNode> inputNode() const override { return inputMixer_->avAudioNode(); }
    // Detaches the environment node and the input mixer when they are in an engine.
    void detach() override;

private:
    std::shared_ptr<AVAudioEnvironmentNode> environmentNode_;
    double x_, y_, z_;
    std::shared_ptr<BRMixer> inputMixer_;
};
