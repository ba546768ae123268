#pragma once
// Two signals of the operation language: its program leaves the left value below the right one.
// It renders like `BROperation` but is never stored in the "br" table: used as an input, its full
// text is inserted where it is used.
#include <string>
#include <vector>

#include "brindle/operations/BROperation.hpp"

class BRStereoOperation : public BRComputedParameter, public std::enable_shared_from_this<BRStereoOperation> {
public:
    BRStereoOperation(std::string module, std::string setup, std::vector<BROperand> inputs);
    explicit BRStereoOperation(std::string text);
    static std::shared_ptr<BRStereoOperation> make(std::string module, std::vector<BROperand> inputs = {},
                                                   std::string setup = "") {
        return std::make_shared<BRStereoOperation>(std::move(module), std::move(setup), std::move(inputs));
    }

    const std::vector<BROperand>& inputs() const { return inputs_; }
    const std::vector<std::shared_ptr<BROperation>>& dependencies() const { return dependencies_; }
    const std::string& valueText() const { return valueText_; }
    const std::string& module() const { return module_; }
    const std::string& setupSporth() const { return setupSporth_; }
    int savedLocation() const { return -1; }

    std::vector<std::shared_ptr<BROperation>> allDependencies() const;
    std::string expressionText() const;
    // Always opens with the table line, empty when nothing is stored.
    std::string programText() const;
    std::string description() const override { return expressionText(); }
    // The two channels summed.
    std::shared_ptr<BROperation> toMono() const override;
    std::shared_ptr<BRStereoOperation> toStereo() const override;
    std::shared_ptr<BROperation> left() const;
    std::shared_ptr<BROperation> right() const;

    // The effect's two input samples, "((14 p) (15 p))"; assignable like the mono operands.
    static std::shared_ptr<BRStereoOperation> input();
    static void setInput(std::shared_ptr<BRStereoOperation> operation);

private:
    std::shared_ptr<BRStereoOperation> self() const {
        return std::const_pointer_cast<BRStereoOperation>(shared_from_this());
    }

    std::vector<BROperand> inputs_;
    std::vector<std::shared_ptr<BROperation>> dependencies_;
    std::string valueText_;
    std::string module_;
    std::string setupSporth_;
};

// Stereo arithmetic, left kept below right.
std::shared_ptr<BRStereoOperation> operator*(const std::shared_ptr<BRStereoOperation>& s, const BROperand& x);
std::shared_ptr<BRStereoOperation> operator*(const BROperand& x, const std::shared_ptr<BRStereoOperation>& s);
std::shared_ptr<BRStereoOperation> operator/(const std::shared_ptr<BRStereoOperation>& s, const BROperand& x);
std::shared_ptr<BRStereoOperation> operator-(const std::shared_ptr<BRStereoOperation>& s);
std::shared_ptr<BRStereoOperation> operator+(const std::shared_ptr<BRStereoOperation>& s1,
                                             const std::shared_ptr<BRStereoOperation>& s2);
std::shared_ptr<BRStereoOperation> operator-(const std::shared_ptr<BRStereoOperation>& s1,
                                             const std::shared_ptr<BRStereoOperation>& s2);
