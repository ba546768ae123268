#pragma once
// What a custom word sees of the interpreter: pops and pushes on the program's stack. It does not
// own the stack; it is bound to it when the program that calls the word is initialised.
#include "platform/sporth/sporth_stack.hpp"

class BRSporthStack {
public:
    void setStack(sporth_stack* stack) { stack_ = stack; }
    sporth_stack* stack() const { return stack_; }

    // Unbound, pops answer 0 (or "") and pushes are dropped.
    float popFloat() { return stack_ ? sporth_stack_pop_float(stack_) : 0.0f; }
    const char* popString() { return stack_ ? sporth_stack_pop_string(stack_) : ""; }
    void pushFloat(float value) {
        if (stack_) sporth_stack_push_float(stack_, value);
    }
    // The stack keeps the pointer: the text must outlive the pass.
    void pushString(const char* text) {
        char* p = const_cast<char*>(text);
        if (stack_) sporth_stack_push_string(stack_, &p);
    }

private:
    sporth_stack* stack_ = nullptr;
};
