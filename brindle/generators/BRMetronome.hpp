#pragma once
// Clicks at a tempo, the first beat of each group of `subdivision` beats higher than the others,
// and calls `callback` on the render thread at every beat. A fixed operation program does the
// work; the node's values are its registers 0 (tempo), 1 (subdivision), 2 (beat count, written by
// the program), 3 and 4 (the two tones). All metronomes share one "triggerFunction" word, which
// calls the callback last assigned to any of them when the program was last initialised.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brindle/operations/BROperationGenerator.hpp"

class BRMetronome : public BROperationGenerator {
public:
    using Callback = std::function<void()>;
    static constexpr const char* typeName = "BRMetronome";
    static constexpr const char* program =
        "(0 p) bpm2rate metro (_triggerFunction fe) dup 0.001 0.01 0.001 tenvx swap (1 p) 0 count dup 2 pset 0 eq "
        "(4 p) (3 p) branch 0.4 sine * dup";

    static std::shared_ptr<BRMetronome> create();
    // The program is fixed.
    static std::shared_ptr<BRMetronome> create(std::string, std::vector<std::shared_ptr<BRCustomUgen>> = {}) = delete;
    static std::shared_ptr<BRMetronome> create(const OperationClosure&) = delete;

    double tempo() const { return tempo_; }
    void setTempo(double value);
    int subdivision() const { return subdivision_; }
    // Below 1 the beat number is undefined: held at 1, with a log line.
    void setSubdivision(int value);
    double frequency1() const { return frequency1_; }
    void setFrequency1(double value);
    double frequency2() const { return frequency2_; }
    void setFrequency2(double value);

    // 1-based number of the beat being sounded, from the program's count in register 2.
    int currentBeat() const;
    void setCurrentBeat(int value);
    void reset() { setCurrentBeat(-1); }

    const Callback& callback() const { return callback_; }
    // Takes effect when the program is next initialised (restart, or the engine's next start).
    void setCallback(Callback callback);

    // The word shared by every metronome.
    static const std::shared_ptr<BRCustomUgen>& callbackUgen();

private:
    BRMetronome() = default;
    // Without a unit there are no registers: the stored value is all there is.
    void writeRegister(std::size_t index, double value);

    double tempo_ = 60;
    int subdivision_ = 4;
    double frequency1_ = 2000;
    double frequency2_ = 1000;
    Callback callback_ = [] {};
};
