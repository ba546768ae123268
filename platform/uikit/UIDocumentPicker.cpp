/*
 * Shows a file panel in two forms: one picks a file to import, the other saves a copy of a file.
 * The shared base reads a folder into `rows_`, feeds them to the table, and turns clicks, keys and
 * buttons into opening a folder, choosing a file, confirming or cancelling. Both forms copy
 * through copyWithoutOverwriting(), which numbers the copy when its name is taken. The picker then
 * dismisses and hands a temporary copy to its delegate; the share panel reports through a
 * completion handler that runs at most once. A failed copy leaves the panel open with a message.
 */
#include "platform/uikit/UIDocumentPicker.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/uikit/UIFont.hpp"

namespace {
namespace fs = std::filesystem;

const UIColor kPanel(0.16, 0.16, 0.17, 1), kText(0.85, 0.85, 0.88, 1), kAccent(0.35, 0.62, 1.0, 1),
    kProblem(1.0, 0.55, 0.45, 1);
constexpr CGFloat kMargin = 16, kButtonHeight = 32;

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What follows the first dot of a name: "a b.t2000.bank.json" → "t2000.bank.json".
std::string fileType(const std::string& name) {
    // Searching from position 1 leaves a leading dot in the stem: ".a.txt" gives "txt". A name
    // without a later dot has no type and gives an empty string.
    const auto dot = name.find('.', 1);
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// "a b.t2000.preset.json" → "a b 3.t2000.preset.json".
std::string numbered(const std::string& name, int n) {
    // The first try uses the name as it is; numbering starts at 2.
    if (n < 2) return name;
    // The number goes before the first dot so that a type of several parts stays whole; without a
    // dot it goes at the end, "notes" becoming "notes 2".
    const auto dot = name.find('.', 1);
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string rest = dot == std::string::npos ? "" : name.substr(dot);
    return stem + " " + std::to_string(n) + rest;
}

// Returns the file's bytes unchanged, or nullopt with the reason in `why`, which is left alone on
// success.
std::optional<std::string> readWhole(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    errno = 0;
    std::error_code ec;
    // Linux lets a directory be opened for reading, and the error comes with the first read, so a
    // directory is turned into an error here.
    if (fs::is_directory(path, ec)) errno = EISDIR;
    if (!in || errno == EISDIR) {
        why = std::strerror(errno ? errno : ENOENT);
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) {
        why = std::strerror(errno ? errno : EIO);
        return std::nullopt;
    }
    return text;
}

std::size_t codePoints(const std::string& s) {
    // Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx), so
    // "é", two bytes long, counts as one.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The byte offset of code point `n`.
std::size_t offsetOf(const std::string& s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < s.size(); ++i)
        if ((s[i] & 0xC0) != 0x80 && seen++ == n) return i;
    // Reached when `n` is at or past the number of code points; fitted() relies on this to get an
    // empty tail.
    return s.size();
}

// The text cut to `width` with an ellipsis: from the front (a path, whose end matters) or from
// the middle (a file name, whose start and file type both matter).
std::string fitted(const std::string& text, const UIFont& font, CGFloat width, bool fromFront) {
    NSStringAttributes a;
    a.font = font;
    auto fits = [&](const std::string& t) { return NSString(t).size(a).width <= width; };
    if (fits(text)) return text;
    // Lengths are counted in code points, not bytes, so that a cut cannot fall inside a UTF-8
    // sequence and leave broken text.
    const std::size_t n = codePoints(text);
    auto cut = [&](std::size_t keep) {
        if (fromFront) return "…" + text.substr(offsetOf(text, n - keep));
        // An odd count gives the extra code point to the head: "abcdefgh" with keep 5 becomes
        // "abc…gh".
        const std::size_t head = (keep + 1) / 2, tail = keep - head;
        return text.substr(0, offsetOf(text, head)) + "…" + text.substr(offsetOf(text, n - tail));
    };
    std::size_t lo = 0, hi = n;  // cut(lo) fits (or lo is 0), cut(hi) does not
    // Halves the range until the bounds are neighbours, on the footing that keeping more text
    // makes it wider. This measures far fewer strings than trying one length after another.
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (fits(cut(mid)) ? lo : hi) = mid;
    }
    // When not even one code point fits, this is the ellipsis alone, which may still be wider than
    // `width`.
    return cut(lo);
}

// Covers the window: a click on it, outside the panel, cancels; it takes the keys while no field does.
class PanelBackdrop : public UIView {
public:
    using UIView::UIView;
    // Both are set by loadView(); an empty one is skipped.
    std::function<void()> outside, layout;
    bool canBecomeFirstResponder() const override { return true; }
    // The press itself cancels, without waiting for the release; the later phases of the touch do
    // nothing.
    void touchesBegan(const UITouchSet&, UIEvent*) override {
        if (outside) outside();
    }
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
    void layoutSubviews() override {
        UIView::layoutSubviews();
        if (layout) layout();
    }
};

// The panel itself: touches on its labels and background stop here.
class PanelBox : public UIView {
public:
    using UIView::UIView;
    void touchesBegan(const UITouchSet&, UIEvent*) override {}
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
};

// Knows whether the touch that selected a row was the second of a double-click.
class FileTable : public UITableView {
public:
    using UITableView::UITableView;
    // Starts at 1, so a selection made with the arrow keys before a click counts as a single one.
    int taps = 1;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override {
        // Stored before the base class sees the touch, so the count is already right if handling
        // it leads to didSelectRowAt().
        if (!touches.empty()) taps = (*touches.begin())->tapCount();
        UITableView::touchesBegan(touches, event);
    }
};

std::shared_ptr<UILabel> label(UIView& parent, UIFont font, UIColor color) {
    auto l = std::make_shared<UILabel>();
    l->setFont(font);
    l->setTextColor(color);
    parent.addSubview(l);
    return l;
}
}  // namespace

