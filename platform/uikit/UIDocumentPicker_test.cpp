/*
 * Drives the document picker and the share panel inside a test window and checks both what they
 * show and what ends up on disk. The panel tests share a fixture that builds a fresh folder tree
 * and points XDG_DOCUMENTS_DIR at it before a panel is made, because the panels start in the
 * documents folder. A test presents a panel on a host controller, pumps the driver, acts through
 * methods, taps or keys, then reads the delegate or completion results and the files. The last
 * test does its own setup, since it needs a new window for each size.
 */
#include "platform/uikit/UIDocumentPicker.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/FileManager.hpp"
#include "platform/testing/UIFitCheck.hpp"
#include "platform/testing/UITestDriver.hpp"

namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a failed
// comparison, not as an exception.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocumentPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/docpanel-XXXXXX";
        root = mkdtemp(pattern);
        docs = root / "Documents";
        fs::create_directories(docs / "Sub");
        // Copied into a string before setenv runs, because the pointer getenv returns may no
        // longer be valid after the variable changes.
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) oldDocs = old;
        setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
        driver = std::make_unique<UITestDriver>(CGSize{1024, 768});
        host = std::make_shared<UIViewController>();
        driver->show(host);
        driver->pump();
    }
    void TearDown() override {
        host.reset();
        driver.reset();
        // A variable that was not set before is removed again, not left empty, so later tests in
        // the process see the same environment as before.
        oldDocs ? setenv("XDG_DOCUMENTS_DIR", oldDocs->c_str(), 1) : unsetenv("XDG_DOCUMENTS_DIR");
        std::error_code ec;
        // One test takes write permission away from "out", and entries cannot be removed from a
        // folder without it. Tests that make no such folder just get an error in `ec`, which is
        // ignored.
        fs::permissions(root / "out", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    URL write(const fs::path& p, const std::string& text) {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the text is on disk before the URL is returned.
        std::ofstream(p, std::ios::binary) << text;
        return URL::fileURLWithPath(p.string());
    }
    fs::path root, docs;
    std::optional<std::string> oldDocs;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<UIViewController> host;
};

// Records what the picker reports. The picker holds its delegate weakly, so a test has to keep its
// own shared_ptr to this for as long as the picker is in use.
struct Picked : UIDocumentPickerDelegate {
    std::vector<URL> urls;
    int cancelled = 0;
    void documentPicker(UIDocumentPickerViewController&, const URL& url) override { urls.push_back(url); }
    void documentPickerWasCancelled(UIDocumentPickerViewController&) override { ++cancelled; }
};

const std::vector<std::string> kBankTypes{"t2000.bank.json", "t2000.preset.json"};

TEST_F(DocumentPanelTest, ThePickerListsFoldersAndTheAcceptedTypesAndHandsOverACopy) {
    write(docs / "a t2000.preset.json", "{\"p\":1}");
    write(docs / "notes.txt", "n");
    write(docs / "other.json", "{}");
    write(docs / "sound.wav", "RIFF");
    write(docs / ".hidden.t2000.bank.json", "{}");
    const URL nested = write(docs / "Sub" / "b t2000.bank.json", "{\"b\":2}");
    auto picker = std::make_shared<UIDocumentPickerViewController>(kBankTypes, UIDocumentPickerMode::import);
    auto delegate = std::make_shared<Picked>();
    picker->delegate = delegate;
    host->present(picker, true);
    driver->pump();

    std::vector<std::string> names;
    for (const auto& e : picker->entries()) names.push_back(e.lastPathComponent());
    // "other.json" is dropped although it ends in ".json", because the whole ending has to match.
    // The hidden file has an accepted ending and is still left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Sub", "a t2000.preset.json"}));
    EXPECT_FALSE(picker->pick(URL::fileURLWithPath((docs / "sound.wav").string()))) << "not a listed file";
    // The same URL is picked successfully further down, once "Sub" is the folder shown, so the
    // refusal here comes from the folder and not from the file's type.
    EXPECT_FALSE(picker->pick(nested)) << "not in the folder shown";
    picker->up();
    EXPECT_EQ(picker->directory().path(), root.string()) << "the enclosing folder, above the documents folder too";
    picker->home();
    EXPECT_EQ(picker->directory().path(), docs.string());
    // "Gone" is never created. A failed open has to leave the folder shown as it was and only set
    // the message.
    EXPECT_FALSE(picker->open(URL::fileURLWithPath((docs / "Gone").string())));
    EXPECT_EQ(picker->directory().path(), docs.string());
    EXPECT_NE(picker->message().find("\"Gone\" cannot be opened"), std::string::npos) << picker->message();
    ASSERT_TRUE(picker->open(URL::fileURLWithPath((docs / "Sub").string())));
    EXPECT_EQ(picker->message(), "") << "a folder shown clears the message";
    ASSERT_TRUE(picker->pick(nested));
    ASSERT_EQ(delegate->urls.size(), 1u);
    const URL copy = delegate->urls[0];
    EXPECT_NE(copy.path(), nested.path());
    EXPECT_EQ(copy.lastPathComponent(), "b t2000.bank.json") << "the name, so the file type, stays";
    EXPECT_EQ(copy.deletingLastPathComponent().path() + "/",
              FileManager::defaultManager().temporaryDirectory().path() + "/");
    EXPECT_EQ(read(copy.path()), "{\"b\":2}");
    EXPECT_EQ(read(nested.path()), "{\"b\":2}") << "the original stays";
    // Nothing is pumped after pick(), so the picker has to be off the host by the time that call
    // returns.
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // The copy lies in the temporary folder and not under the fixture's root, so TearDown would
    // not remove it.
    fs::remove(copy.path());
}

// What a person does in the panel: a double-click picks, Return opens the selected row, Escape
// and a click outside cancel.
TEST_F(DocumentPanelTest, ThePickerAnswersClicksAndKeys) {
    write(docs / "Sub" / "b t2000.bank.json", "{}");
    write(docs / "z t2000.bank.json", "{}");
    struct Case {
        const char* how;
        std::function<void(UIDocumentPickerViewController&)> act;
        std::vector<std::string> picked;
        int cancelled;
    };
    // Finds the panel's table by walking its views, as the table is a private member. The static
    // cast is sound because the dynamic_cast has just proved the type.
    auto row = [](UIDocumentPickerViewController& p, long i) {
        std::shared_ptr<UITableView> found;
        p.view()->forEachDescendant([&](UIView& v) {
            if (auto t = dynamic_cast<UITableView*>(&v)) found = std::static_pointer_cast<UITableView>(t->shared_from_this());
        });
        return found->cellForRow(IndexPath{0, i});
    };
    // Folders come first, so at the start row 0 is "Sub" and row 1 is "z t2000.bank.json".
    const std::vector<Case> cases = {
        {"double-click", [&](auto& p) { driver->tap(row(p, 1)), driver->tap(row(p, 1)); }, {"z t2000.bank.json"}, 0},
        {"one click, then Return",
         [&](auto& p) { driver->tap(row(p, 1)), driver->advance(1), driver->window()->pressKey(UIKey::enter); },
         {"z t2000.bank.json"}, 0},
        {"into a folder with Down and Return, then a double-click",
         [&](auto& p) {
             // With nothing selected, Down lands on row 0, which is "Sub", and Return enters it.
             // After the pump, row 0 is the file inside "Sub".
             driver->window()->pressKey(UIKey::down), driver->window()->pressKey(UIKey::enter), driver->pump();
             driver->tap(row(p, 0)), driver->tap(row(p, 0));
         },
         {"b t2000.bank.json"}, 0},
        {"Escape", [&](auto&) { driver->window()->pressKey(UIKey::escape); }, {}, 1},
        {"a click outside", [&](auto&) { driver->tap(CGPoint{10, 10}); }, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto picker = std::make_shared<UIDocumentPickerViewController>(kBankTypes, UIDocumentPickerMode::import);
        auto delegate = std::make_shared<Picked>();
        picker->delegate = delegate;
        host->present(picker, true);
        driver->pump();
        c.act(*picker);
        driver->pump();
        std::vector<std::string> names;
        // Two cases pick the same file, so its copy is removed here. One left behind would already
        // hold the name the next case expects.
        for (const auto& u : delegate->urls) names.push_back(u.lastPathComponent()), fs::remove(u.path());
        EXPECT_EQ(names, c.picked);
        EXPECT_EQ(delegate->cancelled, c.cancelled);
        EXPECT_EQ(host->presentedViewController(), nullptr);
        // Matters after a failed check, when a panel may still be up and would get in the way of
        // the next case.
        host->dismiss(false);
        driver->advance(1);
    }
}

TEST_F(DocumentPanelTest, SaveACopyNeverOverwritesAndCompletesOnceHoweverItCloses) {
    const URL file = write(root / "Beta.t2000.preset.json", "new");
    const fs::path out = root / "out";
    fs::create_directories(out);
    write(out / "Beta.t2000.preset.json", "old");
    write(out / "Beta 2.t2000.preset.json", "old 2");

    struct Case {
        const char* how;
        std::function<void(UIActivityViewController&)> close;
        std::vector<bool> completions;
    };
    // The ASSERT in the first case leaves only the lambda when it fails; the checks in the loop
    // below still run.
    const std::vector<Case> cases = {
        {"saved", [](UIActivityViewController& s) { ASSERT_TRUE(s.save()); }, {true}},
        {"cancelled", [](UIActivityViewController& s) { s.cancel(); }, {false}},
        {"dismissed from outside", [](UIActivityViewController& s) { s.dismiss(false); }, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Declared before the sheet so that it outlives it, since the handler keeps a reference to
        // it.
        std::vector<bool> calls;
        auto sheet = std::make_shared<UIActivityViewController>(std::vector<URL>{file});
        EXPECT_EQ(sheet->destination.path(), docs.string()) << "the documents folder by default";
        // Set before presenting. folderShown() assigns the panel's own folder over `destination`,
        // so the panel has to come up on this folder for the copy to land in "out".
        sheet->destination = URL::fileURLWithPath(out.string());
        sheet->completionWithItemsHandler = [&](bool done) { calls.push_back(done); };
        host->present(sheet, true);
        driver->pump();
        c.close(*sheet);
        driver->pump();
        sheet->cancel();  // closing again reports nothing more
        // Released before the count is compared, so that a completion run during destruction would
        // be caught too.
        sheet.reset();
        EXPECT_EQ(calls, c.completions);
    }
    EXPECT_EQ(read(out / "Beta.t2000.preset.json"), "old");
    EXPECT_EQ(read(out / "Beta 2.t2000.preset.json"), "old 2");
    // "Beta" and "Beta 2" are taken, so the copy becomes "Beta 3". The number goes before the
    // first dot, which keeps ".t2000.preset.json" whole.
    EXPECT_EQ(read(out / "Beta 3.t2000.preset.json"), "new");
    // Two old files and the one copy from the "saved" case; the other two cases must write
    // nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3) << "no temporary left";

    // A folder that cannot be written: no copy, the panel stays open, nothing reported yet.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(out.c_str(), W_OK) == 0) return;  // as root, permissions stop no write
    std::vector<bool> calls;
    auto sheet = std::make_shared<UIActivityViewController>(std::vector<URL>{file});
    sheet->destination = URL::fileURLWithPath(out.string());
    sheet->completionWithItemsHandler = [&](bool done) { calls.push_back(done); };
    host->present(sheet, true);
    EXPECT_FALSE(sheet->save());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(host->presentedViewController(), sheet);
}

// The name typed in the share panel: the file type is added when missing; a name that cannot be a
// file's is said in the panel, which stays open and writes nothing.
TEST_F(DocumentPanelTest, SaveACopyTakesTheTypedName) {
    const URL file = write(root / "Beta.t2000.bank.json", "bank");
    struct Case {
        const char* typed;
        const char* written;  // nothing: the panel says `message`
        const char* message;
    };
    // The order matters: the third case gets " 2" because the first has already written
    // "Shared.t2000.bank.json". In the second, the outer spaces go and the type already present is
    // not added twice.
    const Case cases[] = {
        {"Shared", "Shared.t2000.bank.json", ""},
        {"  Mine.t2000.bank.json ", "Mine.t2000.bank.json", ""},
        {"Shared", "Shared 2.t2000.bank.json", ""},
        {"   ", nullptr, "Type a name for the copy."},
        {"a/b", nullptr, "A name cannot hold \"/\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        int completions = 0;
        auto sheet = std::make_shared<UIActivityViewController>(std::vector<URL>{file});
        sheet->completionWithItemsHandler = [&](bool) { ++completions; };
        host->present(sheet, true);
        driver->pump();
        // Selects the name already in the field so that the typed text replaces it. Nothing is
        // tapped first, so the field must have the focus as soon as the panel is up.
        driver->window()->pressKey(UIKey::a, {true, false});
        driver->type(c.typed);
        driver->window()->pressKey(UIKey::enter);
        driver->pump();
        EXPECT_EQ(sheet->message(), c.message);
        if (c.written) {
            EXPECT_EQ(read(docs / c.written), "bank");
            EXPECT_EQ(completions, 1);
        } else {
            EXPECT_EQ(host->presentedViewController(), sheet);
            EXPECT_EQ(completions, 0);
            // The refused name left the panel open and unreported; closing it now has to bring the
            // one completion.
            driver->window()->pressKey(UIKey::escape);
            EXPECT_EQ(completions, 1);
        }
        EXPECT_EQ(host->presentedViewController(), nullptr);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(docs), fs::directory_iterator()), 4) << "Sub and three copies";
}

// Both panels whole at the window sizes they are shown at, with a long folder path, a long file
// name and a message.
TEST(DocumentPanelFit, BothPanelsShowTheirTextWholeAtEveryWindowSize) {
    char pattern[] = "/tmp/docpanel-fit-XXXXXX";
    // `deep` lies two levels below the folder mkdtemp makes, which is why the cleanup at the end
    // goes up two parents.
    const fs::path deep = fs::path(mkdtemp(pattern)) / "A folder with a rather long name" / "and another one inside it";
    fs::create_directories(deep / "Presets of the evening");
    const std::string longName = "A bank with a name far longer than a row of the panel can show at once.t2000.bank.json";
    std::ofstream(deep / longName) << "{}";
    const URL file = URL::fileURLWithPath((deep / longName).string());
    const std::optional<std::string> oldDocs =
        std::getenv("XDG_DOCUMENTS_DIR") ? std::optional<std::string>(std::getenv("XDG_DOCUMENTS_DIR")) : std::nullopt;
    setenv("XDG_DOCUMENTS_DIR", deep.c_str(), 1);
    for (const CGSize size : {CGSize{1024, 768}, CGSize{768, 576}, CGSize{736, 414}})
        for (const bool share : {false, true}) {
            SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) +
                         (share ? " share" : " import"));
            // A new driver for each round gives the window its size. The host and panel are
            // declared after it and so are destroyed before it.
            UITestDriver driver(size);
            auto host = std::make_shared<UIViewController>();
            driver.show(host);
            std::shared_ptr<UIFilePanelController> panel;
            if (share)
                panel = std::make_shared<UIActivityViewController>(std::vector<URL>{file});
            else
                panel = std::make_shared<UIDocumentPickerViewController>(kBankTypes, UIDocumentPickerMode::import);
            host->present(panel, false);
            driver.pump();
            // The subfolder and the long-named file, so that both kinds of row are there to be
            // measured.
            EXPECT_EQ(panel->entries().size(), 2u);
            if (share) {  // the name field emptied
                driver.window()->pressKey(UIKey::a, {true, false});
                driver.window()->pressKey(UIKey::backspace);
            }
            panel->confirm();  // with no file chosen, or no name: a message
            driver.pump();
            // Makes sure the message line holds text when the fit is checked; an empty line would
            // fit at any size and prove nothing.
            EXPECT_FALSE(panel->message().empty());
            for (const auto& p : fitProblems(*driver.window())) ADD_FAILURE() << p;
        }
    oldDocs ? setenv("XDG_DOCUMENTS_DIR", oldDocs->c_str(), 1) : unsetenv("XDG_DOCUMENTS_DIR");
    std::error_code ec;
    fs::remove_all(deep.parent_path().parent_path(), ec);
}
}  // namespace
