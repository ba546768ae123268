#pragma once
// The document picker and the share panel, as in-window panels over the local file system.
// Decided here:
// - The picker browses folders from the documents folder and lists subfolders and text files
//   (".txt" and ".json": the one document type asked for is plain text). A picked file is copied
//   into the temporary folder and the copy's URL goes to the delegate, so the original is never
//   touched.
// - The share panel is "Save a copy": it copies its one file into a destination folder (the
//   documents folder unless another is chosen) under a name no file there has yet (" 2", " 3" …
//   before the first dot of the name, so the file type at its end stays) and never over an
//   existing file: the copy is written whole under a temporary name and linked into place, which
//   fails rather than replaces. Its completion runs once, however the panel closes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIViewController.hpp"

inline constexpr const char* kUTTypeText = "public.text";

enum class UIDocumentPickerMode { import, open, exportToService, moveToService };

class UIDocumentPickerViewController;

class UIDocumentPickerDelegate {
public:
    virtual ~UIDocumentPickerDelegate() = default;
    virtual void documentPicker(UIDocumentPickerViewController& controller, const URL& url) = 0;
    virtual void documentPickerWasCancelled(UIDocumentPickerViewController&) {}
};

// Copies `file` into `folder` under a name no entry there has; nothing (and nothing left behind)
// when it cannot be read or written.
std::optional<URL> copyWithoutOverwriting(const URL& file, const URL& folder);

class UIDocumentPickerViewController : public UIViewController {
public:
    UIDocumentPickerViewController(std::vector<std::string> documentTypes, UIDocumentPickerMode mode);

    std::weak_ptr<UIDocumentPickerDelegate> delegate;
    const std::vector<std::string> documentTypes;
    const UIDocumentPickerMode mode;

    const URL& directory() const { return directory_; }
    // Subfolders first, then the text files, each by name.
    std::vector<URL> entries() const;
    void open(const URL& folder);
    // Back to the enclosing folder, never above the documents folder.
    void up();
    // Hands the delegate a copy of a listed file, then closes; false (still open) otherwise.
    bool pick(const URL& file);
    void cancel();

    void loadView() override;

private:
    void refresh();
    URL top_, directory_;
    std::shared_ptr<UILabel> title_, list_;
};

class UIActivityViewController : public UIViewController {
public:
    // `completed` is true when a copy was saved.
    using Completion = std::function<void(bool completed)>;
    UIActivityViewController(std::vector<URL> activityItems, std::optional<std::vector<std::string>> activities = {});
    ~UIActivityViewController() override;

    const std::vector<URL> activityItems;
    Completion completionWithItemsHandler;
    // Where "Save a copy" writes: the documents folder unless chosen.
    URL destination;

    // The copy made, or nothing (the panel stays open to choose another folder).
    std::optional<URL> save();
    void cancel();

    void loadView() override;
    void viewDidDisappear(bool animated) override;

private:
    void finish(bool completed);
    bool finished_ = false;
    std::shared_ptr<UILabel> title_;
};