// Copies `file` into `folder` under `name`, or under its own name when that is empty, and returns
// where the copy landed. The bytes first go to a staging file, which is then linked to the first
// free name, so a half-written copy does not appear under the final name. On failure the result is
// nullopt, with the reason in `why` unless that is null.
std::optional<URL> copyWithoutOverwriting(const URL& file, const URL& folder, const std::string& name,
                                          std::string* why) {
    std::string reason;
    auto failed = [&](std::string r) {
        if (why) *why = std::move(r);
        return std::nullopt;
    };
    const auto contents = readWhole(file.path(), reason);
    if (!contents) return failed(reason);
    const std::string target = name.empty() ? file.lastPathComponent() : name;
    std::error_code ec;
    // The error is not examined here: if the folder could not be made, writing the staging file
    // fails and reports it.
    fs::create_directories(folder.path(), ec);
    // Staging lives in the target folder because a hard link cannot cross file systems; the
    // leading dot keeps it out of the list that entries() builds.
    const fs::path staging = fs::path(folder.path()) / (".partial-" + target);
    try {
        FileManager::defaultManager().writeFileAtomically(staging.string(), *contents);
    } catch (...) {
        // The exception's own text is not used: a folder that cannot be written gives the errno of
        // access(), and other failures count as a plain I/O error.
        return failed(std::strerror(::access(folder.path().c_str(), W_OK) == 0 ? EIO : errno));
    }
    std::optional<URL> made;
    int error = 0;
    // For "a.json" this tries "a.json", "a 2.json", "a 3.json" and so on up to 9999. A taken name
    // moves on to the next number; another error ends the loop, as a new number would not help.
    for (int n = 1; n < 10000 && !made; ++n) {
        const URL candidate = folder.appendingPathComponent(numbered(target, n));
        // link() never replaces an existing entry.
        if (::link(staging.c_str(), candidate.path().c_str()) == 0)
            made = candidate;
        else if ((error = errno) != EEXIST)
            break;
    }
    // The copy is a second link to the same data, so it survives this removal; after a failure the
    // removal clears up the staging file.
    fs::remove(staging, ec);
    if (!made) return failed(std::strerror(error ? error : EEXIST));
    return made;
}

// ---- the panel

