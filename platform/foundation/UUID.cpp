/*
 * Makes, parses and prints 16-byte identifiers. Parsing and printing walk the same 36 text
 * positions, with n counting only the hex digits, so digit n belongs to byte n / 2, high half
 * first.
 */
#include "platform/foundation/UUID.hpp"

#include <sys/random.h>

#include <random>

namespace {
constexpr bool isDashAt(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void fillRandom(std::array<std::uint8_t, 16>& bytes) {
    // A failed or short read falls through, and the generator then overwrites all sixteen bytes;
    // being thread_local, it is seeded once per thread and needs no lock.
    if (getrandom(bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) return;
    thread_local std::mt19937_64 fallback{std::random_device{}()};
    for (auto& b : bytes) b = static_cast<std::uint8_t>(fallback());
}
}  // namespace

UUID::UUID() {
    fillRandom(bytes_);
    bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
    // Keeps the low six bits and sets the top two to 10, so 0xFF becomes 0xBF and the digit
    // printed here is 8, 9, A or B.
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);  // variant 1
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < 36; ++i) {
        if (isDashAt(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        int v = hexValue(text[i]);
        if (v < 0) return std::nullopt;
        bytes[n / 2] = static_cast<std::uint8_t>(bytes[n / 2] | (n % 2 ? v : v << 4));
        ++n;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    std::size_t n = 0;
    for (std::size_t i = 0; i < 36; ++i) {
        if (isDashAt(i)) {
            text += '-';
            continue;
        }
        std::uint8_t b = bytes_[n / 2];
        text += digits[n % 2 ? b & 0x0F : b >> 4];
        ++n;
    }
    return text;
}
