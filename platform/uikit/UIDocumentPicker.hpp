#pragma once
// The document picker and the share panel, as in-window file panels over the local file system.
// Decided here:
// - Both panels show one folder at a time, starting in the documents folder: its path, a Parent
//   and a Home button (Home is the documents folder), its subfolders, then the files of the
//   accepted types, each by name. A document type is a UTI ("public.text": ".txt" and ".json"
//   files) or the ending of a file name ("t2000.bank.json", as the importer tells files apart).
//   A click selects a row, a double-click opens it (a folder is entered, a file is taken), Up and
//   Down move the selection, Return does what the panel's main button does, and Escape or a click
//   outside the panel cancels. What fails inside a panel is said in the panel, which stays open.
// - The picker's main button is Open. A picked file is copied into the temporary folder and the
//   copy's URL goes to the delegate, so the original is never touched.
// - The share panel is "Save a copy": it copies its one file into the folder shown under the name
//   in its name field (the file's own name at first; the file type is added when the name lacks
//   it), and never over an existing file: a taken name gets " 2", " 3" … before the first dot (so
//   the file type at its end stays), the copy is written whole under a temporary name and linked
//   into place, which fails rather than replaces. Its completion runs once, however it closes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.hpp"
#include "platform/uikit/UIButton.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UITableView.hpp"
#include "platform/uikit/UITextField.hpp"
#include "platform/uikit/UIViewController.hpp"

inline constexpr const char* kUTTypeText = "public.text";

enum class UIDocumentPickerMode { import, open, exportToService, moveToService };

// Copies `file` into `folder` under `name` (the file's own name when empty), numbered when that
// name is taken; nothing (and nothing left behind) when it cannot be read or written, with the
// reason in `why` when given.
std::optional<URL> copyWithoutOverwriting(const URL& file, const URL& folder, const std::string& name = {},
                                          std::string* why = nullptr);

// What the two panels share: the folder shown, its rows, the buttons, keys and the message line.
class UIFilePanelController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate,
                              public UITextFieldDelegate {
public:
    const URL& directory() const { return directory_; }
    // Subfolders first, then the files of the accepted types, each by name.
    std::vector<URL> entries() const;
    // Shows a folder; false (and the reason shown) when it cannot be listed.
    bool open(const URL& folder);
    // The enclosing folder, up to the root of the file system.
    void up();
    void home();
    virtual void cancel() = 0;
    // What the main button (and Return) does.
    virtual void confirm() = 0;
    // The message line, empty when all is well.
    const std::string& message() const { return message_; }
    std::optional<URL> selectedEntry() const;

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool pressKey(UIKey key, UIKeyModifiers modifiers) override;

    long numberOfRowsInSection(UITableView&, long) override { return static_cast<long>(rows_.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& view, IndexPath path) override;
    CGFloat heightForRowAt(UITableView&, IndexPath) override { return 30; }
    void didSelectRowAt(UITableView& view, IndexPath path) override;
    bool textFieldShouldReturn(UITextField& field) override;

protected:
    UIFilePanelController(std::vector<std::string> types, std::string title, std::string action, bool named,
                          const URL& start);
    void showMessage(std::string text);
    // A double-click or Open on a file row.
    virtual void chooseFile(const URL& file) = 0;
    virtual void folderShown() {}
    std::shared_ptr<UITextField> nameField_;
    URL directory_;

private:
    bool accepts(const std::string& name) const;
    void refresh();
    void activate(const URL& entry);
    void moveSelection(int by);
    const std::vector<std::string> types_;
    const std::string title_, action_;
    const bool named_;
    std::vector<URL> rows_;
    std::string message_;
    std::shared_ptr<UIView> panel_;
    std::shared_ptr<UILabel> titleLabel_, pathLabel_, messageLabel_, nameLabel_;
    std::shared_ptr<UIButton> parentButton_, homeButton_, cancelButton_, actionButton_;
    std::shared_ptr<UITableView> table_;
};

class UIDocumentPickerViewController;

class UIDocumentPickerDelegate {
public:
    virtual ~UIDocumentPickerDelegate() = default;
    virtual void documentPicker(UIDocumentPickerViewController& controller, const URL& url) = 0;
    virtual void documentPickerWasCancelled(UIDocumentPickerViewController&) {}
};

class UIDocumentPickerViewController : public UIFilePanelController {
public:
    UIDocumentPickerViewController(std::vector<std::string> documentTypes, UIDocumentPickerMode mode);

    std::weak_ptr<UIDocumentPickerDelegate> delegate;
    const std::vector<std::string> documentTypes;
    const UIDocumentPickerMode mode;

    // Hands the delegate a copy of a listed file, then closes; false (still open, the reason
    // shown) otherwise.
    bool pick(const URL& file);
    void cancel() override;
    // Opens the selected folder or picks the selected file.
    void confirm() override;

protected:
    void chooseFile(const URL& file) override { pick(file); }
};

class UIActivityViewController : public UIFilePanelController {
public:
    // `completed` is true when a copy was saved.
    using Completion = std::function<void(bool completed)>;
    UIActivityViewController(std::vector<URL> activityItems, std::optional<std::vector<std::string>> activities = {});
    ~UIActivityViewController() override;

    const std::vector<URL> activityItems;
    Completion completionWithItemsHandler;
    // Where "Save a copy" writes: the folder shown, the documents folder at first.
    URL destination;

    // The copy made, or nothing (the panel stays open, the reason shown).
    std::optional<URL> save();
    void cancel() override;
    void confirm() override { save(); }

    void loadView() override;
    void viewDidDisappear(bool animated) override;

protected:
    // A file row gives its name to the name field.
    void chooseFile(const URL& file) override;
    void folderShown() override { destination = directory_; }

private:
    void finish(bool completed);
    bool finished_ = false;
};
