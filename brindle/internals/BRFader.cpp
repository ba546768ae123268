/*
 * Builds a fader around its audio unit and keeps a stored copy of each setting beside the unit's
 * parameters. Creation makes the unit first, then looks up the parameters by key, writes the
 * stored values to the kernel and builds the automation. From then on a setter passes its value to
 * send, which picks the parameter tree or a direct kernel write, and stores it afterwards.
 * Automation points go a separate way, queued by parameter address, and leave the stored values
 * alone.
 */
#include "brindle/internals/BRFader.hpp"

#include <cmath>
#include <mutex>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRNodeUnit.hpp"

namespace {
// Guards the range below, which is shared by the whole process: a unit may read it while it is
// being built as another thread sets it. Both accessors copy the whole range under the lock, so a
// reader can't see a new minimum with an old maximum.
std::mutex gainRangeMutex;
ClosedRange<double> currentGainRange{0, 4};

AUValue flag(bool on) { return on ? 1.0f : 0.0f; }
}  // namespace

ClosedRange<double> BRFader::gainRange() {
    std::lock_guard<std::mutex> lock(gainRangeMutex);
    return currentGainRange;
}

void BRFader::setGainRange(ClosedRange<double> range) {
    std::lock_guard<std::mutex> lock(gainRangeMutex);
    currentGainRange = range;
}

BRFader::BRFader(double gain, double taper, double skew, double offset)
    : gain_(gain), leftGain_(gain), rightGain_(gain), taper_(taper), skew_(skew), offset_(offset) {}

BRFader::~BRFader() { BRLog("* { BRFader }"); }

std::shared_ptr<BRFader> BRFader::create(const std::shared_ptr<BRNode>& input, double gain, double taper, double skew,
                                         double offset) {
    // The constructor is private, so std::make_shared can't reach it and the pointer is made from
    // a plain new.
    std::shared_ptr<BRFader> fader(new BRFader(gain, taper, skew, offset));
    BRInstantiateNodeUnit(fader, [&](const auto& self, auto unit) {
        self->internalAU_ = std::move(unit);
        if (input) input->BROutput::connect(self, self->nextInput().bus);
    });
    // Must follow the instantiation, because setUpUnit reads the internalAU_ that the callback
    // stores.
    fader->setUpUnit();
    return fader;
}

// Without a parameter tree this stops early: the parameter pointers stay null and no automation is
// made, so later automation calls do nothing.
void BRFader::setUpUnit() {
    auto tree = internalAU_ ? internalAU_->parameterTree() : nullptr;
    if (!tree) {
        BRLog("Parameter Tree Failed");
        return;
    }
    leftGainParameter_ = AUParameterTreeExt::parameterForKey(*tree, "leftGain");
    rightGainParameter_ = AUParameterTreeExt::parameterForKey(*tree, "rightGain");
    taperParameter_ = AUParameterTreeExt::parameterForKey(*tree, "taper");
    skewParameter_ = AUParameterTreeExt::parameterForKey(*tree, "skew");
    offsetParameter_ = AUParameterTreeExt::parameterForKey(*tree, "offset");
    flipStereoParameter_ = AUParameterTreeExt::parameterForKey(*tree, "flipStereo");
    mixToMonoParameter_ = AUParameterTreeExt::parameterForKey(*tree, "mixToMono");

    // Writes straight to the kernel instead of through the tree, so a fader created with gain 0.5
    // starts there and doesn't ramp down from the unit's default of 1.
    auto set = [this](BRFaderParameter address, double value) {
        internalAU_->setParameterImmediatelyWithAddress(static_cast<AUParameterAddress>(address),
                                                        static_cast<AUValue>(value));
    };
    set(BRFaderParameter::leftGain, gain_);
    set(BRFaderParameter::rightGain, gain_);
    set(BRFaderParameter::taper, taper_);
    set(BRFaderParameter::skew, skew_);
    set(BRFaderParameter::offset, offset_);
    set(BRFaderParameter::flipStereo, flag(flipStereo_));
    set(BRFaderParameter::mixToMono, flag(mixToMono_));
    // The automation needs both the unit and its engine node.
    if (auto node = avAudioUnit()) parameterAutomation_ = std::make_shared<BRParameterAutomation>(internalAU_, node);
}

