#pragma once
// A file URL as a path value. Paths are kept without a trailing separator (except the root) and
// without doubled separators; ".." is only resolved by `standardized()`.
#include <string>

class URL {
public:
    URL() = default;
    // A relative path is taken from the current directory.
    static URL fileURLWithPath(const std::string& path);

    const std::string& path() const { return path_; }
    // "" for a URL made with the default constructor, "/" for the root.
    std::string lastPathComponent() const;
    // The text after the last-but-not-leading dot of the last component: "gz" for "a.tar.gz", ""
    // for ".profile" or "a.".
    std::string pathExtension() const;
    URL deletingPathExtension() const;
    URL deletingLastPathComponent() const;
    URL appendingPathComponent(const std::string& component) const;
    URL standardized() const;

    friend bool operator==(const URL&, const URL&) = default;

private:
    explicit URL(std::string path);
    std::string path_;
};

using NSURL = URL;
