#include "platform/uikit/UIDocumentPicker.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/FileManager.hpp"
#include "platform/testing/UITestDriver.hpp"

namespace {
namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocumentPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/docpanel-XXXXXX";
        root = mkdtemp(pattern);
        docs = root / "Documents";
        fs::create_directories(docs / "Sub");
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
        oldDocs ? setenv("XDG_DOCUMENTS_DIR", oldDocs->c_str(), 1) : unsetenv("XDG_DOCUMENTS_DIR");
        std::error_code ec;
        fs::permissions(root / "out", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    URL write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
        return URL::fileURLWithPath(p.string());
    }
    fs::path root, docs;
    std::optional<std::string> oldDocs;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<UIViewController> host;
};

struct Picked : UIDocumentPickerDelegate {
    std::vector<URL> urls;
    int cancelled = 0;
    void documentPicker(UIDocumentPickerViewController&, const URL& url) override { urls.push_back(url); }
    void documentPickerWasCancelled(UIDocumentPickerViewController&) override { ++cancelled; }
};

TEST_F(DocumentPanelTest, ThePickerListsFoldersAndTextFilesAndHandsOverACopy) {
    write(docs / "a t2000.preset.json", "{\"p\":1}");
    write(docs / "notes.txt", "n");
    write(docs / "sound.wav", "RIFF");
    write(docs / ".hidden.json", "{}");
    const URL nested = write(docs / "Sub" / "b t2000.bank.json", "{\"b\":2}");
    auto picker = std::make_shared<UIDocumentPickerViewController>(std::vector<std::string>{kUTTypeText},
                                                                   UIDocumentPickerMode::import);
    auto delegate = std::make_shared<Picked>();
    picker->delegate = delegate;
    host->present(picker, true);
    driver->pump();

    std::vector<std::string> names;
    for (const auto& e : picker->entries()) names.push_back(e.lastPathComponent());
    EXPECT_EQ(names, (std::vector<std::string>{"Sub", "a t2000.preset.json", "notes.txt"}));
    EXPECT_FALSE(picker->pick(URL::fileURLWithPath((docs / "sound.wav").string()))) << "not a listed file";
    EXPECT_FALSE(picker->pick(nested)) << "not in the folder shown";
    picker->up();
    EXPECT_EQ(picker->directory().path(), docs.string()) << "never above the documents folder";
    picker->open(URL::fileURLWithPath((docs / "Sub").string()));
    ASSERT_TRUE(picker->pick(nested));
    ASSERT_EQ(delegate->urls.size(), 1u);
    const URL copy = delegate->urls[0];
    EXPECT_NE(copy.path(), nested.path());
    EXPECT_EQ(copy.lastPathComponent(), "b t2000.bank.json") << "the name, so the file type, stays";
    EXPECT_EQ(copy.deletingLastPathComponent().path() + "/",
              FileManager::defaultManager().temporaryDirectory().path() + "/");
    EXPECT_EQ(read(copy.path()), "{\"b\":2}");
    EXPECT_EQ(read(nested.path()), "{\"b\":2}") << "the original stays";
    EXPECT_EQ(host->presentedViewController(), nullptr);
    fs::remove(copy.path());

    picker = std::make_shared<UIDocumentPickerViewController>(std::vector<std::string>{kUTTypeText},
                                                              UIDocumentPickerMode::import);
    picker->delegate = delegate;
    host->present(picker, true);
    picker->cancel();
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(delegate->urls.size(), 1u);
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
    const std::vector<Case> cases = {
        {"saved", [](UIActivityViewController& s) { ASSERT_TRUE(s.save()); }, {true}},
        {"cancelled", [](UIActivityViewController& s) { s.cancel(); }, {false}},
        {"dismissed from outside", [](UIActivityViewController& s) { s.dismiss(false); }, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<bool> calls;
        auto sheet = std::make_shared<UIActivityViewController>(std::vector<URL>{file});
        EXPECT_EQ(sheet->destination.path(), docs.string()) << "the documents folder by default";
        sheet->destination = URL::fileURLWithPath(out.string());
        sheet->completionWithItemsHandler = [&](bool done) { calls.push_back(done); };
        host->present(sheet, true);
        driver->pump();
        c.close(*sheet);
        driver->pump();
        sheet->cancel();  // closing again reports nothing more
        sheet.reset();
        EXPECT_EQ(calls, c.completions);
    }
    EXPECT_EQ(read(out / "Beta.t2000.preset.json"), "old");
    EXPECT_EQ(read(out / "Beta 2.t2000.preset.json"), "old 2");
    EXPECT_EQ(read(out / "Beta 3.t2000.preset.json"), "new");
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
}  // namespace
