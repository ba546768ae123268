#pragma once
// Platform audio calls raise `NSException`s where they could have returned an error. `BRTry` runs
// an operation so that such an exception reaches the caller as a thrown `NSError` (domain
// `BRTryErrorDomain`, code 0, the exception's description and reason, the exception itself under
// "exception"); everything else the operation throws is rethrown unchanged.
#include <functional>
#include <string>

#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSException.hpp"

inline const std::string BRTryErrorDomain = "io.brindle";
inline const std::string BRTryExceptionKey = "exception";

// Runs the operation; an `NSException` it raises goes to the handler (when there is one) and ends
// the operation there. Other exceptions are not caught.
void BRTryOperation(const std::function<void()>& operation, const std::function<void(const NSException&)>& handler);

void BRTry(const std::function<void()>& operation);

// The error a trapped exception becomes.
NSError BRErrorFromException(const NSException& exception);
