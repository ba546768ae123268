#pragma once
// The system clipboard as text. A window system installs its own store (SDL's, which is the X
// CLIPBOARD selection on X11); until then, and in headless windows, the text stays in the process.
#include <functional>
#include <string>

class UIPasteboard {
public:
    static UIPasteboard& general();

    std::string string() const;
    void setString(const std::string& text);

    struct Store {
        std::function<std::string()> read;
        std::function<void(const std::string&)> write;
    };
    // An empty store puts the in-process one back.
    void setStore(Store store);

private:
    Store store_;
    std::string local_;
};