UIFilePanelController::UIFilePanelController(std::vector<std::string> types, std::string title, std::string action,
                                             bool named, const URL& start)
    : directory_(start), types_(std::move(types)), title_(std::move(title)), action_(std::move(action)),
      named_(named) {
    setModalPresentationStyle(UIModalPresentationStyle::custom);
}

// Types are matched as name endings, apart from kUTTypeText, which stands for .txt and .json. The
// name must be longer than the type, so a file called just "bank.json" does not match the type
// "bank.json". With no types no file is accepted and the panel lists folders alone.
bool UIFilePanelController::accepts(const std::string& name) const {
    for (const auto& type : types_) {
        if (type == kUTTypeText) {
            if (endsWith(name, ".txt") || endsWith(name, ".json")) return true;
        } else if (name.size() > type.size() && endsWith(name, type)) {
            return true;
        }
    }
    return false;
}

// Reads the shown folder afresh: folders first, then accepted files, both in the order the
// directory listing gives. An unreadable folder gives an empty list rather than an exception.
std::vector<URL> UIFilePanelController::entries() const {
    std::vector<URL> folders, files;
    std::vector<std::string> names;
    try {
        names = FileManager::defaultManager().contentsOfDirectory(directory_.path());
    } catch (...) {
        return {};
    }
    for (const auto& name : names) {
        // Names with a leading dot stay hidden, among them the staging files of copies in
        // progress.
        if (name.empty() || name[0] == '.') continue;
        bool folder = false;
        const URL url = directory_.appendingPathComponent(name);
        // An entry can vanish between the listing and this check, and is then left out.
        if (!FileManager::defaultManager().fileExists(url.path(), &folder)) continue;
        if (folder)
            folders.push_back(url);
        else if (accepts(name))
            files.push_back(url);
    }
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

bool UIFilePanelController::open(const URL& folder) {
    std::error_code ec;
    // Opening the folder is tried before the panel's state changes, so on failure the old folder
    // and its rows stay in place under the message.
    fs::directory_iterator probe(folder.path(), ec);
    if (ec) {
        showMessage("The folder \"" + folder.lastPathComponent() + "\" cannot be opened: " + ec.message() + ".");
        return false;
    }
    directory_ = folder;
    folderShown();
    // The rows are another folder's now.
    if (table_) table_->selectRow(std::nullopt, false, UITableViewScrollPosition::none);
    showMessage("");
    refresh();
    return true;
}

void UIFilePanelController::up() {
    const URL parent = directory_.deletingLastPathComponent();
    // At the root the parent is the same path again, so nothing happens there.
    if (parent.path() != directory_.path() && !parent.path().empty()) open(parent);
}

void UIFilePanelController::home() { open(URL::fileURLWithPath(documentsDirectory())); }

std::optional<URL> UIFilePanelController::selectedEntry() const {
    const auto row = table_ ? table_->indexPathForSelectedRow() : std::nullopt;
    // The row number comes from the table, so it is checked against `rows_` before use; no table,
    // no selection and a row out of range all give nullopt.
    if (!row || row->row() < 0 || row->row() >= static_cast<long>(rows_.size())) return std::nullopt;
    return rows_[static_cast<std::size_t>(row->row())];
}

void UIFilePanelController::showMessage(std::string text) {
    message_ = std::move(text);
    // Before the view is loaded the text is just stored; loadView() puts it in the label later.
    if (!messageLabel_) return;
    messageLabel_->setText(message_);
    // The message takes its height from the table, so the panel is laid out again when the text
    // changes.
    viewDidLayoutSubviews();
}

// Acts on what is on disk now, not on what the list showed: a vanished entry refreshes the list, a
// folder is opened, and a file goes to chooseFile().
void UIFilePanelController::activate(const URL& entry) {
    bool folder = false;
    if (!FileManager::defaultManager().fileExists(entry.path(), &folder)) {
        showMessage("\"" + entry.lastPathComponent() + "\" is no longer there.");
        refresh();
    } else if (folder) {
        open(entry);
    } else {
        chooseFile(entry);
    }
}

void UIFilePanelController::moveSelection(int by) {
    if (!table_ || rows_.empty()) return;
    const auto row = table_->indexPathForSelectedRow();
    // With nothing selected, down starts at the first row and up at the last. The clamp below
    // stops at the ends instead of wrapping.
    long next = row ? row->row() + by : (by > 0 ? 0 : static_cast<long>(rows_.size()) - 1);
    next = std::clamp<long>(next, 0, static_cast<long>(rows_.size()) - 1);
    table_->selectRow(IndexPath{0, next}, false, UITableViewScrollPosition::none);
    table_->scrollToRow(IndexPath{0, next}, UITableViewScrollPosition::none, false);
    // Called directly so that moving with the keys fills the name field just as a click does.
    didSelectRowAt(*table_, IndexPath{0, next});
}

bool UIFilePanelController::pressKey(UIKey key, UIKeyModifiers modifiers) {
    switch (key) {
    case UIKey::enter: confirm(); return true;
    case UIKey::escape: cancel(); return true;
    case UIKey::up: moveSelection(-1); return true;
    case UIKey::down: moveSelection(1); return true;
    default: return UIViewController::pressKey(key, modifiers);
    }
}

bool UIFilePanelController::textFieldShouldReturn(UITextField&) {
    confirm();
    return false;
}

void UIFilePanelController::loadView() {
    auto root = std::make_shared<PanelBackdrop>(CGRect{0, 0, 600, 480});
    root->setBackgroundColor(UIColor::white(0, 0.4));
    // The controller owns the views, and the views own these callbacks; a strong reference in them
    // would form a cycle and keep the panel alive for good.
    std::weak_ptr<UIFilePanelController> weak = std::static_pointer_cast<UIFilePanelController>(shared_from_this());
    root->outside = [weak] {
        if (auto self = weak.lock()) self->cancel();
    };
    root->layout = [weak] {
        if (auto self = weak.lock()) self->viewDidLayoutSubviews();
    };
    panel_ = std::make_shared<PanelBox>();
    panel_->setBackgroundColor(kPanel);
    panel_->layer()->setCornerRadius(10);
    panel_->setClipsToBounds(true);
    root->addSubview(panel_);
    titleLabel_ = label(*panel_, UIFont::boldSystemFont(17), kText);
    titleLabel_->setText(title_);
    pathLabel_ = label(*panel_, UIFont::systemFont(13), UIColor(0.65, 0.65, 0.7, 1));
    messageLabel_ = label(*panel_, UIFont::systemFont(13), kProblem);
    messageLabel_->setNumberOfLines(0);
    auto button = [&](const char* title, std::function<void(UIFilePanelController&)> action) {
        auto b = std::make_shared<UIButton>(CGRect{}, UIButtonType::system);
        b->setTitle(title);
        b->setTitleColor(kAccent);
        b->titleLabel()->setFont(UIFont::systemFont(15));
        b->layer()->setBorderWidth(1);
        b->layer()->setBorderColor(CGColor(0.35, 0.35, 0.4, 1));
        b->layer()->setCornerRadius(6);
        b->addTarget([weak, action](UIControl&, UIEvent*) {
            if (auto self = weak.lock()) action(*self);
        }, UIControlEvents::touchUpInside);
        panel_->addSubview(b);
        return b;
    };
    parentButton_ = button("Parent", [](UIFilePanelController& c) { c.up(); });
    homeButton_ = button("Home", [](UIFilePanelController& c) { c.home(); });
    cancelButton_ = button("Cancel", [](UIFilePanelController& c) { c.cancel(); });
    actionButton_ = button(action_.c_str(), [](UIFilePanelController& c) { c.confirm(); });
    actionButton_->titleLabel()->setFont(UIFont::boldSystemFont(15));
    auto table = std::make_shared<FileTable>();
    table->setBackgroundColor(UIColor(0.12, 0.12, 0.13, 1));
    table->separatorColor = UIColor(0.22, 0.22, 0.24, 1);
    // The identifier must match the one cellForRowAt() dequeues. What is set here is common to the
    // rows; text and accessory are set per row.
    table->registerCell("FileRow", [] {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::defaultStyle, "FileRow");
        cell->setBackgroundColor(UIColor::clear());
        cell->textLabel()->setTextColor(kText);
        cell->textLabel()->setFont(UIFont::systemFont(15));
        auto selected = std::make_shared<UIView>();
        selected->setBackgroundColor(UIColor(0.2, 0.36, 0.62, 1));
        cell->setSelectedBackgroundView(selected);
        return cell;
    });
    table->dataSource = std::static_pointer_cast<UITableViewDataSource>(weak.lock());
    table->delegate = std::static_pointer_cast<UITableViewDelegate>(weak.lock());
    table_ = table;
    panel_->addSubview(table_);
    if (named_) {
        nameLabel_ = label(*panel_, UIFont::systemFont(15), kText);
        nameLabel_->setText("Name:");
        nameField_ = std::make_shared<UITextField>();
        nameField_->font = UIFont::systemFont(15);
        // Dark text on light, so that the selection's highlight leaves it readable.
        nameField_->textColor = UIColor(0.1, 0.1, 0.12, 1);
        nameField_->setBackgroundColor(UIColor(0.95, 0.95, 0.96, 1));
        nameField_->layer()->setBorderWidth(1);
        nameField_->layer()->setBorderColor(CGColor(0.35, 0.35, 0.4, 1));
        nameField_->delegate = std::static_pointer_cast<UITextFieldDelegate>(weak.lock());
        panel_->addSubview(nameField_);
    }
    // Must come before refresh(), whose layout step returns early until the view is loaded.
    setView(root);
    messageLabel_->setText(message_);
    refresh();
}

