#pragma once
// A life-cycle step that may throw: false, with the failure logged, when it did.
#include <string>

#include "brindle/internals/BRLog.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSException.hpp"

template <class F>
bool loggedStep(const std::string& what, F&& f) {
    try {
        f();
        return true;
    } catch (const NSError& e) {
        BRLog(what + " failed: " + e.description());
    } catch (const NSException& e) {
        BRLog(what + " failed: " + e.what());
    }
    return false;
}
