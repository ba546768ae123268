#pragma once
// A name no other in a list has, for presets and banks the user names or imports.
#include <string>
#include <vector>

// `proposed` when no name in `existing` equals it; else its base and a counter: "Pad" becomes
// "Pad 1", "Pad 3" becomes "Pad 4" (or the next free number). A trailing number is a word of an
// optional sign and digits after at least one other word; one at the 64-bit limit counts as none.
std::string uniqueName(const std::string& proposed, const std::vector<std::string>& existing);
