// A settings file as both programs meet it: "settings.json" in the shared container, loaded into
// the record, saved back and loaded again; what is saved must read back the same.
#include <cstdint>
#include <cstdlib>

#include "platform/testing/FuzzInput.hpp"
#include "tessaline/presets/AppSetting.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/testing/FuzzContainer.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useFuzzContainer("fuzz-settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    writeFuzzInput(std::string("fuzz-settings/") + SettingsStore::fileName, data, size);
    AppSetting settings;
    if (SettingsStore::load(settings) != SettingsStore::LoadResult::loaded) return 0;
    (void)SettingsStore::deletedPresetBankIDs();
    if (!SettingsStore::save(settings)) return 0;
    AppSetting again;
    if (SettingsStore::load(again) != SettingsStore::LoadResult::loaded || again.json() != settings.json()) std::abort();
    return 0;
}
