/*
 * Runs the metronome as a fixed Sporth program controlled through numbered registers. The setters
 * keep a value in the node and copy it to its register, whereas the beat count lives in the
 * register alone and is read from there. The trigger word sits in the program's signal path,
 * calling the callback on each tick and passing the trigger on.
 */
#include "brindle/generators/BRMetronome.hpp"

#include <any>
#include <cmath>
#include <mutex>

#include "brindle/internals/BRLog.hpp"

const std::shared_ptr<BRCustomUgen>& BRMetronome::callbackUgen() {
    // Makes the shared word once, even if several threads ask for it first at the same moment.
    static std::once_flag once;
    static std::shared_ptr<BRCustomUgen> ugen;
    std::call_once(once, [] {
        ugen = BRCustomUgen::create("triggerFunction", "f", std::any(),
                                    [](BRCustomUgen&, BRSporthStack& stack, std::any& userData) {
                                        const float trigger = stack.popFloat();
                                        if (trigger != 0) {
                                            // The cast gives null while the user data holds no
                                            // Callback, and the second test skips an empty
                                            // function.
                                            if (auto* callback = std::any_cast<Callback>(&userData); callback && *callback)
                                                (*callback)();
                                        }
                                        // The program duplicates this value next, for the envelope
                                        // and the beat counter, so what was popped must go back.
                                        stack.pushFloat(trigger);
                                    });
    });
    return ugen;
}

std::shared_ptr<BRMetronome> BRMetronome::create() {
    std::shared_ptr<BRMetronome> node(new BRMetronome());
    setUp(node, program, {callbackUgen()});
    node->setParameters({node->tempo_, static_cast<double>(node->subdivision_), -1, node->frequency1_,
                         node->frequency2_});
    return node;
}

void BRMetronome::writeRegister(std::size_t index, double value) {
    auto values = parameters();
    // Too few registers means there is nowhere to write, and the value is dropped here.
    if (values.size() <= index) return;
    values[index] = value;
    setParameters(values);
}

void BRMetronome::setTempo(double value) {
    tempo_ = value;
    writeRegister(0, value);
}

void BRMetronome::setSubdivision(int value) {
    if (value < 1) {
        BRLog("BRMetronome: subdivision ", value, " held at 1");
        value = 1;
    }
    subdivision_ = value;
    writeRegister(1, static_cast<double>(value));
}

void BRMetronome::setFrequency1(double value) {
    frequency1_ = value;
    writeRegister(3, value);
}

void BRMetronome::setFrequency2(double value) {
    frequency2_ = value;
    writeRegister(4, value);
}

int BRMetronome::currentBeat() const {
    // Read where the program keeps it, without a copy on the heap: the callback asks on the
    // render thread. Before any unit the count is the one set at construction.
    const double p = internalAU() ? internalAU()->kernel().parameters[2].load(std::memory_order_relaxed) : -1;
    // The callback word runs before the program stores the new count, so during a callback the
    // register still holds the previous beat's. With a subdivision of 4, -1 gives beat 1, 2 gives
    // beat 4, and 3 wraps to beat 1.
    const double beat = std::fmod(p + 1, static_cast<double>(subdivision_));
    // Converting a NaN or infinity to int is undefined, so such a result reads as beat 1.
    return 1 + (std::isfinite(beat) ? static_cast<int>(beat) : 0);
}

void BRMetronome::setCurrentBeat(int value) { writeRegister(2, static_cast<double>(value)); }

void BRMetronome::setCallback(Callback callback) {
    callback_ = std::move(callback);
    // Passes the member because the argument has been moved from. The word's cast matches the
    // Callback type exactly.
    callbackUgen()->setUserData(callback_);
}
