/*
 * Converts between XML property lists and JSON values. Reading is one forward pass: Reader moves
 * pos_ through the text, and element() calls itself for the values inside dicts and arrays.
 * Writing walks the JSON value recursively and appends indented XML to one string. Both directions
 * report failure by throwing an NSError with a reason, so a caller gets a whole result or none.
 */
#include "platform/foundation/PropertyListSerialization.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"
#include <cstring>

namespace {
// Limits the recursion of Reader::element, so deeply nested input ends in an error instead of
// exhausting the stack. The root is depth 0 and depth 512 is still read.
constexpr int kDeepest = 512;

// Being noreturn lets value-returning methods such as element() end in a call to it.
[[noreturn]] void corrupt(const std::string& reason) {
    throw NSError(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                  {{NSLocalizedFailureReasonErrorKey, "Property list: " + reason}});
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Collects six bits per character and emits three bytes for every four characters. Blanks are
// skipped anywhere, since data is usually wrapped and indented. Padding may be left out, but
// nothing except blanks and more padding may follow it.
std::vector<std::uint8_t> decodeBase64(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0, padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // strchr would also find the terminating zero of the table, so a zero byte in the text is
        // ruled out first.
        const char* at = c ? std::strchr(kBase64, c) : nullptr;
        if (!at || padding) corrupt("bad base 64 in data");
        bits = bits << 6 | static_cast<std::uint32_t>(at - kBase64);
        if (++count == 4) {
            out.push_back(bits >> 16 & 0xFF);
            out.push_back(bits >> 8 & 0xFF);
            out.push_back(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // One leftover character carries six bits, too few for a byte.
    if (count == 1 || padding > 2) corrupt("bad base 64 in data");
    // Two characters hold 12 bits, of which the low 4 are filler: "QQ==" gives 16 << 6 | 16 =
    // 1040, and 1040 >> 4 = 65.
    if (count == 2) out.push_back(bits >> 4 & 0xFF);
    // Three characters hold 18 bits, of which the low 2 are filler, hence the shifts by 10 and 2.
    if (count == 3) {
        out.push_back(bits >> 10 & 0xFF);
        out.push_back(bits >> 2 & 0xFF);
    }
    return out;
}

std::string encodeBase64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with absent ones as zero. The single byte 65 gives
        // the indices 16 and 16 and then two padding signs: "QQ==".
        const std::uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kBase64[n >> 18 & 63];
        out += kBase64[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kBase64[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

// Recursive-descent parser over text it does not own: the viewed characters must outlive it. pos_
// never passes the end of s_, because starts() calls substr, which throws beyond it. An instance
// reads one document, as pos_ is not reset.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    nlohmann::json document() {
        skipMisc();
        if (!starts("<plist")) corrupt("no plist element");
        auto tag = openTag();
        // The check above also lets longer names such as "<plistx" through; the full name is
        // compared here.
        if (tag.name != "plist") corrupt("no plist element");
        // A property list holds one value; there is no null to stand for none.
        if (tag.empty) corrupt("the plist element holds no value");
        skipSpace();
        nlohmann::json value = element(0);
        skipSpace();
        closeTag("plist");
        skipMisc();
        if (pos_ != s_.size()) corrupt("text after the plist element");
        return value;
    }

private:
    // The parts of an opening tag that callers need. empty means the tag closed itself, as in
    // <dict/>, so no closing tag may be looked for.
    struct Tag {
        std::string name;
        bool empty = false;
    };

    bool starts(std::string_view t) const { return s_.substr(pos_).starts_with(t); }
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    void skipPast(std::string_view end) {
        const auto at = s_.find(end, pos_);
        if (at == std::string_view::npos) corrupt("unterminated markup");
        pos_ = at + end.size();
    }
    // Declaration, comments and the document type.
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (starts("<?")) skipPast("?>");
            else if (starts("<!--")) skipPast("-->");
            else if (starts("<!DOCTYPE")) {
                // find gives npos, the largest value, when nothing is found, so this holds only if
                // a '[' comes before the next '>'. Such a subset can contain '>' itself, and
                // skipping to the first one would stop inside it.
                if (s_.find('[', pos_) < s_.find('>', pos_)) corrupt("internal document type subsets are not read");
                skipPast(">");
            } else return;
        }
    }

    // Leaves pos_ just after the '>'. A closing tag fails here too, because '/' is not part of a
    // name; callers that allow one must test for "</" first.
    Tag openTag() {
        if (!starts("<")) corrupt("expected an element");
        ++pos_;
        Tag tag;
        while (pos_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[pos_]))) tag.name += s_[pos_++];
        if (tag.name.empty()) corrupt("expected an element");
        attributes(tag.name);
        tag.empty = starts("/");
        if (tag.empty) ++pos_;
        if (!starts(">")) corrupt("malformed tag <" + tag.name + ">");
        ++pos_;
        return tag;
    }
    // Blank-separated name="value" pairs (either quote), read past and not kept.
    void attributes(const std::string& element) {
        const std::string bad = "malformed tag <" + element + ">";
        for (;;) {
            const std::size_t before = pos_;
            skipSpace();
            if (pos_ == s_.size()) corrupt("unterminated tag");
            if (starts("/") || starts(">")) return;
            // No blank was skipped and the tag does not end, so two attributes touch, as in
            // a="1"b="2", or the element name runs into another character.
            if (pos_ == before) corrupt(bad);
            const std::size_t name = pos_;
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ':' ||
                                        s_[pos_] == '_' || s_[pos_] == '-' || s_[pos_] == '.'))
                ++pos_;
            if (pos_ == name) corrupt(bad);
            skipSpace();
            if (!starts("=")) corrupt(bad);
            ++pos_;
            skipSpace();
            if (!starts("\"") && !starts("'")) corrupt(bad);
            // Searches for the same quote that opened the value, so the other kind may appear
            // inside it.
            const auto close = s_.find(s_[pos_], pos_ + 1);
            if (close == std::string_view::npos) corrupt("unterminated tag");
            if (s_.substr(pos_, close - pos_).find('<') != std::string_view::npos) corrupt(bad);
            pos_ = close + 1;
        }
    }
    // Accepts comments before the tag and blanks before its '>'. Checking for '>' separately keeps
    // "</keys>" from passing as the end of "key".
    void closeTag(const std::string& name) {
        skipComments();
        const std::string close = "</" + name;
        if (!starts(close)) corrupt("expected </" + name + ">");
        pos_ += close.size();
        skipSpace();
        if (!starts(">")) corrupt("expected </" + name + ">");
        ++pos_;
    }
    void skipComments() {
        for (;;) {
            skipSpace();
            if (!starts("<!--")) return;
            skipPast("-->");
        }
    }

    // Character data up to the next tag, with entities and CDATA sections resolved.
    std::string text() {
        // Stops at a '<' that does not open CDATA, or at the end of the input; the caller's
        // closeTag then refuses whatever is not the expected end. Text that resumes after a
        // comment is refused that way as well.
        std::string out;
        while (pos_ < s_.size()) {
            if (starts("<![CDATA[")) {
                cdata(out);
            } else if (s_[pos_] == '<') {
                break;
            } else if (s_[pos_] != '&') {
                out += s_[pos_++];
            } else {
                entity(out);
            }
        }
        return out;
    }
    void entity(std::string& out) {
        const auto semi = s_.find(';', pos_);
        // The longest reference needed, "&#x10FFFF;", has its semicolon 9 places after the '&'.
        // The limit keeps a stray '&' from pairing with a distant semicolon.
        if (semi == std::string_view::npos || semi - pos_ > 10) corrupt("bad entity");
        const auto name = s_.substr(pos_ + 1, semi - pos_ - 1);
        pos_ = semi + 1;
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            std::uint32_t code = 0;
            const bool hex = name[1] == 'x';
            auto digits = name.substr(hex ? 2 : 1);
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // from_chars stops at the first character it cannot use, so p must have reached the
            // end. Zero, surrogates (D800 to DFFF) and codes above 10FFFF are refused, which
            // leaves appendUTF8 only values it can encode.
            if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || code == 0 || code > 0x10FFFF ||
                (code >= 0xD800 && code < 0xE000))
                corrupt("bad character reference");
            appendUTF8(out, code);
        } else corrupt("unknown entity &" + std::string(name) + ";");
    }
    void cdata(std::string& out) {
        // Steps over the 9 characters of "<![CDATA[". The content is copied as it stands, so
        // "&lt;" in it stays four characters.
        pos_ += 9;
        const auto end = s_.find("]]>", pos_);
        if (end == std::string_view::npos) corrupt("unterminated CDATA");
        out += s_.substr(pos_, end - pos_);
        pos_ = end + 3;
    }
    // Splits the code into groups of six bits from the low end, with the length marked in the
    // first byte. 20AC takes the three-byte branch: E0 | 2, 80 | 02, 80 | 2C, giving E2 82 AC.
    static void appendUTF8(std::string& out, std::uint32_t c) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // A self-closed tag reads as empty text. That makes <string/> an empty string and <data/> no
    // bytes, while the number cases of element() refuse it.
    std::string leaf(const Tag& tag) {
        if (tag.empty) return {};
        std::string t = text();
        closeTag(tag.name);
        return t;
    }

    static std::string trimmed(const std::string& t) {
        const auto a = t.find_first_not_of(" \t\r\n");
        if (a == std::string::npos) return {};
        return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
    }

    // Reads one value with its closing tag and leaves pos_ behind it. In the dict and array loops,
    // input that ends early fails in openTag, so they cannot spin at the end of the text.
    nlohmann::json element(int depth) {
        if (depth > kDeepest) corrupt("nested too deeply");
        skipComments();
        const Tag tag = openTag();
        if (tag.name == "dict") {
            auto dict = nlohmann::json::object();
            if (tag.empty) return dict;
            for (;;) {
                skipComments();
                if (starts("</")) break;
                const Tag key = openTag();
                if (key.name != "key") corrupt("expected a key in a dict");
                std::string name = leaf(key);
                skipComments();
                // Without this test openTag would fail on the closing tag with a message that does
                // not name the key.
                if (starts("</")) corrupt("key \"" + name + "\" has no value");
                // A repeated key replaces the earlier value, so the last one wins.
                dict[name] = element(depth + 1);
            }
            closeTag("dict");
            return dict;
        }
        if (tag.name == "array") {
            auto array = nlohmann::json::array();
            if (tag.empty) return array;
            for (;;) {
                skipComments();
                if (starts("</")) break;
                array.push_back(element(depth + 1));
            }
            closeTag("array");
            return array;
        }
        if (tag.name == "true" || tag.name == "false") {
            if (!tag.empty) {
                // Both <true/> and <true></true> are read; blanks between the tags are allowed.
                if (!trimmed(text()).empty()) corrupt("text in a Boolean");
                closeTag(tag.name);
            }
            return tag.name == "true";
        }
        // Blanks are kept, unlike in numbers. A date stays the text it was, with no check of its
        // form, and is written back as a string element because JSON has no date type.
        if (tag.name == "string" || tag.name == "date") return leaf(tag);
        if (tag.name == "integer") {
            const std::string t = trimmed(leaf(tag));
            std::int64_t v = 0;
            // from_chars takes a minus sign but no plus, so a leading plus is stepped over.
            const char* b = t.data() + (t.starts_with("+") ? 1 : 0);
            auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
            if (t.empty() || ec != std::errc() || p != t.data() + t.size()) corrupt("bad integer \"" + t + "\"");
            return v;
        }
        if (tag.name == "real") {
            const std::string t = trimmed(leaf(tag));
            double v = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            // from_chars also accepts "inf" and "nan", which isfinite turns away.
            if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v))
                corrupt("bad real \"" + t + "\"");
            return v;
        }
        if (tag.name == "data") return nlohmann::json::binary(decodeBase64(leaf(tag)));
        corrupt("unknown element <" + tag.name + ">");
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// What the reader would refuse or read as another value is not written.
[[noreturn]] void invalid(const std::string& what) {
    throw NSError(NSCocoaErrorDomain, NSPropertyListWriteInvalidError,
                  {{NSLocalizedFailureReasonErrorKey, "Property list: " + what + " has no form in a property list"}});
}

