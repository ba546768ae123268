#pragma once
// The places the system reads and writes on Linux. Environment overrides are read on every call,
// so a test can point them elsewhere.
//   temporary directory  $TMPDIR, else /tmp, in a subfolder made once per process (removed at exit)
//   documents directory  $XDG_DOCUMENTS_DIR, else ~/Documents
//   shared container     $TESSALINE_CONTAINER, else $XDG_DATA_HOME/Tessaline,
//                        else ~/.local/share/Tessaline
#include <cstdint>
#include <string>
#include <vector>

enum class NSSearchPathDirectory : std::uint64_t { documentDirectory = 9 };
enum class NSSearchPathDomainMask : std::uint64_t { userDomainMask = 1 };

// Ends in "/".
std::string NSTemporaryDirectory();
std::string NSHomeDirectory();
// Without "~" when `expandTilde` (else the home folder is written as "~").
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool expandTilde);

std::string documentsDirectory();
std::string sharedContainerDirectory();
