#pragma once
// The device's marketing name from the system's machine identifier (the root screen picks its
// default buffer length by it), and the bundle's version texts.
// Decided here: the identifier ends at the machine field's first NUL; an identifier the table
// does not know (a newer device, or a desktop's "x86_64") comes back unchanged.
#include <cstddef>
#include <optional>
#include <string>

class NSBundle;
class UIDevice;

std::string modelName(const UIDevice& device);
// The name for a machine identifier, or the identifier itself.
std::string modelNameForIdentifier(const std::string& identifier);
// The identifier held in a machine field of `size` bytes: its ASCII bytes up to the first NUL.
std::string machineIdentifier(const char* field, std::size_t size);

// A String value of the bundle's information dictionary; none when absent or of another type.
std::optional<std::string> infoString(const NSBundle& bundle, const std::string& key);
std::optional<std::string> shortVersion(const NSBundle& bundle);
std::optional<std::string> buildVersion(const NSBundle& bundle);
