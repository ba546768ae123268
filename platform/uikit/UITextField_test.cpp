/*
 * Sends key presses through a window to a focused field and compares the text, caret, selection
 * and pasteboard with what is expected. The first test runs a table of cases, with a new driver
 * and field for each, and turns the result into one marked string. The second backs the shared
 * pasteboard with a local string, so it can see what is copied and choose what is pasted.
 */
#include "platform/uikit/UITextField.hpp"

#include <gtest/gtest.h>

#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIPasteboard.hpp"

namespace {
struct Press {
    UIKey key;
    bool control = false, shift = false;
};
constexpr Press ctrl(UIKey k) { return {k, true}; }
constexpr Press shift(UIKey k) { return {k, false, true}; }
constexpr Press plain(UIKey k) { return {k}; }
}  // namespace

// The editing keys of any desktop field, through the window to the first responder. "|" marks the
// caret and [..] the selection in the expected texts.
TEST(UITextField, EditingKeysSelectMoveByWordDeleteAndUseTheClipboard) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<Press> keys;
        const char* typed;  // typed after the keys
        const char* expected;
    };
    const Case cases[] = {
        {"select all, then typing replaces", "Old Name", {ctrl(UIKey::a)}, "New", "New|"},
        {"select all, then Backspace empties", "Old Name", {ctrl(UIKey::a), plain(UIKey::backspace)}, "", "|"},
        {"Home, End", "abc", {plain(UIKey::home)}, "X", "X|abc"},
        {"End after Home", "abc", {plain(UIKey::home), plain(UIKey::end)}, "X", "abcX|"},
        {"Backspace removes a whole UTF-8 character", "año", {plain(UIKey::left), plain(UIKey::backspace)}, "", "a|o"},
        {"Ctrl+Left goes to the start of each word", "one two  three", {ctrl(UIKey::left), ctrl(UIKey::left)}, "", "one |two  three"},
        {"Ctrl+Right goes to each word's end", "one two three", {plain(UIKey::home), ctrl(UIKey::right), ctrl(UIKey::right)}, "", "one two| three"},
        {"Ctrl+Backspace removes the word before the caret", "Warm Pad 2", {ctrl(UIKey::backspace)}, "", "Warm Pad |"},
        {"Ctrl+Backspace over separators", "Warm Pad  ", {ctrl(UIKey::backspace)}, "", "Warm |"},
        {"Shift+Home selects to the start", "abc", {plain(UIKey::left), shift(UIKey::home)}, "", "[|ab]c"},
        {"a plain arrow gives the selection up at its edge", "abc", {ctrl(UIKey::a), plain(UIKey::left)}, "", "|abc"},
        {"letters without Control are not commands", "abc", {plain(UIKey::a)}, "", "abc|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UITestDriver driver({400, 100});
        auto field = std::make_shared<UITextField>(CGRect{10, 10, 300, 40});
        driver.show(std::static_pointer_cast<UIView>(field));
        field->setText(std::string(c.start));
        // The tap gives the field focus and puts the caret after the text, so the keys of a case
        // start from the end.
        driver.tap(field);
        ASSERT_TRUE(field->isFirstResponder());
        for (const auto& k : c.keys) driver.window()->pressKey(k.key, {k.control, k.shift});
        driver.type(c.typed);
        const std::string text = field->text().value_or("");
        const auto [from, to] = field->selection();
        std::string shown;
        // Runs one step past the last byte so that a mark at the very end is written too. The
        // order of the checks puts the caret inside the brackets: "[|ab]c" when it is at the start
        // of the selection, "[ab|]c" when at its end.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (from != to && i == from) shown += "[";
            if (i == field->caret()) shown += "|";
            if (from != to && i == to) shown += "]";
            if (i < text.size()) shown += text[i];
        }
        EXPECT_EQ(shown, c.expected);
    }
}

TEST(UITextField, CopyCutAndPasteGoThroughThePasteboard) {
    UITestDriver driver({400, 100});
    auto field = std::make_shared<UITextField>(CGRect{10, 10, 300, 40});
    driver.show(std::static_pointer_cast<UIView>(field));
    std::string board = "untouched";
    // Both functions refer to the local string, so they must be taken out again before the test
    // returns.
    UIPasteboard::general().setStore({[&] { return board; }, [&](const std::string& s) { board = s; }});
    field->setText(std::string("Bright Keys"));
    driver.tap(field);
    auto& window = *driver.window();
    // The first modifier is Control and the second Shift.
    window.pressKey(UIKey::c, {true});
    EXPECT_EQ(board, "untouched") << "nothing selected, nothing copied";
    window.pressKey(UIKey::a, {true});
    window.pressKey(UIKey::c, {true});
    EXPECT_EQ(board, "Bright Keys");
    EXPECT_EQ(field->text(), "Bright Keys");
    window.pressKey(UIKey::x, {true});
    // Cutting everything leaves an empty string, not a missing text, which would not compare equal
    // to "".
    EXPECT_EQ(field->text(), "");
    board = "Soft\nPad";
    window.pressKey(UIKey::v, {true});
    // The first paste left the caret after its text with nothing selected, so this one adds to it.
    window.pressKey(UIKey::v, {true});
    EXPECT_EQ(field->text(), "Soft PadSoft Pad") << "a line break pastes as a space";
    window.pressKey(UIKey::home);
    // Selects from 0 to the end of the first word at 4, so the space after "Soft" is not cut.
    window.pressKey(UIKey::right, {true, true});
    window.pressKey(UIKey::x, {true});
    EXPECT_EQ(board, "Soft");
    EXPECT_EQ(field->text(), " PadSoft Pad");
    UIPasteboard::general().setStore({});
    // With the local store gone, a string that is set must still be read back.
    UIPasteboard::general().setString("kept here");
    EXPECT_EQ(UIPasteboard::general().string(), "kept here");
}