// Places the fixed parts from the top and the buttons, message and name field upwards from the
// bottom; the table gets what is left. In a 600 × 480 view the panel is 560 × 440. With a name
// field and no message, `bottom` goes from 392 to 352, and the table is 352 - 8 - 76 = 268 points
// high.
void UIFilePanelController::viewDidLayoutSubviews() {
    // showMessage() and refresh() can lead here before loadView() has finished, when the parts to
    // place may not exist yet.
    if (!panel_ || !isViewLoaded()) return;
    const CGRect b = view()->bounds();
    const CGFloat w = std::min<CGFloat>(560, b.width() - 24), h = std::min<CGFloat>(440, b.height() - 24);
    panel_->setFrame({b.midX() - w / 2, b.midY() - h / 2, w, h});
    const CGFloat inner = w - 2 * kMargin;
    titleLabel_->setFrame({kMargin, 10, inner, 24});
    parentButton_->setFrame({kMargin, 40, 76, 28});
    homeButton_->setFrame({kMargin + 84, 40, 76, 28});
    const CGFloat pathX = kMargin + 168;
    pathLabel_->setFrame({pathX, 40, w - kMargin - pathX, 28});
    // Cut from the front, because the end of the path tells which folder is shown.
    pathLabel_->setText(fitted(directory_.path(), pathLabel_->font(), w - kMargin - pathX - 2, true));
    CGFloat bottom = h - kMargin - kButtonHeight;
    actionButton_->setFrame({w - kMargin - 96, bottom, 96, kButtonHeight});
    cancelButton_->setFrame({w - kMargin - 200, bottom, 96, kButtonHeight});
    if (!message_.empty()) {
        const CGFloat mh = std::ceil(messageLabel_->sizeThatFits({inner, 0}).height);
        bottom -= mh + 8;
        messageLabel_->setFrame({kMargin, bottom, inner, mh});
    }
    messageLabel_->setHidden(message_.empty());
    if (nameField_) {
        bottom -= 32 + 8;
        nameLabel_->setFrame({kMargin, bottom, 56, 32});
        nameField_->setFrame({kMargin + 60, bottom, inner - 60, 32});
    }
    // In a very low window the table keeps 30 points, even if it then overlaps the parts below.
    table_->setFrame({kMargin, 76, inner, std::max<CGFloat>(30, bottom - 8 - 76)});
    // File names are cut to the table's width when the cells are filled, so a new size needs them
    // filled again.
    table_->reloadData();
}

