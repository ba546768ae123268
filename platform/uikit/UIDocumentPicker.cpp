#include "platform/uikit/UIDocumentPicker.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/uikit/UIFont.hpp"

namespace {
namespace fs = std::filesystem;

bool isText(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string ext = name.substr(dot + 1);
    return ext == "txt" || ext == "json";
}

// "a b.t2000.preset.json" → "a b 3.t2000.preset.json".
std::string numbered(const std::string& name, int n) {
    if (n < 2) return name;
    const auto dot = name.find('.', 1);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string rest = dot == std::string::npos ? "" : name.substr(dot);
    return stem + " " + std::to_string(n) + rest;
}

std::shared_ptr<UILabel> panelLabel(CGFloat size) {
    auto l = std::make_shared<UILabel>();
    l->setFont(UIFont::systemFont(size));
    l->setTextColor(UIColor(0.85, 0.85, 0.88, 1));
    return l;
}

std::shared_ptr<UIView> panelView() {
    auto v = std::make_shared<UIView>(CGRect{0, 0, 480, 360});
    v->setBackgroundColor(UIColor(0.16, 0.16, 0.17, 1));
    return v;
}
}  // namespace

std::optional<URL> copyWithoutOverwriting(const URL& file, const URL& folder) {
    std::string contents;
    try {
        contents = FileManager::defaultManager().contentsOfFile(file.path());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::error_code ec;
    fs::create_directories(folder.path(), ec);
    const fs::path staging = fs::path(folder.path()) / (".partial-" + file.lastPathComponent());
    try {
        FileManager::defaultManager().writeFileAtomically(staging.string(), contents);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::optional<URL> made;
    for (int n = 1; n < 10000 && !made; ++n) {
        const URL target = folder.appendingPathComponent(numbered(file.lastPathComponent(), n));
        // link() never replaces an existing entry.
        if (::link(staging.c_str(), target.path().c_str()) == 0)
            made = target;
        else if (errno != EEXIST)
            break;
    }
    fs::remove(staging, ec);
    return made;
}

UIDocumentPickerViewController::UIDocumentPickerViewController(std::vector<std::string> types, UIDocumentPickerMode m)
    : documentTypes(std::move(types)), mode(m), top_(URL::fileURLWithPath(documentsDirectory())), directory_(top_) {
    std::error_code ec;
    fs::create_directories(top_.path(), ec);
}

std::vector<URL> UIDocumentPickerViewController::entries() const {
    std::vector<URL> folders, files;
    std::vector<std::string> names;
    try {
        names = FileManager::defaultManager().contentsOfDirectory(directory_.path());
    } catch (const std::exception&) {
        return {};
    }
    for (const auto& name : names) {
        if (name.empty() || name[0] == '.') continue;
        bool folder = false;
        const URL url = directory_.appendingPathComponent(name);
        if (!FileManager::defaultManager().fileExists(url.path(), &folder)) continue;
        if (folder)
            folders.push_back(url);
        else if (isText(name))
            files.push_back(url);
    }
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

void UIDocumentPickerViewController::open(const URL& folder) {
    const auto listed = entries();
    bool isFolder = false;
    if (std::find(listed.begin(), listed.end(), folder) == listed.end() ||
        !FileManager::defaultManager().fileExists(folder.path(), &isFolder) || !isFolder)
        return;
    directory_ = folder;
    refresh();
}

void UIDocumentPickerViewController::up() {
    if (directory_ == top_) return;
    directory_ = directory_.deletingLastPathComponent();
    refresh();
}

bool UIDocumentPickerViewController::pick(const URL& file) {
    const auto listed = entries();
    bool isFolder = false;
    if (std::find(listed.begin(), listed.end(), file) == listed.end() ||
        !FileManager::defaultManager().fileExists(file.path(), &isFolder) || isFolder)
        return false;
    const auto copy = copyWithoutOverwriting(file, FileManager::defaultManager().temporaryDirectory());
    if (!copy) return false;
    const auto d = delegate.lock();
    dismiss(true);
    if (d) d->documentPicker(*this, *copy);
    return true;
}

void UIDocumentPickerViewController::cancel() {
    const auto d = delegate.lock();
    dismiss(true);
    if (d) d->documentPickerWasCancelled(*this);
}

void UIDocumentPickerViewController::loadView() {
    auto v = panelView();
    title_ = panelLabel(17);
    title_->setFrame(CGRect{16, 12, 448, 24});
    list_ = panelLabel(14);
    list_->setNumberOfLines(0);
    list_->setFrame(CGRect{16, 44, 448, 300});
    v->addSubview(title_);
    v->addSubview(list_);
    setView(v);
    refresh();
}

void UIDocumentPickerViewController::refresh() {
    if (!title_) return;
    title_->setText(directory_.lastPathComponent());
    std::string text;
    for (const auto& e : entries()) text += e.lastPathComponent() + "\n";
    list_->setText(text);
}

UIActivityViewController::UIActivityViewController(std::vector<URL> items, std::optional<std::vector<std::string>>)
    : activityItems(std::move(items)), destination(URL::fileURLWithPath(documentsDirectory())) {}

UIActivityViewController::~UIActivityViewController() { finish(false); }

std::optional<URL> UIActivityViewController::save() {
    if (activityItems.empty()) return std::nullopt;
    const auto copy = copyWithoutOverwriting(activityItems.front(), destination);
    if (!copy) return std::nullopt;
    finish(true);
    dismiss(true);
    return copy;
}

void UIActivityViewController::cancel() {
    finish(false);
    dismiss(true);
}

void UIActivityViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    finish(false);
}

void UIActivityViewController::finish(bool completed) {
    if (finished_) return;
    finished_ = true;
    if (auto done = std::move(completionWithItemsHandler)) done(completed);
}

void UIActivityViewController::loadView() {
    auto v = panelView();
    title_ = panelLabel(17);
    title_->setText("Save a copy");
    title_->setFrame(CGRect{16, 12, 448, 24});
    v->addSubview(title_);
    setView(v);
}
