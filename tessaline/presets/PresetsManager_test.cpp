/*
 * Runs a presets manager over bank files in a test container and compares what it holds in memory
 * with what the files hold. The fixture writes the factory banks first, so a manager built in a
 * test body loads and merges them with whatever files the test put down beforehand; anything meant
 * to affect loading must be written before that. Building another manager over the same container
 * stands for a later start, or for another program when both are alive. Checks of files read them
 * afresh through DiskManager or as raw bytes, so a change that reached memory alone is caught.
 */
#include "tessaline/presets/PresetsManager.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/JSONFile.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
using json = nlohmann::json;

// Keeps the order of the banks, so comparing two results checks order as well as content.
std::vector<std::string> names(const std::vector<PresetBank>& banks) {
    std::vector<std::string> out;
    for (const auto& b : banks) out.push_back(b.name);
    return out;
}
std::vector<std::string> names(const std::vector<InstrumentPreset>& presets) {
    std::vector<std::string> out;
    for (const auto& p : presets) out.push_back(p.name);
    return out;
}
// An unnumbered bank shows as -1, which no real number can equal; the cast to int makes that value
// possible beside the byte-sized numbers.
std::vector<int> numbers(const std::vector<PresetBank>& banks) {
    std::vector<int> out;
    for (const auto& b : banks) out.push_back(b.midiBankChangeNumber ? int(*b.midiBankChangeNumber) : -1);
    return out;
}

// Stands in for the app that owns the settings. The same AppSetting object is handed out on each
// call, so a test can read from it what the manager changed, and a save is only counted, not
// written to a file.
class FakeOwner : public PresetManagerDelegate {
public:
    std::shared_ptr<AppSetting> settings = std::make_shared<AppSetting>();
    int saves = 0;
    std::shared_ptr<AppSetting> appSettings() override { return settings; }
    void gatherAndSaveAppSettings() override { ++saves; }
};

// GoogleTest builds a new object of this class for each test, so both fixtures start anew. They
// are constructed before SetUp runs, and SetUp before the test body, which is why the factory
// banks are in place when a test creates its first manager.
class PresetsManagerTest : public ::testing::Test {
protected:
    AssetsBundleFixture assets;
    ContainerFixture container;
    void SetUp() override { writeFactoryBanks(assets); }

    // Puts a bank file down without going through a manager. With no file given, the path follows
    // from the bank's name; giving one makes a file whose name disagrees with the bank inside it.
    void store(const PresetBank& bank, const std::string& file = "") {
        container.write(file.empty() ? DiskManager::bankPath(bank.name) : file, bank.json().dump());
    }
    // The banks as their files hold them, by number.
    std::vector<PresetBank> storedBanks() const {
        // A new DiskManager reads the files here, so nothing comes from a manager's memory. A
        // failed load becomes an empty list, which then differs from the banks a test expects.
        // Favorites is taken out because banksInNumberOrder does not list it, and the sort makes
        // the two lists comparable position by position.
        auto banks = DiskManager().loadBanks().value_or(std::vector<PresetBank>{});
        std::erase_if(banks, [](const PresetBank& b) { return b.name == "Favorites"; });
        sortBanksByBankNumber(banks);
        return banks;
    }
    // "name=number" of every bank file, and whether the files agree with memory.
    void expectNumberedInMemoryAndFiles(const PresetsManager& m) {
        // Numbers must equal positions, so they start at 0 with no gap or duplicate: three banks
        // have to hold 0, 1 and 2. An unnumbered bank fails too, since an empty optional equals no
        // index. The files must then give the same names and numbers in the same order.
        const auto ordered = m.banksInNumberOrder();
        for (std::size_t i = 0; i < ordered.size(); ++i) EXPECT_EQ(ordered[i].midiBankChangeNumber, i) << ordered[i].name;
        EXPECT_EQ(names(storedBanks()), names(ordered));
        EXPECT_EQ(numbers(storedBanks()), numbers(ordered));
    }
};

