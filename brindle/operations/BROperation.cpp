/*
 * Turns a tree of operations into program text for the stack language. A constructor picks out the
 * inputs that are operations; programText walks them depth first into a list without repeated
 * texts, opens a build, writes each listed operation into a slot of the "br" table, and renders
 * the expression itself last. Rendering consults a thread-local pointer to the slot map, so the
 * same expressionText can give table reads inside a build and gives full text outside one.
 */
#include "brindle/operations/BROperation.hpp"

#include <unordered_map>

#include "brindle/operations/BRStereoOperation.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {

// A plain number among the inputs: its text is the platform's shortest round-trip form.
class BRNumber : public BRParameter {
public:
    explicit BRNumber(std::string text) : text_(std::move(text)) {}
    std::string description() const override { return text_; }

private:
    std::string text_;
};

// The slots of the program being built on this thread; null outside a build.
thread_local std::unordered_map<const BROperation*, int>* currentBuild = nullptr;

// Opens a build for as long as the object lives. The initialiser of outer runs before the
// constructor body, so it records the previous build; the destructor restores that one, also when
// rendering throws, and builds can nest.
struct BuildScope {
    std::unordered_map<const BROperation*, int> slots;
    std::unordered_map<const BROperation*, int>* outer = currentBuild;
    BuildScope() { currentBuild = &slots; }
    ~BuildScope() { currentBuild = outer; }
};

struct Statics {
    std::shared_ptr<BROperation> leftInput, rightInput, trigger;
    std::array<std::shared_ptr<BROperation>, 14> parameters;
};
// Built on the first call. The trigger and parameter 0 read the same register through separate
// objects, so replacing one leaves the other as it was. Each text ends in a blank because the
// operation branch of BRRenderExpression adds none.
Statics& statics() {
    static Statics s = [] {
        Statics made;
        made.leftInput = std::make_shared<BROperation>(std::string("(14 p) "));
        made.rightInput = std::make_shared<BROperation>(std::string("(15 p) "));
        made.trigger = std::make_shared<BROperation>(std::string("(0 p) "));
        for (int i = 0; i < 14; ++i) made.parameters[static_cast<std::size_t>(i)] =
            std::make_shared<BROperation>("(" + std::to_string(i) + " p) ");
        return made;
    }();
    return s;
}

std::vector<std::shared_ptr<BROperation>> operationsAmong(const std::vector<BROperand>& inputs) {
    std::vector<std::shared_ptr<BROperation>> out;
    for (const auto& in : inputs)
        if (auto op = BRAsOperation(in)) out.push_back(std::move(op));
    return out;
}

}  // namespace

// An integer is written without a decimal point, 3 as "3", whereas floating-point values give
// forms such as "440.0".
BROperand::BROperand(int value) : value_(std::make_shared<BRNumber>(std::to_string(value))) {}
BROperand::BROperand(float value) : value_(std::make_shared<BRNumber>(swiftDescription(value))) {}
BROperand::BROperand(double value) : value_(std::make_shared<BRNumber>(swiftDescription(value))) {}

std::shared_ptr<BROperation> BRParameter::toMono() const { return std::make_shared<BROperation>(description() + " "); }

// Writes the text twice, once per channel: a description of 0.5 becomes "0.5 0.5 ".
std::shared_ptr<BRStereoOperation> BRParameter::toStereo() const {
    const std::string d = description();
    return std::make_shared<BRStereoOperation>(d + " " + d + " ");
}

std::shared_ptr<BROperation> BRAsOperation(const BROperand& operand) {
    const auto& v = operand.value();
    // The type must match exactly: a stereo operation leaves two values, while a slot holds one,
    // so it yields null here, as do a plain number and an empty operand. The static cast below
    // relies on this test.
    if (!v || typeid(*v) != typeid(BROperation)) return nullptr;
    return std::static_pointer_cast<BROperation>(v);
}

// Inputs come before the operation that uses them, so their slots are filled first. For (a + b) *
// a the walk is a, b, a + b, a and the result a, b, a + b. Call it outside a build, or the
// compared texts could hold slot reads.
std::vector<std::shared_ptr<BROperation>> BRCollectDependencies(const std::vector<std::shared_ptr<BROperation>>& direct) {
    std::vector<std::shared_ptr<BROperation>> walk;
    for (const auto& d : direct) {
        auto inner = d->allDependencies();
        walk.insert(walk.end(), inner.begin(), inner.end());
        walk.push_back(d);
    }
    std::vector<std::shared_ptr<BROperation>> unique;
    std::vector<std::string> texts;
    for (const auto& op : walk) {
        std::string text = op->expressionText();
        bool seen = false;
        for (const auto& t : texts) seen = seen || t == text;
        if (seen) continue;
        texts.push_back(std::move(text));
        unique.push_back(op);
    }
    return unique;
}

std::string BRRenderExpression(const std::string& valueText, const std::vector<BROperand>& inputs,
                               const std::string& module) {
    if (!valueText.empty()) return valueText;
    std::string text;
    for (const auto& in : inputs) {
        if (auto op = BRAsOperation(in)) {
            // Negative means that no build is open or that this object has no slot yet; its full
            // text is then written in place.
            const int at = op->savedLocation();
            text += at < 0 ? op->expressionText() : std::to_string(at) + " \"br\" tget ";
        } else {
            text += in.description() + " ";
        }
    }
    return text + module + " ";
}

