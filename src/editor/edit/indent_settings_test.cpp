/*
 * Checks how options, text detection and the language combine into tab size, hard tabs and the
 * indentation unit. A table covers the order of precedence. Separate tests cover an editor without
 * a buffer, the conditions that renew the cached detection, and the limit on how much text is
 * read.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

// Detected as spaces with a width of 2.
const char* const kTwoSpaces = "a\n  b\n    c\n";
// Detected as tabs, which gives no width.
const char* const kTabbed = "a\n\tb\n\t\tc\n";
// Has no indented line, so detection finds no style and the language decides.
const char* const kFlat = "a\nb\n";

struct SettingsCase {
    const char* name;
    int tabOption;
    IndentStyle indentOption;
    const char* text;
    int64_t langTabSize;  // -1: no language
    bool langHardTabs;
    int64_t wantTabSize;
    bool wantHardTabs;
};

// Tab size and hard tabs are settled separately. A tab size option of 3 with a language of 8 and
// hard tabs gives 3, yet keeps the tabs.
TEST(IndentSettings, OptionsDetectionAndLanguage) {
    using enum IndentStyle;
    const SettingsCase cases[] = {
        {"nothing set, no language", 0, none, kTwoSpaces, -1, false, 4, false},
        {"language", 0, none, kTwoSpaces, 8, true, 8, true},
        {"language without tab size", 0, none, kTwoSpaces, 0, false, 4, false},
        {"option wins", 3, none, kTwoSpaces, 8, true, 3, true},
        {"negative option is automatic", -2, none, kFlat, 6, false, 6, false},
        {"option above the widest stop", 1000, none, kFlat, -1, false, 16, false},
        {"spaces", 0, spaces, kTabbed, 2, true, 2, false},
        {"tabs", 0, tabs, kTwoSpaces, 2, false, 2, true},
        // Detection of the text only applies when asked for.
        {"detect spaces", 0, detect, kTwoSpaces, 8, true, 2, false},
        {"detect spaces, no language", 0, detect, kTwoSpaces, -1, false, 2, false},
        {"detect spaces under an option", 5, detect, kTwoSpaces, 8, true, 5, false},
        {"detect tabs", 0, detect, kTabbed, 2, false, 2, true},
        {"detect tabs, no language", 0, detect, kTabbed, -1, false, 4, true},
        {"detect nothing falls back", 0, detect, kFlat, 3, true, 3, true},
        {"detect nothing, no language", 0, detect, kFlat, -1, false, 4, false},
        {"out of range style acts as the language", 0, static_cast<IndentStyle>(9), kTabbed, 2,
         true, 2, true},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the editor and so destroyed after it, since the buffer is given its
        // address.
        Language language;
        language.TabSize = c.langTabSize;
        language.HardTabs = c.langHardTabs;
        Editor e;
        e.view.buf = NewBuffer(c.text);
        // A tab size of 0 still sets a language, one that names no size; -1 leaves the buffer
        // without any.
        if (c.langTabSize >= 0) e.view.buf->SetLanguage(&language);
        e.options.tabSize = c.tabOption;
        e.options.indent = c.indentOption;
        EXPECT_EQ(e.tabSize(), c.wantTabSize);
        EXPECT_EQ(e.hardTabs(), c.wantHardTabs);
        EXPECT_EQ(e.indentUnit(),
                  c.wantHardTabs ? std::string("\t") : std::string(c.wantTabSize, ' '));
    }
}

TEST(IndentSettings, WithoutABuffer) {
    Editor e;
    EXPECT_EQ(e.detectIndent(), Indentation{});
    EXPECT_EQ(e.tabSize(), 4);
    // Each lookup has to cope with a null buffer, which counts as no language and no detected
    // style.
    EXPECT_FALSE(e.hardTabs());
    EXPECT_EQ(e.indentUnit(), "    ");
}

TEST(IndentSettings, DetectionIsCachedUntilTheTextIsReplacedOrTheLanguageChanges) {
    Editor e;
    e.view.buf = NewBuffer(kTwoSpaces);
    e.options.indent = IndentStyle::detect;
    EXPECT_EQ(e.tabSize(), 2);
    EXPECT_TRUE(e.indentCache.known);

    // Ordinary edits keep the result even when they change the indentation.
    e.view.buf->Edit(std::vector<Edit>{{0, e.view.buf->Len(), kTabbed}});
    // The text is now indented with tabs, but an edit does not change the set count, so the cached
    // two spaces still hold.
    EXPECT_EQ(e.tabSize(), 2);
    EXPECT_FALSE(e.hardTabs());

    // Replacing the whole text detects again.
    e.view.buf->Set(kTabbed);
    EXPECT_TRUE(e.hardTabs());

    e.view.buf->Edit(std::vector<Edit>{{0, e.view.buf->Len(), "x\n        y\n"}});
    // The buffer now holds an eight-space line, while the cached answer is still tabs.
    EXPECT_TRUE(e.hardTabs());
    Language language;
    e.view.buf->SetLanguage(&language);
    // Setting a language changes the key, so the current text is read: its one step of 8 gives
    // spaces with a width of 8.
    EXPECT_FALSE(e.hardTabs());
    EXPECT_EQ(e.tabSize(), 8);

    // Another buffer with the same counts detects again too.
    e.view.buf = NewBuffer(kTabbed);
    e.view.buf->SetLanguage(&language);
    // One Set and the same language bring this buffer to the same counts as the first, which
    // leaves its identity as the difference in the key.
    e.view.buf->Set(kTabbed);
    EXPECT_TRUE(e.hardTabs());
}

TEST(IndentSettings, DetectionReadsOnlyTheHead) {
    // Tab-indented lines past the first 64 KiB are not read.
    std::string text;
    // Each pass adds six bytes, so the loop stops at 65538 and the tab lines begin past the 65536
    // bytes that detection reads.
    while (text.size() < 65536)
        text += "a\n  b\n";
    for (int i = 0; i < 10000; i++)
        text += "\tc\n";
    Editor e;
    e.view.buf = NewBuffer(text);
    EXPECT_EQ(e.detectIndent(), (Indentation{IndentStyle::spaces, 2}));
}

}  // namespace
}  // namespace tolva::editor
