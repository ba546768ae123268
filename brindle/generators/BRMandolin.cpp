/*
 * Keeps the node's own detune and body size and forwards changes to its unit, while frets and
 * plucks go straight to the unit and are not stored. A node whose unit is missing still works as a
 * store: the setters keep their values, and tuning and plucking do nothing.
 */
#include "brindle/generators/BRMandolin.hpp"

#include <cmath>
#include <cstdio>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRNodeUnit.hpp"
#include "brindle/internals/BRSettings.hpp"

const AudioComponentDescription& BRMandolin::ComponentDescription() {
    // Built on the first call; later calls return a reference to the same object.
    static const AudioComponentDescription desc = BRComponentDescription::generator("mand");
    return desc;
}

BRMandolin::BRMandolin(Key, double detune, double bodySize)
    : rampDuration_(BRSettings::rampDuration()), detune_(detune), bodySize_(bodySize) {}

std::shared_ptr<BRMandolin> BRMandolin::create(double detune, double bodySize) {
    auto node = std::make_shared<BRMandolin>(Key{}, detune, bodySize);
    // The lines below read unit_ straight away, so they take effect only if the callback has run
    // by the time this call returns.
    BRInstantiateNodeUnit(node, [](const auto& self, auto unit) { self->unit_ = std::move(unit); });
    auto tree = node->unit_ ? node->unit_->parameterTree() : nullptr;
    if (!tree) {
        BRLog("Parameter Tree Failed");
        return node;
    }
    node->detuneParameter_ = AUParameterTreeExt::parameterForKey(*tree, "detune");
    node->bodySizeParameter_ = AUParameterTreeExt::parameterForKey(*tree, "bodySize");
    // Sent to the unit directly because the constructor has already stored these values: the
    // node's own setters would find them unchanged and send nothing.
    node->unit_->setDetune(static_cast<float>(detune));
    node->unit_->setBodySize(static_cast<float>(bodySize));
    return node;
}

void BRMandolin::setValue(double& stored, double v, const std::shared_ptr<AUParameter>& handle,
                          void (BRMandolinAudioUnit::*direct)(float)) {
    // Compares with the node's stored value, not with what the unit holds, so a value changed on
    // the unit itself is not noticed here.
    if (v != stored && unit_) {
        if (unit_->isSetUp()) {
            if (handle) handle->setValue(static_cast<AUValue>(v));
        } else {
            (unit_.get()->*direct)(static_cast<float>(v));
        }
    }
    // Must come after the comparison, which would otherwise never see a change. It runs without a
    // unit too.
    stored = v;
}

void BRMandolin::setDetune(double v) { setValue(detune_, v, detuneParameter_, &BRMandolinAudioUnit::setDetune); }
void BRMandolin::setBodySize(double v) {
    setValue(bodySize_, v, bodySizeParameter_, &BRMandolinAudioUnit::setBodySize);
}

void BRMandolin::setRampDuration(double seconds) {
    if (unit_) unit_->setRampDuration(seconds);
    rampDuration_ = seconds;
}

bool BRMandolin::validCourse(int course) const {
    if (course >= 0 && course <= 3) return true;
    BRLog("BRMandolin has courses 0 to 3, not ", course, "; ignored");
    return false;
}

void BRMandolin::fret(std::uint8_t noteNumber, int course) {
    // The unit is tested first, so a bad course on a node without a unit is not logged.
    if (!unit_ || !validCourse(course)) return;
    // Twelve notes double the frequency: 69 gives 440 Hz, 57 gives 440 * 2^-1 = 220 Hz, and 81
    // gives 880 Hz.
    const double frequency = 440.0 * std::pow(2.0, (static_cast<double>(noteNumber) - 69.0) / 12.0);
    unit_->setFrequency(static_cast<float>(frequency), course);
}

void BRMandolin::prepareChord(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    fret(a, 0);
    fret(b, 1);
    fret(c, 2);
    fret(d, 3);
}

void BRMandolin::pluck(int course, double position, std::uint8_t velocity) {
    if (!unit_ || !validCourse(course)) return;
    unit_->pluckCourse(course, static_cast<float>(position), velocity);
}

void BRMandolin::strum(double position, std::uint8_t velocity) {
    for (int course = 0; course < 4; ++course) pluck(course, position, velocity);
}

void BRMandolin::printCurrentValuesAsPreset() const {
    char detune[64], bodySize[64];
    // Three decimals are kept, so a printed preset can differ slightly from the live value:
    // 0.50349 prints as 0.503.
    std::snprintf(detune, sizeof detune, "%0.3f", detune_);
    std::snprintf(bodySize, sizeof bodySize, "%0.3f", bodySize_);
    BRLog("public func presetSomeNewMandolin() {");
    BRLog("    detune = " + std::string(detune));
    BRLog("    bodySize = " + std::string(bodySize));
    BRLog("}\n");
}