// For a sine of 440 and 1 multiplied by 2, the table starts with one "0 ", then 440 1 sine 0 "br"
// tset fills slot 0, and the expression reads 0 "br" tget 2 *. ownText is a function because it
// must run after the slots are assigned and before the build closes.
std::string BRBuildProgram(const std::vector<std::shared_ptr<BROperation>>& dependencies, bool alwaysTable,
                           const std::string& setup, const std::function<std::string()>& ownText) {
    BuildScope build;
    std::string text;
    if (alwaysTable || !dependencies.empty()) {
        text += "\"br\" \"";
        for (std::size_t i = 0; i < dependencies.size(); ++i) text += "0 ";
        text += "\" gen_vals \n";
    }
    for (std::size_t i = 0; i < dependencies.size(); ++i) {
        const auto& d = dependencies[i];
        build.slots[d.get()] = static_cast<int>(i);
        text += d->setupSporth() + " \n" + d->expressionText() + " " + std::to_string(i) + " \"br\" tset\n";
    }
    return text + setup + " \n" + ownText() + " \n";
}

BROperation::BROperation(std::string module, std::string setup, std::vector<BROperand> inputs)
    : inputs_(std::move(inputs)), setupSporth_(std::move(setup)), module_(std::move(module)) {
    // Reads the member, since the parameter has been moved from. Only direct inputs are kept;
    // allDependencies finds the deeper ones.
    dependencies_ = operationsAmong(inputs_);
}

BROperation::BROperation(double value) : valueText_(swiftDescription(value)) {}

BROperation::BROperation(std::string text) : valueText_(std::move(text)) {}

int BROperation::savedLocation() const {
    if (!currentBuild) return -1;
    const auto it = currentBuild->find(this);
    return it == currentBuild->end() ? -1 : it->second;
}

std::vector<std::shared_ptr<BROperation>> BROperation::allDependencies() const { return BRCollectDependencies(dependencies_); }

std::string BROperation::expressionText() const { return BRRenderExpression(valueText_, inputs_, module_); }

std::string BROperation::programText() const {
    // Dependencies are collected outside the build, so their texts are compared in full.
    const auto deps = allDependencies();
    return BRBuildProgram(deps, false, setupSporth_, [this] { return expressionText(); });
}

// self() needs a shared_ptr that already owns the object; otherwise shared_from_this throws
// std::bad_weak_ptr.
std::shared_ptr<BROperation> BROperation::toMono() const { return self(); }

std::shared_ptr<BROperation> BROperation::leftInput() { return statics().leftInput; }
std::shared_ptr<BROperation> BROperation::rightInput() { return statics().rightInput; }
std::shared_ptr<BROperation> BROperation::trigger() { return statics().trigger; }
const std::array<std::shared_ptr<BROperation>, 14>& BROperation::parameters() { return statics().parameters; }
void BROperation::setLeftInput(std::shared_ptr<BROperation> operation) { statics().leftInput = std::move(operation); }
void BROperation::setRightInput(std::shared_ptr<BROperation> operation) { statics().rightInput = std::move(operation); }
void BROperation::setTrigger(std::shared_ptr<BROperation> operation) { statics().trigger = std::move(operation); }
void BROperation::setParameters(std::array<std::shared_ptr<BROperation>, 14> operations) {
    statics().parameters = std::move(operations);
}

BRStereoOperation::BRStereoOperation(std::string module, std::string setup, std::vector<BROperand> inputs)
    : inputs_(std::move(inputs)), module_(std::move(module)), setupSporth_(std::move(setup)) {
    dependencies_ = operationsAmong(inputs_);
}

BRStereoOperation::BRStereoOperation(std::string text) : valueText_(std::move(text)) {}

std::vector<std::shared_ptr<BROperation>> BRStereoOperation::allDependencies() const {
    return BRCollectDependencies(dependencies_);
}

std::string BRStereoOperation::expressionText() const { return BRRenderExpression(valueText_, inputs_, module_); }

std::string BRStereoOperation::programText() const {
    const auto deps = allDependencies();
    // Passing true makes the table even when there are no dependencies, unlike the mono form.
    return BRBuildProgram(deps, true, setupSporth_, [this] { return expressionText(); });
}

// Left lies below right on the stack, so from 2 3 the word add gives 5, drop gives 2 and swap drop
// gives 3.
std::shared_ptr<BROperation> BRStereoOperation::toMono() const { return BROperation::make("add", {self()}); }
std::shared_ptr<BRStereoOperation> BRStereoOperation::toStereo() const { return self(); }
std::shared_ptr<BROperation> BRStereoOperation::left() const { return BROperation::make("drop", {self()}); }
std::shared_ptr<BROperation> BRStereoOperation::right() const { return BROperation::make("swap drop", {self()}); }

namespace {
std::shared_ptr<BRStereoOperation>& stereoInput() {
    static std::shared_ptr<BRStereoOperation> input = std::make_shared<BRStereoOperation>(std::string("((14 p) (15 p))"));
    return input;
}
}  // namespace

std::shared_ptr<BRStereoOperation> BRStereoOperation::input() { return stereoInput(); }
void BRStereoOperation::setInput(std::shared_ptr<BRStereoOperation> operation) { stereoInput() = std::move(operation); }
