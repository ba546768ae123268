/*
 * Settles name clashes by exact, case-sensitive comparison. A taken name is split into words, a
 * trailing number becomes the starting counter, and base and counter are tried together until a
 * free name turns up.
 */
#include "tessaline/audio/UniqueName.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "tessaline/audio/ASCIIText.hpp"

std::string uniqueName(const std::string& proposed, const std::vector<std::string>& existing) {
    const auto taken = [&](const std::string& name) {
        return std::find(existing.begin(), existing.end(), name) != existing.end();
    };
    if (!taken(proposed)) return proposed;
    std::vector<std::string> words;
    // Runs of spaces yield no empty words; when no space is left, the cut falls at the end and the
    // loop stops.
    for (std::size_t at = 0; at <= proposed.size();) {
        const std::size_t space = std::min(proposed.find(' ', at), proposed.size());
        if (space > at) words.push_back(proposed.substr(at, space - at));
        at = space + 1;
    }
    std::string base = proposed;
    std::int64_t counter = 1;
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    if (words.size() >= 2) {
        // Imported names may end in any number; one that cannot be counted up counts as none.
        if (const auto n = parseDecimalInt64(words.back()); n && *n < top) {
            // Counting starts at the number itself, so a taken "Pad  3" with two spaces can become
            // "Pad 3".
            counter = *n;
            base.clear();
            for (std::size_t i = 0; i + 1 < words.size(); ++i) base += (i ? " " : "") + words[i];
        }
    }
    for (;;) {
        std::string candidate = base + " " + std::to_string(counter);
        if (!taken(candidate)) return candidate;
        // Incrementing beyond `top` would be signed overflow.
        if (counter == top) {
            // Counted up to the limit: count the whole name from 1 instead.
            base = proposed;
            counter = 1;
            continue;
        }
        ++counter;
    }
}
