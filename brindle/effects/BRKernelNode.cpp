/*
 * Keeps a node's parameter values and passes them to its audio unit, all of them during setUp and
 * later one at a time as they change. values_, parameters_ and info_.parameters share one index
 * order, which the code relies on throughout. unit_ can still be null after setUp, so it is tested
 * before each use.
 */
#include "brindle/effects/BRKernelNode.hpp"

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"

BRKernelNode::BRKernelNode(const BRKernelNodeInfo& info, std::vector<double> values)
    : values_(std::move(values)), info_(info), parameters_(info.parameters.size()),
      rampDuration_(BRSettings::rampDuration()) {
    // The loop fills up a short list and the resize cuts a long one, so a Booster given {0.5}
    // holds {0.5, 1}.
    for (std::size_t i = values_.size(); i < info_.parameters.size(); ++i)
        values_.push_back(info_.parameters[i].defaultValue);
    values_.resize(info_.parameters.size());
}

void BRKernelNode::logFailure(const std::string& message, std::source_location where) const {
    if (!BRLogIsEnabled()) return;
    BRLogWrite(BRLogHandle::general(), OSLogType::info, info_.className() + ".cpp", info_.initializerName, where.line(),
               message);
}

void BRKernelNode::setUp(const std::shared_ptr<BRNode>& input) {
    registerUnitClass();
    // shared_from_this needs an owning shared_ptr, which is why setUp is called after make_shared
    // and not from the constructor.
    std::weak_ptr<BRKernelNode> weakSelf = std::static_pointer_cast<BRKernelNode>(shared_from_this());
    BRInstantiate(info_.componentDescription(), [&](std::shared_ptr<AVAudioUnit> avUnit, std::optional<NSError>) {
        if (!avUnit) return;
        auto self = weakSelf.lock();
        if (!self) {
            logFailure("Error: self is nil");
            return;
        }
        setAvAudioUnit(avUnit);
        setAvAudioNode(avUnit);
        unit_ = adopt(avUnit->auAudioUnit());
        if (unit_) unitAdoptedBeforeConnecting();
        if (input) input->BROutput::connect(std::static_pointer_cast<BRInput>(self));
        if (unit_) unitAdopted();
    });
    if (!looksUpParameters()) return;
    auto tree = unit_ ? unit_->parameterTree() : nullptr;
    if (!tree) {
        logFailure("Parameter Tree Failed");
        return;
    }
    for (std::size_t i = 0; i < info_.parameters.size(); ++i)
        parameters_[i] = AUParameterTreeExt::parameterForKey(*tree, info_.parameters[i].identifier);
    pushInitialValues();
}

void BRKernelNode::sendImmediately(std::size_t index, double value) {
    if (unit_)
        unit_->setParameterImmediatelyWithAddress(info_.parameters[index].address, unitValue(index, value));
}

void BRKernelNode::pushInitialValues() {
    for (std::size_t i = 0; i < values_.size(); ++i) sendImmediately(i, values_[i]);
}

void BRKernelNode::setValue(std::size_t index, double v) {
    // at() throws on a bad index before the unchecked parameters_[index] below is reached. An
    // unchanged value sends nothing.
    if (v != values_.at(index) && unit_) {
        if (unit_->isSetUp()) {
            if (parameters_[index]) parameters_[index]->setValue(unitValue(index, v));
        } else {
            sendImmediately(index, v);
        }
    }
    values_[index] = v;
}

void BRKernelNode::setRampDuration(double seconds) {
    // BRKernelNodeUnit and BRAudioUnitBase are unrelated bases of the unit, so it takes a dynamic
    // cast to get from one to the other. A null unit_ also gives null here.
    if (auto unit = std::dynamic_pointer_cast<BRKernelNodeUnit>(unit_)) unit->setRampDuration(seconds);
    rampDuration_ = seconds;
}

void BRKernelNode::start() {
    if (unit_) unit_->start();
}

void BRKernelNode::stop() {
    if (unit_) unit_->stop();
}
