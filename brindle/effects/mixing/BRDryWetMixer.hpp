#pragma once
// Blends two signals: the first (dry) and the second (wet) each pass an attenuating mixer and a
// third mixer sums them; `balance` 0 gives only the first, 1 only the second. Connections made
// to the node land on the dry side; `wetInput` reaches the wet side.
// Made with two inputs and a balance, the node stores the balance only: both sides stay at 0.5
// until `balance` is next assigned (callers rely on hearing 0.5 and 0.5).
#include <memory>

#include "brindle/internals/BRMixer.hpp"

class BRDryWetMixer : public BRNode {
public:
    BRDryWetMixer();
    static std::shared_ptr<BRDryWetMixer> create() { return std::make_shared<BRDryWetMixer>(); }
    static std::shared_ptr<BRDryWetMixer> create(const std::shared_ptr<BRNode>& input1,
                                                 const std::shared_ptr<BRNode>& input2, double balance = 0.5);
    // The same with named sides.
    static std::shared_ptr<BRDryWetMixer> createDryWet(const std::shared_ptr<BRNode>& dry,
                                                       const std::shared_ptr<BRNode>& wet, double balance = 0.5) {
        return create(dry, wet, balance);
    }

    double balance() const { return balance_; }
    // Clamped to 0 … 1 (at or below 0 gives 0); sets both sides every time.
    void setBalance(double balance);
    bool isStarted() const { return isStarted_; }
    // A plain flag: nothing reads it.
    void setIsStarted(bool started) { isStarted_ = started; }

    const std::shared_ptr<BRMixer>& mixer() const { return mixer_; }
    const std::shared_ptr<BRMixer>& input1Attenuator() const { return input1Attenuator_; }
    const std::shared_ptr<BRMixer>& input2Attentuator() const { return input2Attentuator_; }

    std::shared_ptr<AVAudioNode> inputNode() const override { return input1Attenuator_->avAudioNode(); }
    std::shared_ptr<AVAudioConnectionPoint> dryInput() const;
    std::shared_ptr<AVAudioConnectionPoint> wetInput() const;
    // Detaches the three mixers that are in an engine.
    void detach() override;

private:
    std::shared_ptr<BRMixer> mixer_;
    double balance_ = 0.5;
    std::shared_ptr<BRMixer> input1Attenuator_;
    std::shared_ptr<BRMixer> input2Attentuator_;
    bool isStarted_ = true;
};