TEST_F(PresetsManagerTest, AnEmptyContainerStoresTheFactoryBanksInNumberOrder) {
    PresetsManager m;
    // This order is neither alphabetical nor its reverse, so it can only match if the numbers
    // decide it.
    EXPECT_EQ(names(m.banksInNumberOrder()), (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
    expectNumberedInMemoryAndFiles(m);
    EXPECT_EQ(m.favoritesBank().presets.size(), 0u);
    EXPECT_TRUE(container.exists("PresetBanks/Favorites.t2000.bank.json"));
    EXPECT_EQ(m.favoritesBank().uuid, m.favoritesBank().uuid);  // loaded, so the same each call
    // Three factory banks and Favorites, which is loaded like a bank although the numbered list
    // leaves it out.
    EXPECT_EQ(m.banksLoaded.size(), 4u);
    EXPECT_EQ(names(m.allPresets()), (std::vector<std::string>{"Beta 0", "Beta 1", "Gamma 0", "Gamma 1", "Alpha 0", "Alpha 1"}));
    std::vector<std::string> rows;
    for (const auto& row : m.fullList()) rows.push_back(row->name);
    // The three collections come first, then the banks in number order.
    EXPECT_EQ(rows, (std::vector<std::string>{"All", "Alphabetical", "Favorites", "Beta", "Gamma", "Alpha"}));
}

TEST_F(PresetsManagerTest, DamagedFilesAreNeverOverwrittenOrDropped) {
    // An unclosed string, so this is not JSON at all. The Favorites file below is valid JSON but
    // an array where a bank must be an object; both kinds of damage have to leave the file alone.
    container.write("PresetBanks/Beta.t2000.bank.json", "{\"uuid\": \"broken");
    container.write("PresetBanks/Favorites.t2000.bank.json", "[]");
    container.write("PresetBanks/Sub/notes.txt", "mine");
    // Taken before the manager exists, because loading is the step that could rewrite or remove
    // these files.
    const auto before = container.files();
    testing::internal::CaptureStdout();
    PresetsManager m;
    const std::string log = testing::internal::GetCapturedStdout();
    for (const auto& [path, bytes] : before) EXPECT_EQ(container.read(path), bytes) << path;
    EXPECT_NE(log.find("deboog: left PresetBanks/Beta.t2000.bank.json as it is"), std::string::npos) << log;
    EXPECT_NE(log.find("deboog: left PresetBanks/Sub/notes.txt as it is"), std::string::npos);
    // The factory bank whose file is taken gets another name; nothing made takes the Favorites file.
    EXPECT_EQ(names(m.banksInNumberOrder()), (std::vector<std::string>{"Beta 1", "Gamma", "Alpha"}));
    // toggleFavorite returns whether the preset is a favorite afterwards, so false on a first
    // toggle means it was not added.
    EXPECT_FALSE(m.toggleFavorite(m.allPresets().front()));
    // "Beta" is held by the damaged file and "Beta 1" by the loaded factory bank, so the next free
    // name is "Beta 2".
    EXPECT_EQ(m.uniqueBankName("Beta"), "Beta 2");
    EXPECT_FALSE(m.storeBank(PresetBank(std::nullopt, "Beta")));
    EXPECT_FALSE(m.removeStoredFile("PresetBanks/Beta.t2000.bank.json"));
    PresetsManager again;  // and so on every start
    for (const auto& [path, bytes] : before) EXPECT_EQ(container.read(path), bytes) << path;
    EXPECT_EQ(names(again.banksInNumberOrder()), (std::vector<std::string>{"Beta 1", "Gamma", "Alpha"}));
}

TEST_F(PresetsManagerTest, StoredBanksMergeWithTheFactoryBanks) {
    // "Alpha" by name only, Gamma's uuid under another name, an unnumbered bank, a bank only the
    // lenient reader takes, and two files holding one name.
    store(fixtureBank("Alpha", 0, "00000000-0000-4000-8000-000000000001"));
    store(fixtureBank("My Gamma", 3, kGammaID));
    store(fixtureBank("Loose", std::nullopt, "00000000-0000-4000-8000-000000000002"));
    auto loose = fixtureBank("Loose", std::nullopt, "00000000-0000-4000-8000-000000000002").json();
    // With this key gone the strict reader refuses the bank, and the lenient one fills in the
    // default text checked further down.
    loose["presets"][0].erase("infoText");
    container.write("PresetBanks/Loose.t2000.bank.json", loose.dump());
    store(fixtureBank("Twin", 5, "00000000-0000-4000-8000-000000000003"));
    store(fixtureBank("Twin", 6, "00000000-0000-4000-8000-000000000004"), "PresetBanks/Other.t2000.bank.json");
    // Deleted ids are read from the settings file, whatever their case.
    AppSetting settings;
    std::string lower = kBetaID;
    for (auto& c : lower) c = static_cast<char>(std::tolower(c));
    settings.deletedPresetBankIDs = {lower};
    // Must be saved before the manager is built, since the deleted ids decide which factory banks
    // it adds while loading.
    SettingsStore::save(settings);

    PresetsManager m;
    // No factory bank is added: Beta's id is deleted, Alpha is matched by name and Gamma by uuid.
    // The five stored banks close up to 0 to 4, so My Gamma goes from 3 to 2 and the Twins from 5
    // and 6 to 3 and 4.
    EXPECT_EQ(names(m.banksInNumberOrder()), (std::vector<std::string>{"Alpha", "Loose", "My Gamma", "Twin", "Twin 1"}));
    expectNumberedInMemoryAndFiles(m);
    EXPECT_EQ(m.banksInNumberOrder()[1].presets[0].infoText, "Your Preset");
    // The bank read from another file moved to its own name's file; the first Twin kept its file.
    EXPECT_FALSE(container.exists("PresetBanks/Other.t2000.bank.json"));
    // The uuid tells which of the two Twins was renamed: the one numbered 6, from
    // Other.t2000.bank.json.
    EXPECT_EQ(PresetBank::decode(readJSONFile((container.root / "PresetBanks/Twin 1.t2000.bank.json").string())).uuid.uuidString(),
              "00000000-0000-4000-8000-000000000004");
    EXPECT_TRUE(PresetBank::decode(readJSONFile((container.root / "PresetBanks/Loose.t2000.bank.json").string())).canDelete);
}

TEST_F(PresetsManagerTest, OldSubfolderFilesAndSharedUuidsLoad) {
    // The slash in the name once made a subfolder of the path. This bank and the next share the
    // factory Alpha's uuid, so one of them needs a new uuid, and the factory Alpha is not added
    // beside them.
    store(fixtureBank("Old/Name", 0, kAlphaID), "PresetBanks/Old/Name.t2000.bank.json");
    store(fixtureBank("Copy", 1, kAlphaID));
    PresetsManager m;
    const auto ordered = m.banksInNumberOrder();
    // New factory banks keep their shipped numbers among the stored ones.
    ASSERT_EQ(names(ordered), (std::vector<std::string>{"Old/Name", "Beta", "Copy", "Gamma"}));
    // Positions 0 and 2 are the two banks that were stored under one uuid.
    EXPECT_NE(ordered[0].uuid, ordered[2].uuid);
    EXPECT_FALSE(container.exists("PresetBanks/Old/Name.t2000.bank.json"));
    // The slash is written as %2F, so the name stays a single file name directly in the banks
    // folder.
    EXPECT_TRUE(container.exists("PresetBanks/Old%2FName.t2000.bank.json"));
    // A second start reads what the first one wrote and must arrive at the same order, so the
    // repairs settle after one load.
    PresetsManager again;
    EXPECT_EQ(names(again.banksInNumberOrder()), names(ordered));
}

TEST_F(PresetsManagerTest, AlphabeticalIgnoresCaseAndKeepsTies) {
    PresetsManager m;
    PresetBank bank(std::nullopt, "Mixed");
    for (const auto& [name, uid] : std::vector<std::pair<std::string, std::string>>{
             {"Pad", "1"}, {"banana", "2"}, {"apple", "3"}, {"pad", "4"}, {"Banana", "5"}})
        bank.presets.push_back(fixturePreset(name, uid));
    // Replaces the loaded list in memory only. It also drops Favorites, which the last check of
    // this test depends on.
    m.banksLoaded = {bank};
    const auto sorted = m.alphabeticalCollection();
    EXPECT_EQ(sorted->name, "Alphabetical");
    // Names that differ only in case keep the order they had in the bank: "banana" was added
    // before "Banana", and "Pad" before "pad". A sort that is not stable could swap them.
    EXPECT_EQ(names(sorted->presets), (std::vector<std::string>{"apple", "banana", "Banana", "Pad", "pad"}));
    EXPECT_EQ(names(m.allCollection()->presets), (std::vector<std::string>{"Pad", "banana", "apple", "pad", "Banana"}));
    EXPECT_NE(m.favoritesBank().uuid, m.favoritesBank().uuid);  // none loaded: a fresh one each time
}

TEST_F(PresetsManagerTest, TwoManagersOneAfterTheOtherSeeEachOthersBanks) {
    {
        // The inner block ends the first manager's life before the second is built, so the second
        // can learn of the changes only from the container.
        PresetsManager first;
        auto made = first.makeBank("User Bank", true);
        // Passing true gives the new bank one starting preset, named after the bank. The bank is
        // not loaded until addBank is called.
        EXPECT_EQ(names(made.presets), (std::vector<std::string>{"User Bank Init Preset"}));
        first.addBank(made, true);
        first.deleteBank(first.bank("Gamma"));
    }
    PresetsManager second;
    EXPECT_EQ(names(second.banksInNumberOrder()), (std::vector<std::string>{"Beta", "Alpha", "User Bank"}));
    // No delegate is set in this test, so the deleted id has to be found through the settings
    // file.
    EXPECT_EQ(SettingsStore::deletedPresetBankIDs(), (std::set<std::string>{kGammaID}));
}

TEST_F(PresetsManagerTest, DeletingABankReachesFilesFavoritesAndSettings) {
    PresetsManager m;
    auto owner = std::make_shared<FakeOwner>();
    // With a delegate set, the deleted id goes into the owner's settings, and the owner is asked
    // to save them once.
    m.delegate = owner;
    const auto gamma = m.bank("Gamma");
    // One favorite from the bank about to be deleted and one from a bank that stays, so the checks
    // can tell removing the right preset from clearing the whole list.
    EXPECT_TRUE(m.toggleFavorite(gamma.presets[1]));
    EXPECT_TRUE(m.toggleFavorite(m.bank("Beta").presets[0]));
    m.deleteBank(gamma);
    EXPECT_FALSE(container.exists("PresetBanks/Gamma.t2000.bank.json"));
    EXPECT_EQ(names(m.favoritesBank().presets), (std::vector<std::string>{"Beta 0"}));
    // Read from the file as well, because deleting a bank has to rewrite Favorites and not just
    // change it in memory.
    EXPECT_EQ(names(PresetBank::decode(readJSONFile((container.root / "PresetBanks/Favorites.t2000.bank.json").string())).presets),
              (std::vector<std::string>{"Beta 0"}));
    EXPECT_EQ(owner->settings->deletedPresetBankIDs, (std::set<std::string>{kGammaID}));
    EXPECT_EQ(owner->saves, 1);
    expectNumberedInMemoryAndFiles(m);

    // Deleting Favorites leaves none until the next load.
    m.deleteBank(m.favoritesBank());
    EXPECT_FALSE(m.toggleFavorite(m.allPresets()[0]));
}

TEST_F(PresetsManagerTest, FavoritesHoldCopiesThatRenameAndReplaceDoNotReach) {
    PresetsManager m;
    const auto beta0 = m.bank("Beta").presets[0];
    const std::string favoritesFile = "PresetBanks/Favorites.t2000.bank.json";
    // The bytes of the Favorites file with nothing in it. Toggling a preset on and off again must
    // give back exactly these, so nothing else in the bank, such as its uuid, may change on the
    // way.
    const std::string empty = container.read(favoritesFile);
    EXPECT_TRUE(m.toggleFavorite(beta0));
    EXPECT_FALSE(m.toggleFavorite(beta0));
    EXPECT_EQ(container.read(favoritesFile), empty);
    EXPECT_TRUE(m.favoritesBank().presets.empty());

    m.toggleFavorite(beta0);
    // The same preset in a second bank.
    auto alpha = m.bank("Alpha");
    // Alpha already has two presets, so the shared one lands at index 2, where the checks below
    // look for it.
    alpha.presets.push_back(beta0);
    m.commitBank(alpha);
    EXPECT_EQ(m.renamePreset(beta0, "Beta 0"), "Beta 0");  // its own name is free for it
    // "Gamma 1" belongs to another preset, so the number counts on to the next free name. From
    // here beta0 still carries its old name, and the later calls find the preset by its uid.
    EXPECT_EQ(m.renamePreset(beta0, "Gamma 1"), "Gamma 2");
    EXPECT_EQ(m.bank("Beta").presets[0].name, "Gamma 2");
    EXPECT_EQ(m.bank("Alpha").presets[2].name, "Gamma 2");
    EXPECT_EQ(m.favoritesBank().presets[0].name, "Beta 0");
    // A uid found in no bank gives no name back, rather than the name that was asked for.
    EXPECT_EQ(m.renamePreset(fixturePreset("Nowhere", "none"), "X"), std::nullopt);

    auto replacement = fixturePreset("New", "new-uid", 0.9f);
    // Replaces the preset in both banks that hold it. The new one brings its own uid, so
    // Favorites, which keeps the old copy, is the only place left with beta0's uid.
    EXPECT_TRUE(m.updatePreset(beta0, replacement));
    EXPECT_EQ(m.bank("Beta").presets[0].uid, "new-uid");
    EXPECT_EQ(m.bank("Alpha").presets[2].uid, "new-uid");
    EXPECT_EQ(m.favoritesBank().presets[0].uid, beta0.uid);
    // The copy in Favorites does not count as a match, so there is nothing left to update.
    EXPECT_FALSE(m.updatePreset(beta0, replacement));

    // Deleting goes by the new uid and reaches both banks: Beta drops from two presets to one,
    // Alpha from three to two.
    m.deletePreset(replacement);
    EXPECT_EQ(m.bank("Beta").presets.size(), 1u);
    EXPECT_EQ(m.bank("Alpha").presets.size(), 2u);
    EXPECT_EQ(storedBanks()[0].presets.size(), 1u);
}

TEST_F(PresetsManagerTest, BanksThatCannotBeWrittenAreNeitherAddedNorChanged) {
    PresetsManager m;
    const auto beta0 = m.bank("Beta").presets[0];
    // Large enough that writing fails under FailingWrites, within the bound of a text.
    auto replacement = beta0;
    replacement.infoText = std::string(3000, 'x');
    PresetBank fresh(std::nullopt, "Fresh", {}, std::nullopt);
    fresh.presets.push_back(replacement);
    fresh.presets.back().uid = "fresh-uid";
    // The files and the number of banks are noted before the failures, so that a partly written
    // file or a bank added too early would show.
    const auto files = container.files();
    const auto banks = m.banksLoaded.size();
    std::vector<std::string> unwritten;
    {
        // Writes into the banks folder fail for as long as this object lives. The block ends it,
        // so the same calls can be repeated below with writing working again.
        FailingWrites failing(container.root / "PresetBanks");
        EXPECT_FALSE(m.addBank(fresh, true));
        EXPECT_FALSE(m.updatePreset(beta0, replacement, &unwritten));
    }
    // The names of the banks that could not be written are returned through the last argument, so
    // a caller can tell the user which ones.
    EXPECT_EQ(unwritten, std::vector<std::string>{"Beta"});
    EXPECT_EQ(m.banksLoaded.size(), banks);
    EXPECT_FALSE(m.loaded(fresh.uuid));
    EXPECT_EQ(m.bank("Beta").presets[0].infoText, beta0.infoText);
    EXPECT_EQ(container.files(), files);

    // Emptied so that the check below speaks for the second call alone.
    unwritten.clear();
    EXPECT_TRUE(m.updatePreset(beta0, replacement, &unwritten));
    EXPECT_TRUE(unwritten.empty());
    EXPECT_EQ(storedBanks()[0].presets[0].infoText, replacement.infoText);
    EXPECT_TRUE(m.addBank(fresh, true));
    EXPECT_TRUE(container.exists(DiskManager::bankPath("Fresh")));
}

TEST_F(PresetsManagerTest, NamesAndNumbers) {
    PresetsManager m;
    // The names of the three collections count as taken, just as a loaded bank's name does; a free
    // name such as "Delta" comes back unchanged.
    const std::vector<std::pair<std::string, std::string>> bankNames = {
        {"All", "All 1"}, {"Alphabetical", "Alphabetical 1"}, {"Favorites", "Favorites 1"},
        {"Beta", "Beta 1"}, {"Delta", "Delta"}};
    for (const auto& [wanted, given] : bankNames) EXPECT_EQ(m.uniqueBankName(wanted), given);
    // The bank with the given uuid is left out of the comparison, so a bank may keep its own name.
    EXPECT_EQ(m.uniqueBankName("Beta", m.bank("Beta").uuid), "Beta");
    // A number at the end is counted up instead of a second one being added: "Beta 0" and "Beta 1"
    // are taken, so the answer is "Beta 2" and not "Beta 0 1". The second argument below is the
    // uid of a preset to leave out.
    EXPECT_EQ(m.uniquePresetName("Beta 0"), "Beta 2");
    EXPECT_EQ(m.uniquePresetName("Beta 0", "Beta-0"), "Beta 0");
    // Asking for an unknown name makes a bank with the next number, 3 after the factory banks' 0
    // to 2.
    EXPECT_EQ(m.bank("Delta").midiBankChangeNumber, 3);
    EXPECT_EQ(m.banksLoaded.size(), 4u);  // asked for, not added

    const auto alpha1 = m.bank("Alpha").presets[1];
    // The program number is the preset's index in its bank, and the bank number is that bank's
    // own, here index 1 in bank 2.
    EXPECT_EQ(m.programNumber(alpha1), 1);
    EXPECT_EQ(m.bankNumber(alpha1), 2);
    EXPECT_EQ(m.programNumber(fixturePreset("x", "none")), std::nullopt);

    // Past the byte: no program number, and no bank number left to give.
    auto big = m.bank("Beta");
    // Beta's two presets and these make 302. Index 255 is the last that fits a byte, so 256 gets
    // no program number instead of wrapping round to 0.
    for (int i = 0; i < 300; ++i) big.presets.push_back(fixturePreset("p" + std::to_string(i), "big-" + std::to_string(i)));
    m.updateBankInMemory(big);
    EXPECT_EQ(m.programNumber(big.presets[255]), 255);
    EXPECT_EQ(m.programNumber(big.presets[256]), std::nullopt);
    while (m.banksLoaded.size() < 256) m.banksLoaded.push_back(PresetBank(std::nullopt, "b" + std::to_string(m.banksLoaded.size())));
    testing::internal::CaptureStdout();
    // With 256 banks loaded the bank is refused before any file is written for it, as the last
    // check shows.
    EXPECT_FALSE(m.addBank(PresetBank(std::nullopt, "One Too Many"), true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deboog: couldn't add bank One Too Many: bank numbers end at 255\n");
    EXPECT_FALSE(container.exists("PresetBanks/One Too Many.t2000.bank.json"));
}

TEST_F(PresetsManagerTest, ImportsGetFreshIdsAndFreeNames) {
    PresetsManager m;
    auto file = fixturePreset("Beta 0", "file-uid").json();
    // A preset file without this key must still import.
    file.erase("version");
    const auto presetFile = container.write("shared/Beta 0.t2000.preset.json", file.dump());

    // "Import Bank" does not exist yet, so bank() hands over a new bank that is not loaded; the
    // import is what adds it.
    const auto first = m.importPreset(URL::fileURLWithPath(presetFile.string()), m.bank("Import Bank"));
    ASSERT_TRUE(first);
    // "Beta 0" and "Beta 1" are in use by the factory bank, so this import gets 2 and the next one
    // 3. The uid from the file lives on as originalUid, while the preset gets a new one, so
    // importing a file twice never gives two presets one uid.
    EXPECT_EQ(first->name, "Beta 2");
    EXPECT_EQ(first->originalUid, "file-uid");
    EXPECT_NE(first->uid, "file-uid");
    const auto second = m.importPreset(URL::fileURLWithPath(presetFile.string()), m.bank("Import Bank"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "Beta 3");
    // The new bank joined the loaded ones, so the second import went into it too.
    EXPECT_EQ(names(m.bank("Import Bank").presets), (std::vector<std::string>{"Beta 2", "Beta 3"}));
    // The newest bank has the highest number and so comes last among the stored ones.
    EXPECT_EQ(names(storedBanks().back().presets), (std::vector<std::string>{"Beta 2", "Beta 3"}));

    // Valid JSON of the wrong kind. Both imports must return nothing and log the URL.
    const auto junk = container.write("shared/junk.t2000.preset.json", "[1]");
    testing::internal::CaptureStdout();
    EXPECT_EQ(m.importPreset(URL::fileURLWithPath(junk.string()), m.bank("Beta")), std::nullopt);
    EXPECT_EQ(m.importBank(URL::fileURLWithPath(junk.string())), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deboog: importPreset URL Data failed: file://" + junk.string() +
                                                          "\ndeboog: importBank URL Data failed: file://" + junk.string() + "\n");

    // A bank exported from here comes back beside its original.
    const auto beta = m.bank("Beta");
    // The file carries the same uuid and preset uids as the loaded bank. Without new ones the
    // import would clash with its original, whose ids are checked to be unchanged.
    const auto bankFile = container.write("shared/Beta.t2000.bank.json", beta.json().dump());
    const auto imported = m.importBank(URL::fileURLWithPath(bankFile.string()));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->name, "Beta 1");
    EXPECT_NE(imported->uuid, beta.uuid);
    EXPECT_EQ(names(imported->presets), names(beta.presets));
    EXPECT_NE(imported->presets[0].uid, beta.presets[0].uid);
    EXPECT_EQ(imported->presets[0].originalUid, beta.presets[0].uid);
    EXPECT_EQ(m.bank("Beta").uuid, beta.uuid);
    EXPECT_EQ(m.bank("Beta").presetUIDs(), beta.presetUIDs());
    EXPECT_TRUE(container.exists("PresetBanks/Beta 1.t2000.bank.json"));
}

TEST_F(PresetsManagerTest, RestoreBringsBackTheFactoryPresetsAndKeepsTheUsersOwn) {
    PresetsManager m;
    auto owner = std::make_shared<FakeOwner>();
    m.delegate = owner;
    m.deleteBank(m.bank("Gamma"));
    auto beta = m.bank("Beta");
    // The uid stays that of the factory preset, so restoring recognises this as an edited one and
    // puts the original back. "Mine" has a uid of its own and is therefore kept.
    beta.presets[0] = fixturePreset("Changed", beta.presets[0].uid, 0.1f);  // edited
    beta.presets.erase(beta.presets.begin() + 1);                          // deleted
    beta.presets.push_back(fixturePreset("Mine", "mine"));                 // the user's own
    m.commitBank(beta);
    m.addBank(fixtureBank("User Bank", std::nullopt, "00000000-0000-4000-8000-000000000005"), true);

    EXPECT_TRUE(m.restoreFactoryPresets());
    // Gamma returns after the user's bank, not to its old place, so the banks that stayed keep
    // their order.
    EXPECT_EQ(names(m.banksInNumberOrder()), (std::vector<std::string>{"Beta", "Alpha", "User Bank", "Gamma"}));
    EXPECT_EQ(names(m.bank("Beta").presets), (std::vector<std::string>{"Beta 0", "Beta 1", "Mine"}));
    // The factory value is back in place of the edited 0.1.
    EXPECT_EQ(m.bank("Beta").presets[0].parameterValues[0]->value(), 0.5f);
    EXPECT_EQ(m.bank("Gamma").uuid.uuidString(), kGammaID);
    // The id has to leave the deleted list, or the next start would leave Gamma out again.
    EXPECT_TRUE(owner->settings->deletedPresetBankIDs.empty());
    expectNumberedInMemoryAndFiles(m);
}
}  // namespace

// Two managers over one container stand for the two programs: each changes the files from its
// own, older copy of the banks.
TEST_F(PresetsManagerTest, AChangeFromAnOlderCopyKeepsWhatTheOtherProgramChanged) {
    // Both managers load before anything changes, so each later step in a leaves b with an
    // outdated copy.
    PresetsManager a;
    PresetsManager b;
    // Looks the bank up by uuid, because its name changes during the test. The pointer is followed
    // unchecked, so this may only be used while the manager has the bank loaded.
    const auto beta = [](const PresetsManager& m) { return *m.loaded(UUID::fromString(kBetaID).value()); };
    const InstrumentPreset beta0 = beta(a).presets[0], beta1 = beta(a).presets[1];

    // a adds a preset, renames the bank and deletes Beta 0; b, not knowing, adds its own, edits
    // Beta 0 and Beta 1 and moves nothing.
    PresetBank fromA = beta(a);
    fromA.presets.push_back(fixturePreset("From A", "uid-a"));
    ASSERT_TRUE(a.commitBank(fromA));
    a.deletePreset(beta0);
    PresetBank renamed = beta(a);
    renamed.name = "Beta Renamed";
    ASSERT_TRUE(a.commitBank(renamed));

    PresetBank fromB = beta(b);
    fromB.presets.push_back(fixturePreset("From B", "uid-b"));
    // b's copy still has the old name and Beta 0 and lacks From A. Writing it as it stands would
    // undo all three of a's changes, so the commit has to bring only b's own change into the
    // stored bank.
    ASSERT_TRUE(b.commitBank(fromB));
    auto edited0 = beta0, edited1 = beta1;
    edited0.infoText = "edited by b";
    edited1.infoText = "edited by b";
    b.updatePreset(beta0, edited0);
    // Beta 1 is still in the file, so this edit is taken. Beta 0 was deleted there, and the edit
    // before this one must not bring it back.
    EXPECT_TRUE(b.updatePreset(beta1, edited1));

    // b now shows what the file holds: a's rename, a's preset, no Beta 0, b's own changes.
    for (const PresetBank& seen : {beta(b), DiskManager().findStored(beta(b).uuid, {})->bank.value()}) {
        EXPECT_EQ(seen.name, "Beta Renamed");
        EXPECT_EQ(names(seen.presets), (std::vector<std::string>{"Beta 1", "From A", "From B"}));
        EXPECT_EQ(seen.presets[0].infoText, "edited by b");
        // A preset new to the bank takes its place there as its position.
        EXPECT_EQ(seen.presets[2].position, 2);
    }
    // The old path must stay gone: b began with the name "Beta", and its commits must go to the
    // renamed file.
    EXPECT_FALSE(container.exists("PresetBanks/Beta.t2000.bank.json"));
    EXPECT_TRUE(container.exists("PresetBanks/Beta Renamed.t2000.bank.json"));

    // A bank one program deleted is not written again from the other's copy.
    a.deleteBank(beta(a));
    // b has not seen the deletion and still holds the bank, so it can build a change on it. The
    // commit is refused and also drops the bank from b's memory.
    PresetBank stale = beta(b);
    stale.presets.push_back(fixturePreset("Too Late", "uid-late"));
    EXPECT_FALSE(b.commitBank(stale));
    EXPECT_FALSE(b.loaded(stale.uuid));
    EXPECT_FALSE(container.exists("PresetBanks/Beta Renamed.t2000.bank.json"));
    EXPECT_TRUE(SettingsStore::deletedPresetBankIDs().count(kBetaID));

    // Banks made at once under one name by the two programs each keep a file of their own.
    ASSERT_TRUE(a.commitBank(a.makeBank("Mine", false)));
    // b has not seen a's new bank and picks the same name, so the clash can only be settled when
    // the file is written. One of the two ends up as "Mine 1".
    ASSERT_TRUE(b.commitBank(b.makeBank("Mine", false)));
    b.reloadFromContainer();
    std::vector<std::string> rows;
    for (const auto& bank : b.banksInNumberOrder()) rows.push_back(bank.name);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Mine"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Mine 1"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "Beta Renamed"), rows.end());
}

TEST_F(PresetsManagerTest, FilesAndTextsAboveTheirBoundsAreRefusedAndLeftAsTheyAre) {
    // Builds the bytes of a bank with one preset whose name and text have the given lengths, so
    // that a case crosses one bound at a time.
    auto named = [](std::size_t nameBytes, std::size_t textBytes) {
        PresetBank bank = fixtureBank("Big", 4, "00000000-0000-4000-8000-0000000000D4", 1);
        bank.presets[0].name = std::string(nameBytes, 'n');
        bank.presets[0].infoText = std::string(textBytes, 't');
        return bank.json().dump();
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    // The bounds themselves are allowed and one byte more is not. The last case pads valid JSON
    // with spaces, which a parser ignores, so its size is the only reason to refuse it.
    const Case cases[] = {
        {"names and texts at the bound", named(PresetBank::maxTextBytes, PresetBank::maxTextBytes), true},
        {"a name past it", named(PresetBank::maxTextBytes + 1, 10), false},
        {"a text past it", named(10, PresetBank::maxTextBytes + 1), false},
        {"a file past 16 MB", named(10, 10) + std::string(PresetBank::maxFileBytes, ' '), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A container for each case, so that no bank stored by one case is there when the next one
        // loads.
        ContainerFixture fresh;
        fresh.write("PresetBanks/Big.t2000.bank.json", c.bytes);
        testing::internal::CaptureStdout();
        PresetsManager m;
        const std::string log = testing::internal::GetCapturedStdout();
        // A bank that was refused is not loaded, and bank() then hands back a new one without
        // presets, hence 0.
        EXPECT_EQ(m.bank("Big").presets.size(), c.loads ? 1u : 0u);
        if (!c.loads) {
            EXPECT_EQ(fresh.read("PresetBanks/Big.t2000.bank.json"), c.bytes);
            EXPECT_NE(log.find("deboog: left PresetBanks/Big.t2000.bank.json as it is"), std::string::npos) << log;
            // Nor does it come in as an import.
            const auto file = fresh.write("import.t2000.bank.json", c.bytes);
            EXPECT_FALSE(m.importBank(URL::fileURLWithPath(file.string())));
        }
    }
    // A name typed past the bound is not saved either.
    PresetsManager m;
    PresetBank beta = m.bank("Beta");
    beta.presets.push_back(fixturePreset(std::string(PresetBank::maxTextBytes + 1, 'x'), "long-uid"));
    EXPECT_FALSE(m.commitBank(beta));
    // The commit failed, so memory still holds Beta's two presets without the long name.
    EXPECT_EQ(m.bank("Beta").presets.size(), 2u);
    // Settings past the bound are not read.
    container.write("settings.json", "{\"launches\": 7}" + std::string(PresetBank::maxFileBytes, ' '));
    AppSetting settings;
    // The text is valid JSON followed by spaces, so it is the size that makes it unreadable.
    EXPECT_EQ(SettingsStore::load(settings), SettingsStore::LoadResult::unreadable);
}

TEST_F(PresetsManagerTest, ABankReadLenientlyKeepsItsOriginalBytesWhenRewritten) {
    // A number past a 32-bit float and a missing key: only the lenient reader takes it.
    std::string bytes = fixtureBank("Loose", 4, "00000000-0000-4000-8000-0000000000E5", 1).json().dump();
    // The replacement goes into the text because a preset's float could not hold 1e300; as a JSON
    // number it is valid, being within the range of a double.
    const auto at = bytes.find("0.5");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 3, "1e300");
    auto loose = nlohmann::json::parse(bytes);
    loose["presets"][0].erase("infoText");
    // Parsed and dumped once more, so this string is exactly what the file holds and can be
    // compared byte for byte with the copy.
    bytes = loose.dump();
    container.write("PresetBanks/Loose.t2000.bank.json", bytes);
    testing::internal::CaptureStdout();
    PresetsManager m;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(container.read("PresetBanks/Loose.t2000.bank.json.orig"), bytes);
    EXPECT_NE(log.find("deboog: kept PresetBanks/Loose.t2000.bank.json as it was in "
                       "PresetBanks/Loose.t2000.bank.json.orig"),
              std::string::npos)
        << log;
    // The file itself was rewritten in the strict form, which is why the original had to be kept
    // beside it.
    EXPECT_NE(container.read("PresetBanks/Loose.t2000.bank.json"), bytes);
    // Only the first rewrite's original is kept, and the copy is never read as a bank.
    PresetsManager again;
    EXPECT_EQ(container.read("PresetBanks/Loose.t2000.bank.json.orig"), bytes);
    // Loose appears once, so the .orig copy beside it was not loaded as a second bank.
    EXPECT_EQ(names(again.banksInNumberOrder()), (std::vector<std::string>{"Beta", "Gamma", "Alpha", "Loose"}));
}

TEST_F(PresetsManagerTest, ABankAtTheFileBoundIsWrittenAndReadBackAndOneByteMoreIsRefused) {
    PresetsManager m;
    // Presets of long texts up to exactly the bound, the last one's text filling what is left.
    PresetBank big(UUID::fromString("00000000-0000-4000-8000-0000000000D7"), "Big", {},
                   static_cast<std::uint8_t>(m.banksLoaded.size()));
    const auto presetBytes = [](const InstrumentPreset& p) { return p.json().dump().size(); };
    // The expected file size is added up by hand: the bank without presets, then each preset's own
    // JSON and a comma before all but the first.
    std::size_t size = big.json().dump().size();
    const std::size_t full = presetBytes(fixturePreset("p", UUID().uuidString())) + 4000 + 1;
    // Stops once no more than two full presets' worth of room is left, which the two presets below
    // share out.
    for (int i = 0; size + 2 * full < PresetBank::maxFileBytes; ++i) {
        big.presets.push_back(fixturePreset("p" + std::to_string(i), UUID().uuidString()));
        big.presets.back().infoText = std::string(4000, 't');
        size += presetBytes(big.presets.back()) + (big.presets.size() > 1 ? 1 : 0);
    }
    for (int last = 0; last < 2; ++last) {
        big.presets.push_back(fixturePreset("last" + std::to_string(last), UUID().uuidString()));
        // Measured with an empty text, so the key and quotes are already counted and each 't'
        // added afterwards is exactly one byte.
        big.presets.back().infoText = "";
        size += presetBytes(big.presets.back()) + 1;
        // The first of the two takes at most 4000 bytes and the second whatever is left, which
        // brings the sum to the bound exactly.
        const std::size_t room = std::min<std::size_t>(PresetBank::maxFileBytes - size, last ? SIZE_MAX : 4000);
        big.presets.back().infoText = std::string(room, 't');
        size += room;
    }
    ASSERT_TRUE(m.commitBank(big));
    const std::string path = DiskManager::bankPath("Big");
    const std::string written = container.read(path);
    EXPECT_EQ(written.size(), PresetBank::maxFileBytes);

    // One byte more is refused, the user is told why, and the file and memory stay as they were.
    PresetBank over = *m.loaded(big.uuid);
    over.presets.back().infoText += "t";
    EXPECT_FALSE(m.commitBank(over));
    EXPECT_NE(m.storeError().find("larger than the 16 MB a file may hold"), std::string::npos) << m.storeError();
    EXPECT_EQ(container.read(path), written);
    // A refused commit must not leave the longer text in memory, where it would differ from the
    // file.
    EXPECT_EQ(m.loaded(big.uuid)->presets.back().infoText.size(), big.presets.back().infoText.size());

    // The next start reads it back whole.
    const PresetsManager again;
    ASSERT_TRUE(again.loaded(big.uuid));
    EXPECT_EQ(again.loaded(big.uuid)->presets.size(), big.presets.size());
}

TEST_F(PresetsManagerTest, ABankReadLenientlyKeepsItsIdsAndNameAndIsNeverRewrittenPastTheBound) {
    {
        PresetsManager first;  // the factory banks stored, as by an earlier start
    }
    // A uuid that is no UUID text, presets without uids: one set of ids for every read.
    nlohmann::json lenient = nlohmann::json::parse(fixtureBank("Lenient", 4, kAlphaID, 2).json().dump());
    // The lenient reader has to supply a uuid here and uids for the presets. If it made random
    // ones, each start would see different ids.
    lenient["uuid"] = "not a uuid";
    for (auto& p : lenient["presets"]) p.erase("uid");
    container.write(DiskManager::bankPath("Lenient"), lenient.dump());
    // Empty presets take their defaults when read: written out, they pass the bound.
    nlohmann::json grows = {{"uuid", "grows"}, {"name", "Grows"}, {"midiBankChangeNumber", 5}, {"canDelete", true}};
    grows["presets"] = nlohmann::json::array();
    // Each preset is only "{}" and a comma, about 210,000 bytes in all. Written out with defaults,
    // anything over some 240 bytes a preset takes the file past 16 MB.
    for (int i = 0; i < 70000; ++i) grows["presets"].push_back(nlohmann::json::object());
    const std::string growing = grows.dump();
    container.write(DiskManager::bankPath("Grows"), growing);

    std::map<std::string, std::pair<UUID, std::vector<std::string>>> seen;
    // The first pass records the ids and the second compares with them, so ids that change from
    // one start to the next fail there.
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        testing::internal::CaptureStdout();
        const PresetsManager m;
        const std::string log = testing::internal::GetCapturedStdout();
        // This message would mean that a bank was taken for a different one with the same name and
        // renamed.
        EXPECT_EQ(log.find("took its name"), std::string::npos) << log;
        EXPECT_EQ(names(m.banksInNumberOrder()),
                  (std::vector<std::string>{"Beta", "Gamma", "Alpha", "Lenient", "Grows"}));
        for (const auto& b : m.banksInNumberOrder()) {
            std::vector<std::string> uids;
            for (const auto& p : b.presets) uids.push_back(p.uid);
            if (launch == 0) seen[b.name] = {b.uuid, uids};
            EXPECT_EQ(seen[b.name].first, b.uuid) << b.name;
            EXPECT_EQ(seen[b.name].second, uids) << b.name;
        }
        const PresetBank* g = nullptr;
        for (const auto& b : m.banksLoaded)
            if (b.name == "Grows") g = &b;
        ASSERT_TRUE(g);
        EXPECT_EQ(g->presets.size(), 70000u);
        // The bank is loaded with all its presets, but its file keeps the original bytes, since
        // the rewritten form would be too large to be read again.
        EXPECT_EQ(container.read(DiskManager::bankPath("Grows")), growing);
        for (const auto& [file, bytes] : container.files())
            EXPECT_LE(bytes.size(), PresetBank::maxFileBytes) << file;
        // A second file under this name would show that a start had stored the same bank again as
        // a new one.
        EXPECT_EQ(container.files().count(DiskManager::bankPath("Lenient 1")), 0u);
    }
}
