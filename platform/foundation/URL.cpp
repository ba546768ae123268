/*
 * Treats file paths purely as text; the system is asked just for the current directory, when a
 * relative path is made absolute. A path given to a URL passes through the constructor, which
 * tidies it, so the methods can join pieces with a plain "/" and rely on there being no doubled or
 * trailing separator.
 */
#include "platform/foundation/URL.hpp"

#include <filesystem>
#include <vector>

namespace {
// "/a//b/" becomes "/a/b"; the size check keeps the root "/" from becoming empty.
std::string tidy(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// Where the last component starts.
std::size_t lastStart(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot in the last component, or npos.
std::size_t extensionDot(const std::string& path) {
    std::size_t start = lastStart(path);
    auto dot = path.rfind('.');
    // A dot before `start` belongs to a folder: in "/a.d/file" the dot is at 2 and the component
    // starts at 5. A dot at `start` is a leading one, and one at the end has no extension after
    // it.
    if (dot == std::string::npos || dot <= start || dot + 1 >= path.size()) return std::string::npos;
    return dot;
}
}  // namespace

URL::URL(std::string path) : path_(tidy(path)) {}

URL URL::fileURLWithPath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return URL(path);
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    // Falls back to the root if the current directory cannot be found.
    return URL((ec ? std::string("/") : cwd.string()) + "/" + path);
}

std::string URL::lastPathComponent() const {
    if (path_ == "/") return path_;
    return path_.substr(lastStart(path_));
}

std::string URL::pathExtension() const {
    auto dot = extensionDot(path_);
    return dot == std::string::npos ? "" : path_.substr(dot + 1);
}

URL URL::deletingPathExtension() const {
    auto dot = extensionDot(path_);
    return dot == std::string::npos ? *this : URL(path_.substr(0, dot));
}

URL URL::deletingLastPathComponent() const {
    if (path_.empty() || path_ == "/") return *this;
    auto slash = path_.rfind('/');
    if (slash == std::string::npos) return URL(".");
    // For "/top" the slash is at 0 and the cut would leave nothing, so the root is given instead.
    return URL(slash == 0 ? "/" : path_.substr(0, slash));
}

URL URL::appendingPathComponent(const std::string& component) const {
    if (component.empty()) return *this;
    // At the root this makes "//z", which the constructor tidies to "/z".
    return URL(path_ + "/" + component);
}

URL URL::standardized() const {
    bool absolute = !path_.empty() && path_.front() == '/';
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= path_.size()) {
        auto next = path_.find('/', pos);
        if (next == std::string::npos) next = path_.size();
        std::string part = path_.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Works on the text alone, so links are not followed. ".." removes the part before it;
            // with none left it is dropped in an absolute path and kept in a relative one, where
            // "../x" has a meaning.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    // A relative path whose parts all cancel out, such as "a/..", becomes ".".
    return URL(out.empty() ? "." : out);
}
