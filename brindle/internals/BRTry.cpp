/*
 * Carries exceptions out of an operation through a holder, so platform ones leave as errors and
 * the rest keep their type.
 */
#include "brindle/internals/BRTry.hpp"

#include <exception>

void BRTryOperation(const std::function<void()>& operation, const std::function<void(const NSException&)>& handler) {
    try {
        operation();
    } catch (const NSException& exception) {
        if (handler) handler(exception);
    }
}

NSError BRErrorFromException(const NSException& exception) {
    NSUserInfo info{{NSLocalizedDescriptionKey, exception.description()}, {BRTryExceptionKey, exception}};
    // Without a reason the key is left out rather than set to an empty text.
    if (exception.reason()) info[NSLocalizedFailureReasonErrorKey] = *exception.reason();
    return NSError(BRTryErrorDomain, 0, std::move(info));
}

void BRTry(const std::function<void()>& operation) {
    std::exception_ptr box;
    BRTryOperation(
        [&] {
            try {
                operation();
            } catch (const NSException&) {
                // Passed on to the outer trap, whose handler converts it; the catch-all below
                // would store it unconverted.
                throw;
            } catch (...) {
                box = std::current_exception();
            }
        },
        [&](const NSException& exception) { box = std::make_exception_ptr(BRErrorFromException(exception)); });
    if (box) std::rethrow_exception(box);
}
