// Several programs changing one container at once: real processes (this test binary started
// again with TESSALINE_SHARED_CHILD set) each save presets into one shared bank and into a bank
// of their own, rename their bank, delete a bank and one shared preset, all at the same time.
// Afterwards every change of every process is in the files, and every process's presets manager,
// read again, shows them.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include "tessaline/presets/PresetsManager.hpp"
#include "tessaline/presets/SettingsStore.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {
namespace fs = std::filesystem;
// Saves per process into each of its two banks. The other steps hang on it: the shared preset goes
// at k = 6 (a quarter), the rename and the bank deletion come at k = 12 (half).
constexpr int kSaves = 24;
constexpr const char* kChildSetting = "TESSALINE_SHARED_CHILD";

// Unique across processes and rounds, such as "p1-7" for process 1, round 7, so a lost save can be
// named exactly.
std::string presetName(int process, int k) { return "p" + std::to_string(process) + "-" + std::to_string(k); }
std::string ownName(int process) { return "Own " + std::to_string(process); }
std::string renamedName(int process) { return "Renamed " + std::to_string(process); }

// Polls every 10 ms, up to 6000 times, so it gives up after about a minute; the last look decides
// the result.
bool waitFor(const fs::path& path) {
    for (int i = 0; i < 6000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

// Creates or empties the file and closes it before returning. The file can be seen before its text
// is in it, so a reader that needs the text should wait for a marker written later.
void touch(const fs::path& path, const std::string& text = "") { std::ofstream(path) << text; }

// The result points into `banks` and lives no longer than that vector's elements; the first match
// wins when a name occurs twice.
const PresetBank* named(const std::vector<PresetBank>& banks, const std::string& name) {
    for (const auto& b : banks)
        if (b.name == name) return &b;
    return nullptr;
}

bool holdsName(const PresetBank& bank, const std::string& name) {
    return std::any_of(bank.presets.begin(), bank.presets.end(), [&](const auto& p) { return p.name == name; });
}

// What every process must have made of the container, in `banks` (a manager's or the files'):
// empty when it is all there, else what is missing.
std::string missing(const std::vector<PresetBank>& banks, int processes, const std::set<std::string>& deleted,
                    const std::vector<std::string>& doomedIDs) {
    std::string out;
    const PresetBank* beta = named(banks, "Beta");
    // Nothing below can be checked without Beta, which is dereferenced from here on.
    if (!beta) return "no bank Beta";
    // Process 0 deletes this preset while the others keep committing whole copies of Beta that may
    // still hold it; it would return if such a copy simply replaced the stored bank.
    if (holdsName(*beta, "Beta 0")) out += "Beta 0 came back; ";
    if (!holdsName(*beta, "Beta 1")) out += "Beta 1 is gone; ";
    for (int i = 0; i < processes; ++i) {
        const PresetBank* own = named(banks, renamedName(i));
        // A missing bank is reported once; the per-preset checks on it are then skipped through
        // the null test.
        if (!own) out += "no bank " + renamedName(i) + "; ";
        if (named(banks, ownName(i))) out += ownName(i) + " is still there; ";
        if (named(banks, "Doomed " + std::to_string(i))) out += "Doomed " + std::to_string(i) + " is still there; ";
        for (int k = 0; k < kSaves; ++k) {
            if (!holdsName(*beta, presetName(i, k))) out += presetName(i, k) + " not in Beta; ";
            if (own && !holdsName(*own, presetName(i, k))) out += presetName(i, k) + " not in its bank; ";
        }
    }
    // A doomed bank being absent is not enough: its id must also be in the settings file, where
    // the processes add theirs at about the same time.
    for (const auto& id : doomedIDs)
        if (!deleted.count(id)) out += "deletion of " + id + " lost; ";
    return out;
}

// This test binary started again, running only `filter`, with `variable`=`setting`; its output
// goes to `log`. The child's id, or -1.
pid_t spawnChild(const char* variable, const std::string& setting, const std::string& filter, const fs::path& log) {
    // The new value goes in first and an inherited one of the same name is left out, so the child
    // sees the variable once.
    std::vector<std::string> env{std::string(variable) + "=" + setting};
    for (char** e = environ; *e; ++e)
        if (!std::string(*e).starts_with(std::string(variable) + "=")) env.emplace_back(*e);
    // Built only when `env` is complete, because growing that vector could move its strings and
    // leave these pointers dangling.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The link leads to the running binary whatever the working directory is. The path and the
    // filter are kept in named strings because argv needs writable characters that last until the
    // spawn.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), filterArgument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open: descriptor 2 becomes a copy of 1, which by then is the log, so both
    // outputs land in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number rather than -1, so only zero means that `pid` was set.
    return spawned == 0 ? pid : -1;
}

// Starts `processes` children, each told its setting; once all are ready ("ready-<i>") they go
// together ("go"); returns when all have ended, each having exited cleanly.
void runTogether(int processes, const fs::path& meeting, const char* variable, const std::string& filter,
                 const std::function<std::string(int)>& settingOf) {
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = spawnChild(variable, settingOf(i), filter, meeting / ("log-" + std::to_string(i)));
        // A fatal check leaves only this function; the calling test goes on after it.
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    // A child that never reports ready is a recorded failure but does not stop the run, so "go" is
    // still given and the others can finish.
    for (int i = 0; i < processes; ++i) EXPECT_TRUE(waitFor(meeting / ("ready-" + std::to_string(i))));
    touch(meeting / "go");
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child is a test run of its own, so a failed check in it arrives here as a non-zero
        // exit code, and a crash as a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process failed: " << status;
    }
}

// One process's share of the work; the result (empty: all well) goes to "result-<i>".
void runChild(int process, int processes, const fs::path& meeting) {
    PresetsManager m;
    const PresetBank* betaLoaded = nullptr;
    for (const auto& b : m.banksLoaded)
        if (b.name == "Beta") betaLoaded = &b;
    if (!betaLoaded) {
        touch(meeting / ("result-" + std::to_string(process)), "no Beta at start");
        return;
    }
    // Only the id is kept, since `betaLoaded` points into the manager's own list; the rounds below
    // look the bank up afresh.
    const UUID beta = betaLoaded->uuid;
    PresetBank own = m.makeBank(ownName(process), false);
    PresetBank doomed = m.makeBank("Doomed " + std::to_string(process), false);
    m.commitBank(own);
    m.commitBank(doomed);
    // Written before "ready-<i>", so the id is complete in its file before any process gets its
    // "go" and long before anyone reads it.
    touch(meeting / ("doomed-" + std::to_string(process)), doomed.uuid.uuidString());
    touch(meeting / ("ready-" + std::to_string(process)));
    waitFor(meeting / "go");

    for (int k = 0; k < kSaves; ++k) {
        InstrumentPreset p = fixturePreset(presetName(process, k), UUID().uuidString(), float(k) / kSaves);
        // A copy of Beta as this manager knows it, which may lack presets other processes have
        // saved meanwhile. Committing it must add the new preset without dropping theirs, and that
        // is the heart of the test.
        PresetBank shared = *m.loaded(beta);
        shared.presets.push_back(p);
        m.commitBank(shared);
        PresetBank mine = *m.loaded(own.uuid);
        // A fresh uid makes the second preset a separate one that merely shares its name with the
        // one in Beta.
        p.uid = UUID().uuidString();
        mine.presets.push_back(p);
        m.commitBank(mine);
        // The rename falls amid the saves: rounds 0 to 12 go in under the old name, rounds 13 to
        // 23 under the new one. A save that brought the old name back shows up in missing().
        if (k == kSaves / 2) {
            PresetBank renamed = *m.loaded(own.uuid);
            renamed.name = renamedName(process);
            m.commitBank(renamed);
            m.deleteBank(*m.loaded(doomed.uuid));
        }
        if (k == kSaves / 4 && process == 0)
            for (const auto& p0 : m.loaded(beta)->presets)
                if (p0.name == "Beta 0") {
                    m.deletePreset(p0);
                    // Leaves the loop at once, because the deletion may have changed the list
                    // being walked.
                    break;
                }
    }

    // Second meeting point: a process compares the container with the full expectation only when
    // every process has finished its changes, else it would report presets that are merely not
    // written yet.
    touch(meeting / ("written-" + std::to_string(process)));
    std::vector<std::string> doomedIDs;
    for (int i = 0; i < processes; ++i) {
        waitFor(meeting / ("written-" + std::to_string(i)));
        std::ifstream in(meeting / ("doomed-" + std::to_string(i)));
        doomedIDs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Brings in what the others wrote; the check after it then covers this manager's view, while
    // the parent checks the files.
    m.reloadFromContainer();
    touch(meeting / ("result-" + std::to_string(process)),
          missing(m.banksLoaded, processes, SettingsStore::deletedPresetBankIDs(), doomedIDs));
}

// The parameter is the number of processes started at once.
class SharedContainer : public ::testing::TestWithParam<int> {
protected:
    AssetsBundleFixture assets;
    ContainerFixture container;
    void SetUp() override { writeFactoryBanks(assets); }
};
class SharedContainerKilled : public ::testing::Test {
protected:
    AssetsBundleFixture assets;
    ContainerFixture container;
    void SetUp() override { writeFactoryBanks(assets); }
};
}  // namespace

// The work of one started process; skipped when the test binary runs as itself.
TEST(SharedContainerChild, Work) {
    const char* setting = std::getenv(kChildSetting);
    // An ordinary run of the whole binary reaches this test too, without the variable, and must
    // pass it by.
    if (!setting) GTEST_SKIP() << "runs only in a process SharedContainer starts";
    int process = 0, processes = 0;
    char folder[4096] = {};
    // The setting "1 4 /x/meeting" gives process 1 of 4 and the folder. The width 4095 leaves room
    // for the closing zero, and reading stops at white space, so the folder's path must hold none.
    ASSERT_EQ(std::sscanf(setting, "%d %d %4095s", &process, &processes, folder), 3);
    runChild(process, processes, folder);
}

TEST_P(SharedContainer, EveryChangeOfEveryProcessIsKept) {
    const int processes = GetParam();
    // Beside the container, not in it, so that markers and logs are never among the files under
    // test.
    const fs::path meeting = container.root.parent_path() / ("meeting-" + UUID().uuidString());
    fs::create_directories(meeting);
    {
        PresetsManager first;  // the factory banks stored once, as by an earlier start
    }
    runTogether(processes, meeting, kChildSetting, "SharedContainerChild.Work",
                [&](int i) { return std::to_string(i) + " " + std::to_string(processes) + " " + meeting.string(); });
    const auto logOf = [&](int i) {
        std::ifstream in(meeting / ("log-" + std::to_string(i)));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    std::vector<std::string> doomedIDs;
    for (int i = 0; i < processes; ++i) {
        std::ifstream result(meeting / ("result-" + std::to_string(i)));
        // The child's log is shown here because a child that died early leaves no other trace of
        // why.
        ASSERT_TRUE(result) << "process " << i << " gave no result:\n" << logOf(i);
        const std::string text{std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>()};
        EXPECT_EQ(text, "") << "process " << i << "'s presets manager";
        // HasFailure stays true once any check has failed, so the logs of later processes are
        // printed as well.
        if (HasFailure()) std::cout << "process " << i << ":\n" << logOf(i);
        std::ifstream doomed(meeting / ("doomed-" + std::to_string(i)));
        doomedIDs.emplace_back(std::istreambuf_iterator<char>(doomed), std::istreambuf_iterator<char>());
    }
    // A failed read becomes an empty list, which missing() then reports as "no bank Beta".
    const auto stored = DiskManager().loadBanks().value_or(std::vector<PresetBank>{});
    EXPECT_EQ(missing(stored, processes, SettingsStore::deletedPresetBankIDs(), doomedIDs), "") << "the files";
    // One file per bank: no copy left at an old name, nothing left half-written.
    std::set<std::string> names;
    // insert says false for a name already seen, which is how a second file for the same bank name
    // is caught.
    for (const auto& b : stored) EXPECT_TRUE(names.insert(b.name).second) << b.name;
    // That is 6 banks for two processes and 8 for four; the doomed banks must not count.
    EXPECT_EQ(stored.size(), std::size_t(3 + 1 + processes));  // factory, Favorites, one per process
    const PresetsManager after;
    EXPECT_EQ(missing(after.banksLoaded, processes, SettingsStore::deletedPresetBankIDs(), doomedIDs), "")
        << "a manager started afterwards";
    fs::remove_all(meeting);
}

// Both parameterised tests of the fixture run with two and with four processes.
INSTANTIATE_TEST_SUITE_P(Processes, SharedContainer, ::testing::Values(2, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Processes"; });

// Processes importing into one container at once: each imports presets through
// `bank("Import Bank")` and `bank("User Bank")`, as the screens do. All land in one bank of each
// name, however the imports interleave.
namespace {
constexpr const char* kImportSetting = "TESSALINE_IMPORT_CHILD";
constexpr int kImports = 10;

void runImporter(int process, const fs::path& meeting) {
    PresetsManager m;
    touch(meeting / ("ready-" + std::to_string(process)));
    waitFor(meeting / "go");
    for (int k = 0; k < kImports; ++k) {
        const fs::path file = meeting / (presetName(process, k) + ".t2000.preset.json");
        touch(file, fixturePreset(presetName(process, k), UUID().uuidString()).json().dump());
        // The target bank is asked for anew in every round and not kept, so the lookup by name
        // also races with the other processes. Both imports use files named after process and
        // round, so no two processes write the same one.
        m.importPreset(URL::fileURLWithPath(file.string()), m.bank(PresetsManager::importBankName));
        const fs::path user = meeting / ("u" + presetName(process, k) + ".t2000.preset.json");
        touch(user, fixturePreset("u" + presetName(process, k), UUID().uuidString()).json().dump());
        m.importPreset(URL::fileURLWithPath(user.string()), m.bank(PresetsManager::userBankName));
    }
    touch(meeting / ("result-" + std::to_string(process)));
}
}  // namespace

TEST(SharedContainerChild, Import) {
    const char* setting = std::getenv(kImportSetting);
    if (!setting) GTEST_SKIP() << "runs only in a process SharedContainer starts";
    int process = 0;
    char folder[4096] = {};
    ASSERT_EQ(std::sscanf(setting, "%d %4095s", &process, folder), 2);
    runImporter(process, folder);
}

TEST_P(SharedContainer, ImportsOfEveryProcessGoIntoOneBankOfTheirName) {
    const int processes = GetParam();
    const fs::path meeting = container.root.parent_path() / ("meeting-" + UUID().uuidString());
    fs::create_directories(meeting);
    {
        PresetsManager first;
    }
    runTogether(processes, meeting, kImportSetting, "SharedContainerChild.Import",
                [&](int i) { return std::to_string(i) + " " + meeting.string(); });
    // Only the files are judged here; the importing processes do not compare their own view.
    const auto stored = DiskManager().loadBanks().value_or(std::vector<PresetBank>{});
    std::vector<std::string> names;
    for (const auto& b : stored) names.push_back(b.name);
    std::sort(names.begin(), names.end());
    // Compares the whole sorted list, so a second "Import Bank" made by a racing process would
    // show as an extra entry.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Favorites", "Gamma", "Import Bank", "User Bank"}));
    const PresetBank* imports = named(stored, PresetsManager::importBankName);
    const PresetBank* users = named(stored, PresetsManager::userBankName);
    ASSERT_TRUE(imports && users);
    // Two processes give 20 presets, four give 40. Together with the name checks below, which look
    // for as many different names, this rules out both losses and duplicates.
    EXPECT_EQ(imports->presets.size(), std::size_t(processes * kImports));
    EXPECT_EQ(users->presets.size(), std::size_t(processes * kImports));
    for (int i = 0; i < processes; ++i)
        for (int k = 0; k < kImports; ++k) {
            EXPECT_TRUE(holdsName(*imports, presetName(i, k))) << presetName(i, k);
            EXPECT_TRUE(holdsName(*users, "u" + presetName(i, k))) << presetName(i, k);
        }
    fs::remove_all(meeting);
}

// A bank renamed over and over by a process killed (SIGKILL) at many moments: after each kill
// the container holds the bank once, under one of its two names, with all its presets, and the
// next start shows it once.
namespace {
constexpr const char* kRenameSetting = "TESSALINE_RENAME_CHILD";
constexpr const char* kMineID = "00000000-0000-4000-8000-0000000000F6";
constexpr int kRenameRounds = 40;

// Returns only when the bank is missing at the start; otherwise it renames until the parent kills
// it.
void runRenamer(const fs::path& meeting) {
    PresetsManager m;
    const auto uuid = *UUID::fromString(kMineID);
    // The text in "ready" tells the parent about the failed start, as it expects that file to be
    // empty.
    if (!m.loaded(uuid)) return touch(meeting / "ready", "no bank Mine at start");
    touch(meeting / "ready");
    for (;;) {
        PresetBank mine = *m.loaded(uuid);
        // Flips between the two names, so it can go on from whichever one the previous kill left
        // behind.
        mine.name = mine.name == "Mine" ? "Mine renamed" : "Mine";
        m.commitBank(mine);
    }
}
}  // namespace

TEST(SharedContainerChild, Rename) {
    const char* setting = std::getenv(kRenameSetting);
    if (!setting) GTEST_SKIP() << "runs only in a process SharedContainer starts";
    // The setting is the folder alone, so it needs no parsing.
    runRenamer(setting);
}

TEST_F(SharedContainerKilled, ARenameKilledAtAnyMomentLeavesTheBankOnce) {
    const auto uuid = *UUID::fromString(kMineID);
    // Put in place as a file with a fixed id and five presets; the id is what identifies the bank
    // later, whatever its name.
    container.write(DiskManager::bankPath("Mine"), fixtureBank("Mine", 3, kMineID, 5).json().dump());
    int twice = 0;
    // The container is not reset between rounds, so each child starts from what the last kill
    // left. The delay before the kill jumps about: 500 µs in round 0, 8419 in round 1, 16338 in
    // round 2, then 4257 in round 3, and it stays below 20500.
    for (int round = 0; round < kRenameRounds; ++round) {
        const fs::path meeting = container.root.parent_path() / ("meeting-" + UUID().uuidString());
        fs::create_directories(meeting);
        const pid_t pid = spawnChild(kRenameSetting, meeting.string(), "SharedContainerChild.Rename", meeting / "log");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitFor(meeting / "ready"));
        std::ifstream ready(meeting / "ready");
        ASSERT_EQ(std::string(std::istreambuf_iterator<char>(ready), std::istreambuf_iterator<char>()), "");
        // Moments spread over a few renames: writing, moving, between the two.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + (round * 7919) % 20000));
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up.
        kill(pid, SIGKILL);
        int status = 0;
        // Once the child is reaped it can write no more, so the files below hold still while they
        // are counted.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        int files = 0;
        // Matches by id instead of name, so an old and a new file of the same bank are both
        // counted. A container that cannot be read counts as no file.
        for (const auto& f : DiskManager().readStoredFiles().value_or(std::vector<DiskManager::StoredFile>{}))
            if (f.bank && f.bank->uuid == uuid) {
                ++files;
                EXPECT_TRUE(f.bank->name == "Mine" || f.bank->name == "Mine renamed") << f.bank->name;
                EXPECT_EQ(f.bank->presets.size(), 5u) << f.path;
            }
        // Counts a lost bank as well as a doubled one.
        if (files != 1) ++twice;
        fs::remove_all(meeting);
    }
    EXPECT_EQ(twice, 0) << "rounds of " << kRenameRounds << " that left the bank in another count of files than one";
    // A fresh manager over the state after the last kill; the prefix test below matches either
    // name.
    const PresetsManager after;
    int shown = 0;
    for (const auto& b : after.banksLoaded)
        if (b.name.starts_with("Mine")) {
            ++shown;
            EXPECT_EQ(b.uuid, uuid);
            EXPECT_EQ(b.presets.size(), 5u);
        }
    EXPECT_EQ(shown, 1);
}