// Picks the path for one value. A parameter that wasn't found by key is skipped once the unit is
// set up. The value is narrowed to AUValue here, while the setters store the full double.
void BRFader::send(const std::shared_ptr<AUParameter>& parameter, BRFaderParameter address, double value) {
    if (!internalAU_) return;
    if (internalAU_->isSetUp()) {
        if (parameter) parameter->setValue(static_cast<AUValue>(value));
    } else {
        internalAU_->setParameterImmediatelyWithAddress(static_cast<AUParameterAddress>(address),
                                                        static_cast<AUValue>(value));
    }
}

void BRFader::setGain(double gain) {
    send(leftGainParameter_, BRFaderParameter::leftGain, gain);
    send(rightGainParameter_, BRFaderParameter::rightGain, gain);
    gain_ = gain;
}

void BRFader::setLeftGain(double gain) {
    send(leftGainParameter_, BRFaderParameter::leftGain, gain);
    leftGain_ = gain;
}

void BRFader::setRightGain(double gain) {
    send(rightGainParameter_, BRFaderParameter::rightGain, gain);
    rightGain_ = gain;
}

void BRFader::setTaper(double taper) {
    send(taperParameter_, BRFaderParameter::taper, taper);
    taper_ = taper;
}

void BRFader::setSkew(double skew) {
    send(skewParameter_, BRFaderParameter::skew, skew);
    skew_ = skew;
}

void BRFader::setOffset(double offset) {
    send(offsetParameter_, BRFaderParameter::offset, offset);
    offset_ = offset;
}

void BRFader::setFlipStereo(bool flip) {
    send(flipStereoParameter_, BRFaderParameter::flipStereo, flag(flip));
    flipStereo_ = flip;
}

void BRFader::setMixToMono(bool mono) {
    send(mixToMonoParameter_, BRFaderParameter::mixToMono, flag(mono));
    mixToMono_ = mono;
}

// Derived from gain_ alone, so setting one channel's gain doesn't move it. Gain 1 gives 0 dB and
// gain 0 gives minus infinity.
double BRFader::dB() const { return 20.0 * std::log10(gain_); }
// The inverse of dB(): -6 becomes 10^(-0.3), about 0.501, and goes to both channels through
// setGain.
void BRFader::setDB(double dB) { setGain(std::pow(10.0, dB / 20.0)); }

bool BRFader::isStarted() const { return internalAU_ && internalAU_->isPlaying(); }

void BRFader::start() {
    if (internalAU_) internalAU_->setShouldBypassEffect(false);
}

void BRFader::stop() {
    if (internalAU_) internalAU_->setShouldBypassEffect(true);
}

void BRFader::startAutomation(const std::shared_ptr<AVAudioTime>& at, const std::shared_ptr<AVAudioTime>& duration) {
    if (parameterAutomation_) parameterAutomation_->startAutomationAt(at, duration);
}

void BRFader::stopAutomation() {
    if (parameterAutomation_) parameterAutomation_->stopAutomation();
}

// Drops the point when the parameter or the automation is absent, as it is after detach().
void BRFader::addPointFor(const std::shared_ptr<AUParameter>& parameter, double value, std::int64_t at,
                          std::int64_t anchorTime, std::uint32_t rampDuration) {
    if (!parameter || !parameterAutomation_) return;
    parameterAutomation_->addPoint(parameter->address(), static_cast<AUValue>(value), at, anchorTime, rampDuration);
}

// Both gain parameters are checked before anything is queued, so curve points can't go in without
// the gain points they shape. A call with only a taper queues addresses 2, 0 and 1, in that order,
// all at the same sample position.
void BRFader::addAutomationPoint(double value, std::int64_t at, std::int64_t anchorTime, std::uint32_t rampDuration,
                                 std::optional<double> taper, std::optional<double> skew,
                                 std::optional<std::uint32_t> offset) {
    if (!leftGainParameter_ || !rightGainParameter_) {
        BRLog("Param addresses aren't valid");
        return;
    }
    if (taper) addPointFor(taperParameter_, *taper, at, anchorTime, rampDuration);
    if (skew) addPointFor(skewParameter_, *skew, at, anchorTime, rampDuration);
    if (offset) addPointFor(offsetParameter_, static_cast<double>(*offset), at, anchorTime, rampDuration);
    addPointFor(leftGainParameter_, value, at, anchorTime, rampDuration);
    addPointFor(rightGainParameter_, value, at, anchorTime, rampDuration);
}

// The automation is built only during creation, so after this the automation calls have no effect
// on this fader. A second call finds the pointer already empty and resets it harmlessly.
void BRFader::detach() {
    BRNode::detach();
    parameterAutomation_.reset();
}
