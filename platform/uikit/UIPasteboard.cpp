/*
 * Keeps text in the process unless a store is installed, which then takes both reads and writes.
 */
#include "platform/uikit/UIPasteboard.hpp"

UIPasteboard& UIPasteboard::general() {
    static auto* board = new UIPasteboard;
    return *board;
}

std::string UIPasteboard::string() const { return store_.read ? store_.read() : local_; }

void UIPasteboard::setString(const std::string& text) {
    if (store_.write)
        store_.write(text);
    else
        local_ = text;
}

void UIPasteboard::setStore(Store store) {
    // A store with one function missing counts as none; otherwise reads and writes would go to
    // different places.
    store_ = (store.read && store.write) ? std::move(store) : Store{};
}
