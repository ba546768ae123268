/*
 * Stores the name and reason and renders what_ once at construction, so what() can return a stable
 * pointer without allocating.
 */
#include "platform/foundation/NSException.hpp"

NSException::NSException(std::string name, std::optional<std::string> reason)
    : name_(std::move(name)), reason_(std::move(reason)) {
    what_ = description();
}

void NSException::raise(std::string name, std::optional<std::string> reason) {
    throw NSException(std::move(name), std::move(reason));
}

std::string NSException::description() const { return reason_ ? *reason_ : name_; }