// Handles each input character once, so the '&' of an added entity is not escaped again: a<b&c
// becomes a&lt;b&amp;c. Quotes stay as they are because the result stands between tags, not in an
// attribute.
std::string escaped(const std::string& t) {
    std::string out;
    for (char c : t) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// Appends v at the given depth, one tab per level. Object keys come out in sorted order, since
// nlohmann::json keeps them in a sorted map, so the order of a dict that was read is not
// preserved.
void write(std::string& out, const nlohmann::json& v, int depth) {
    const std::string indent(depth, '\t');
    switch (v.type()) {
        case nlohmann::json::value_t::object:
            if (v.empty()) {
                out += indent + "<dict/>\n";
                return;
            }
            out += indent + "<dict>\n";
            for (const auto& [key, value] : v.items()) {
                out += indent + "\t<key>" + escaped(key) + "</key>\n";
                write(out, value, depth + 1);
            }
            out += indent + "</dict>\n";
            return;
        case nlohmann::json::value_t::array:
            if (v.empty()) {
                out += indent + "<array/>\n";
                return;
            }
            out += indent + "<array>\n";
            for (const auto& e : v) write(out, e, depth + 1);
            out += indent + "</array>\n";
            return;
        case nlohmann::json::value_t::boolean: out += indent + (v.get<bool>() ? "<true/>\n" : "<false/>\n"); return;
        case nlohmann::json::value_t::number_unsigned:
            // The reader parses integers as signed 64-bit values, so a larger one could not be
            // read back. Values that fit share the signed case.
            if (v.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) invalid("an integer above 2^63 - 1");
            [[fallthrough]];
        case nlohmann::json::value_t::number_integer: out += indent + "<integer>" + v.dump() + "</integer>\n"; return;
        case nlohmann::json::value_t::number_float:
            // dump() writes a real that is not finite as null, which is no number to the reader.
            // For finite ones it gives digits that read back to the same double.
            if (!std::isfinite(v.get<double>())) invalid("a real that is not finite");
            out += indent + "<real>" + v.dump() + "</real>\n";
            return;
        case nlohmann::json::value_t::binary:
            // The line breaks and tabs around the text are skipped by decodeBase64, so empty data
            // also reads back as empty.
            out += indent + "<data>\n" + indent + encodeBase64(v.get_binary()) + "\n" + indent + "</data>\n";
            return;
        case nlohmann::json::value_t::string: out += indent + "<string>" + escaped(v.get<std::string>()) + "</string>\n"; return;
        default: invalid("null");
    }
}
}  // namespace

nlohmann::json PropertyListSerialization::propertyListWithData(std::string_view text) { return Reader(text).document(); }

std::string PropertyListSerialization::dataWithPropertyList(const nlohmann::json& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // If a value is refused, the exception discards out, so no partial document reaches the
    // caller.
    write(out, value, 0);
    return out + "</plist>\n";
}