void UIFilePanelController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (nameField_) {
        nameField_->becomeFirstResponder();
        // With the whole name selected, typing replaces it at once.
        nameField_->selectAll();
    } else {
        // Without a name field the backdrop takes the focus, so that return, escape and the arrows
        // work.
        view()->becomeFirstResponder();
    }
}

void UIFilePanelController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (nameField_ && nameField_->isFirstResponder()) nameField_->resignFirstResponder();
    if (isViewLoaded() && view()->isFirstResponder()) view()->resignFirstResponder();
}

void UIFilePanelController::refresh() {
    // `rows_` is replaced before the table reloads, since the table's callbacks read it.
    rows_ = entries();
    if (!table_) return;
    table_->reloadData();
    viewDidLayoutSubviews();
}

std::shared_ptr<UITableViewCell> UIFilePanelController::cellForRowAt(UITableView& view, IndexPath path) {
    // The cell may have shown another entry before, so both the accessory and the text are set
    // whichever kind the entry is.
    auto cell = view.dequeueReusableCell("FileRow", path);
    const URL& entry = rows_.at(static_cast<std::size_t>(path.row()));
    bool folder = false;
    FileManager::defaultManager().fileExists(entry.path(), &folder);
    cell->setAccessoryType(folder ? UITableViewCellAccessoryType::disclosureIndicator
                                  : UITableViewCellAccessoryType::none);
    // A folder's arrow takes room from the name, so folders get a narrower text than files.
    const CGFloat width = view.bounds().width() - 30 - (folder ? UITableViewCell::kAccessoryWidth : 0) - 2;
    cell->textLabel()->setText(fitted(entry.lastPathComponent(), cell->textLabel()->font(), width, false));
    return cell;
}

