#pragma once
// A word written in C++ for the operation programs: a name, the argument kinds the stack must hold
// before its first call ("f" one float), user data, and a compute function that pops its arguments
// and pushes its results through a `BRSporthStack`. A program calls it with «_name fe»; every call
// site works on its own duplicate, made when the program is initialised.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "brindle/operations/BRSporthStack.hpp"
#include "platform/sporth/plumber.hpp"

class BRCustomUgen {
public:
    using ComputeFunction = std::function<void(BRCustomUgen& ugen, BRSporthStack& stack, std::any& userData)>;

    BRCustomUgen(std::string name, std::string argTypes, std::any userData, ComputeFunction computeFunction);
    static std::shared_ptr<BRCustomUgen> create(std::string name, std::string argTypes, std::any userData,
                                                ComputeFunction computeFunction) {
        return std::make_shared<BRCustomUgen>(std::move(name), std::move(argTypes), std::move(userData),
                                              std::move(computeFunction));
    }
    BRCustomUgen() = delete;

    const std::string& name() const { return name_; }
    const std::string& argTypes() const { return argTypes_; }
    std::any& userData() { return userData_; }
    const std::any& userData() const { return userData_; }
    void setUserData(std::any value) { userData_ = std::move(value); }
    const std::shared_ptr<BRSporthStack>& stack() const { return stack_; }
    void setStack(std::shared_ptr<BRSporthStack> stack) { stack_ = std::move(stack); }

    // Same name, kinds, function and (copied) user data; a stack of its own.
    std::shared_ptr<BRCustomUgen> duplicate() const;
    // Render thread, once per sample per call site: runs the compute function; allocates nothing.
    void callComputeFunction() { computeFunction_(*this, *stack_, userData_); }

private:
    std::string name_;
    std::string argTypes_;
    std::any userData_;
    ComputeFunction computeFunction_;
    std::shared_ptr<BRSporthStack> stack_;
};

// The interpreter's entry for every custom word. Mode 1 puts a duplicate of the registered object
// into the call site's slot, binds its stack, checks the arguments and runs it once; mode 2 runs
// the duplicate; mode 3 releases it.
int customUgenCallback(plumber_data* pd, sporth_stack* stack, void** ud);
