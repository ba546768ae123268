/*
 * Runs C++ words inside a stack program, driven by the interpreter's mode. The user-data slot
 * changes type on the way: it holds a plain BRCustomUgen pointer until initialisation, then a
 * heap-allocated shared_ptr to a duplicate, which compute and destroy cast back. Initialisation
 * must therefore come before either.
 */
#include "brindle/operations/BRCustomUgen.hpp"

#include <cstdio>

BRCustomUgen::BRCustomUgen(std::string name, std::string argTypes, std::any userData, ComputeFunction computeFunction)
    : name_(std::move(name)),
      argTypes_(std::move(argTypes)),
      computeFunction_(std::move(computeFunction)),
      stack_(std::make_shared<BRSporthStack>()) {
    userData_ = std::move(userData);
}

std::shared_ptr<BRCustomUgen> BRCustomUgen::duplicate() const {
    // Copying the std::any copies the value inside it, so a shared_ptr held there still points to
    // the same object.
    return std::make_shared<BRCustomUgen>(name_, argTypes_, userData_, computeFunction_);
}

int customUgenCallback(plumber_data* pd, sporth_stack* stack, void** ud) {
    using Site = std::shared_ptr<BRCustomUgen>;
    switch (pd->mode) {
        case PLUMBER_CREATE:
            return SPORTH_OK;
        case PLUMBER_INIT: {
            auto* registered = static_cast<BRCustomUgen*>(*ud);
            auto* site = new Site(registered->duplicate());
            *ud = site;
            BRCustomUgen& ugen = **site;
            // Compute calls do not bind again, so later runs use the stack given here.
            ugen.stack()->setStack(stack);
            if (sporth_check_args(stack, ugen.argTypes().c_str()) == SPORTH_OK) {
                ugen.callComputeFunction();
                return SPORTH_OK;
            }
            std::fprintf(stderr, "Not enough arguments for format '%s' on custom ugen '%s'\n", ugen.argTypes().c_str(),
                         ugen.name().c_str());
            // The duplicate is already in the slot, so destroy still frees it after a failed
            // check.
            ++stack->error;
            return SPORTH_NOTOK;
        }
        case PLUMBER_COMPUTE:
            (**static_cast<Site*>(*ud)).callComputeFunction();
            return SPORTH_OK;
        case PLUMBER_DESTROY:
            delete static_cast<Site*>(*ud);
            *ud = nullptr;
            return SPORTH_OK;
        default:
            std::fprintf(stderr, "aux (f)unction: unknown mode!\n");
            return SPORTH_OK;
    }
}