void UIFilePanelController::didSelectRowAt(UITableView& view, IndexPath path) {
    if (path.row() < 0 || path.row() >= static_cast<long>(rows_.size())) return;
    // A copy, not a reference: activating a folder replaces `rows_` while the entry is still in
    // use.
    const URL entry = rows_[static_cast<std::size_t>(path.row())];
    auto* files = dynamic_cast<FileTable*>(&view);
    if (files && files->taps >= 2) {
        // The count is used up here; left at 2, the next arrow key would open its row instead of
        // just selecting it.
        files->taps = 1;
        activate(entry);
        return;
    }
    bool folder = false;
    // A single click on a file fills the name field. In the import panel, which has no such field,
    // it just selects the row.
    if (FileManager::defaultManager().fileExists(entry.path(), &folder) && !folder && nameField_) chooseFile(entry);
}

// ---- the document picker

UIDocumentPickerViewController::UIDocumentPickerViewController(std::vector<std::string> types, UIDocumentPickerMode m)
    : UIFilePanelController(types, "Import", "Open", false, URL::fileURLWithPath(documentsDirectory())),
      documentTypes(std::move(types)), mode(m) {
    // The base starts in the documents folder, so it is created if absent; an error here is not
    // reported.
    std::error_code ec;
    fs::create_directories(directory_.path(), ec);
}

bool UIDocumentPickerViewController::pick(const URL& file) {
    // The list is read again, so the file must still be in the shown folder and of an accepted
    // type; otherwise the result is false without a message.
    const auto listed = entries();
    bool isFolder = false;
    if (std::find(listed.begin(), listed.end(), file) == listed.end() ||
        !FileManager::defaultManager().fileExists(file.path(), &isFolder) || isFolder)
        return false;
    std::string why;
    // The delegate gets a copy in the temporary folder, so what it does to that file leaves the
    // user's own file as it was.
    const auto copy = copyWithoutOverwriting(file, FileManager::defaultManager().temporaryDirectory(), {}, &why);
    if (!copy) {
        showMessage("\"" + file.lastPathComponent() + "\" could not be read: " + why + ".");
        return false;
    }
    const auto d = delegate.lock();
    // Dismissing may release the last other reference to this controller, which is still passed to
    // the delegate afterwards.
    auto keep = shared_from_this();
    dismiss(true);
    if (d) d->documentPicker(*this, *copy);
    return true;
}

