#pragma once
// The factory banks the sound-assets bundle ships as "PresetBanks/*.t2000.bank.json", as data:
// fixed uuids, uids and numbers, layer sounds the sound database lists, every parameter at its
// default but those a preset sets. tools/tessaline-make-banks writes the files from it.
#include <string>
#include <vector>

#include "tessaline/presets/PresetBank.hpp"

std::vector<PresetBank> factoryBankTable();
// The file name of a factory bank in the bundle's "PresetBanks" folder.
std::string factoryBankFileName(const PresetBank& bank);
// The bytes written for it.
std::string factoryBankFileText(const PresetBank& bank);