void UIDocumentPickerViewController::cancel() {
    const auto d = delegate.lock();
    auto keep = shared_from_this();
    dismiss(true);
    if (d) d->documentPickerWasCancelled(*this);
}

void UIDocumentPickerViewController::confirm() {
    // A selected folder is opened rather than imported, so return works as a way to walk down the
    // folders.
    if (const auto entry = selectedEntry()) {
        bool folder = false;
        if (FileManager::defaultManager().fileExists(entry->path(), &folder) && folder)
            open(*entry);
        else
            pick(*entry);
        return;
    }
    showMessage("Choose a file to import.");
}

// ---- the share panel

UIActivityViewController::UIActivityViewController(std::vector<URL> items, std::optional<std::vector<std::string>>)
    : UIFilePanelController(items.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{fileType(items.front().lastPathComponent())},
                            "Save a copy", "Save", true, URL::fileURLWithPath(documentsDirectory())),
      activityItems(std::move(items)), destination(directory_) {
    std::error_code ec;
    fs::create_directories(destination.path(), ec);
}

// The last chance to report: if the panel goes away without a save or a cancel, the handler still
// hears false.
UIActivityViewController::~UIActivityViewController() { finish(false); }

void UIActivityViewController::loadView() {
    // Set before the base builds the view, because the base lists `directory_` as it loads.
    directory_ = destination;
    UIFilePanelController::loadView();
    if (!activityItems.empty()) nameField_->setText(activityItems.front().lastPathComponent());
}

void UIActivityViewController::chooseFile(const URL& file) {
    // Taking an existing file's name does not replace that file: saving as "a.json" beside it
    // makes "a 2.json".
    if (nameField_) nameField_->setText(file.lastPathComponent());
}

// Checks the typed name, copies the first item into `destination` and closes the panel. A name or
// copy that fails gives nullopt and a message, and the panel stays open for another try.
std::optional<URL> UIActivityViewController::save() {
    if (activityItems.empty()) return std::nullopt;
    const URL& file = activityItems.front();
    // Before the view is loaded there is no field, and the file's own name is used.
    std::string name = nameField_ ? nameField_->text().value_or("") : file.lastPathComponent();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty() || name == "." || name == "..") {
        showMessage("Type a name for the copy.");
        return std::nullopt;
    }
    // A slash would make the name a path and put the copy outside the chosen folder.
    if (name.find('/') != std::string::npos) {
        showMessage("A name cannot hold \"/\".");
        return std::nullopt;
    }
    const std::string type = fileType(file.lastPathComponent());
    // Keeps the original type: for "a.t2000.bank.json" a typed "b" becomes "b.t2000.bank.json",
    // while a name that already ends with the type is left as typed.
    if (!type.empty() && !endsWith(name, type)) name += "." + type;
    std::string why;
    const auto copy = copyWithoutOverwriting(file, destination, name, &why);
    if (!copy) {
        showMessage("The copy could not be saved in \"" + destination.lastPathComponent() + "\": " + why + ".");
        return std::nullopt;
    }
    auto keep = shared_from_this();
    // Success is reported before dismissing; otherwise viewDidDisappear() could report false
    // first, and the true result would be dropped.
    finish(true);
    dismiss(true);
    return copy;
}

void UIActivityViewController::cancel() {
    auto keep = shared_from_this();
    finish(false);
    dismiss(true);
}

void UIActivityViewController::viewDidDisappear(bool animated) {
    UIFilePanelController::viewDidDisappear(animated);
    // Covers a panel closed by other means than its buttons; after a save or a cancel this does
    // nothing.
    finish(false);
}

void UIActivityViewController::finish(bool completed) {
    if (finished_) return;
    // Set before the handler runs, so a handler that closes or releases the panel cannot cause a
    // second report.
    finished_ = true;
    // The handler is moved into a local, so it stays valid while it runs and what it captured is
    // released afterwards.
    if (auto done = std::move(completionWithItemsHandler)) done(completed);
}
