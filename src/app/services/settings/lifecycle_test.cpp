/*
 * Exercises the settings file's life on real files in a temporary folder. Tests start an
 * application with `newTolva`, alter the file or the settings, then compare three things: the
 * bytes on disk, the settings in memory and the effects set off. The fixture swaps the settings
 * slots for recorders, so effects show up as lines in one log whose order is checked too. Edits by
 * another program are imitated with a rename, and the last test compares reloads of randomly
 * damaged files with a plain decode of the same bytes.
 */
#include "app/services/settings/lifecycle.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/model/files/encodings.h"
#include "app/model/settings/codec.h"
#include "app/model/workspace/stamp.h"
#include "app/services/saving/save.h"
#include "app/services/slots/services.h"
#include "base/random_testing.h"
#include "platform/sys/atomic_write.h"

namespace tolva::app {
namespace {

// The recorders capture `this` and live in `services`, so a test must pass that record to
// `newTolva`; with a fresh record the log would stay empty.
class SettingsLife : public ::testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` fills in the X's inside this string, so it has to be a writable copy, and
        // `dir` takes it only after the call has succeeded.
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tolva-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        auto& h = services->settings;
        // Logs how many overrides arrived. It replaces the default builder, so the key map itself
        // is not rebuilt through this slot here.
        h.newKeymap = [this](Tolva&, const std::vector<KeyChange>& keys) {
            log.push_back(fmt::format("keymap {}", keys.size()));
        };
        h.setLocale = [this](Tolva&, const std::string& locale) {
            log.push_back("locale " + locale);
        };
        h.refreshMenu = [this](Tolva&) { log.push_back("menu"); };
        h.repaint = [this](App& w) { log.push_back("repaint " + nameOf(w)); };
        h.reloadChanged = [this](App& w) { log.push_back("changed " + nameOf(w)); };
        h.unwatch = [this](App& w) { log.push_back("unwatch " + nameOf(w)); };
        h.refreshFolders = [this](App& w) { log.push_back("folders " + nameOf(w)); };
        // The detail goes to its own list because its text varies with the failure; the log can
        // then be compared whole.
        h.showError = [this](Tolva&, std::string title, std::string detail) {
            log.push_back("error " + title);
            details.push_back(std::move(detail));
        };
    }

    void TearDown() override {
        std::error_code ec;
        // Gives the owner access again in case a test took it away, since `remove_all` could not
        // empty the folder otherwise. The error code keeps a failed clean-up from throwing.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }

    std::string path() const { return settingsPath(dir); }

    // Another program replaces the file: a new file renamed over it.
    void writeElsewhere(const std::string& bytes) {
        // The temporary file sits in the same folder, so the rename stays within one file system
        // and swaps the file in one step.
        const std::string temp = dir + "/other.tmp";
        // The stream is a temporary object: it closes, and so flushes, at the end of this
        // statement, before the rename below.
        std::ofstream(temp, std::ios::binary) << bytes;
        ASSERT_EQ(::rename(temp.c_str(), path().c_str()), 0);
    }

    // A file that cannot be opened reads back as an empty string, not as a failure.
    std::string readBack() const {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Windows "0" (with a native window) and "1" (without).
    void addWindows(Tolva& t) {
        // Only this window can show up in "repaint" lines, because a redraw passes over windows
        // without a native one.
        t.newWindow()->win = std::make_shared<NativeWindow>();
        t.newWindow();
        tolva = &t;
    }

    // The number is the window's place in `wins`. Before `addWindows` has run, or for a window of
    // another application, the answer is "?".
    std::string nameOf(const App& w) const {
        for (size_t i = 0; tolva && i < tolva->wins.size(); ++i) {
            if (tolva->wins[i].get() == &w) return std::to_string(i);
        }
        return "?";
    }

    std::string dir;
    std::shared_ptr<Services> services = std::make_shared<Services>();
    std::vector<std::string> log;
    std::vector<std::string> details;
    // Not owned: it points at the application of the running test, so a test that makes several
    // calls `addWindows` for each before windows are logged.
    Tolva* tolva = nullptr;
};

std::string unableToSave() {
    return "error " + DialogUnableToSave("settings.json");
}

std::string unableToRead() {
    return "error " + DialogUnableToReadSettings();
}

TEST_F(SettingsLife, StartUpReadsTheFileAndBuildsTheKeyMap) {
    writeElsewhere(R"({"font_size": 15, "keys": [{"command": "save", "keys": ["f2"]}]})");
    auto t = newTolva(dir, {}, services);
    EXPECT_FALSE(t->setErr);
    EXPECT_EQ(t->set->FontSize, 15);
    // The file names no terminal size, yet it comes out equal to the font size rather than at a
    // separate value.
    EXPECT_EQ(t->set->TerminalFontSize, 15);
    // Start-up builds the key map and nothing else: no locale, menu or repaint line.
    EXPECT_EQ(log, std::vector<std::string>{"keymap 1"});
    auto w = t->newWindow();
    // Compares pointers: the window shares the application's settings object, so it needs no
    // copying after a change.
    EXPECT_EQ(w->set, t->set);
    reportSettingsError(*t);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SettingsLife, ABrokenFileSurvivesChangesUntilFixedFromATab) {
    // The bad word follows a valid `font_size`. At start-up the values read before the error are
    // kept, so the size is 15 although `setErr` is set.
    const std::string broken = "{\"font_size\": 15, \"word_wrap\": nope}";
    writeElsewhere(broken);
    auto t = newTolva(dir, {}, services);
    ASSERT_TRUE(t->setErr);
    EXPECT_EQ(t->set->FontSize, 15);
    reportSettingsError(*t);
    EXPECT_EQ(log.back(), unableToRead());
    EXPECT_EQ(details.back(), t->setErr->message);

    log.clear();
    changeSettings(*t, [](Settings& s) { s.FontSize = 20; });
    saveSettings(*t);
    EXPECT_EQ(t->set->FontSize, 20);
    EXPECT_EQ(readBack(), broken);
    // No window exists to repaint, and a write held back by `setErr` is not a failed write, so no
    // box appears either.
    EXPECT_TRUE(log.empty());

    // Fixed and saved from a tab: the file applies and writes are allowed.
    auto w = t->newWindow();
    auto d = w->add(path(), "{\"font_size\": 17}\n");
    // Saving the document to the settings path makes the application re-read it. The 20 set while
    // the file was broken gives way to the file's 17.
    ASSERT_TRUE(writeIn(*w, d, path(), utf8Encoding()));
    EXPECT_FALSE(t->setErr);
    EXPECT_EQ(t->set->FontSize, 17);
    changeSettings(*t, [](Settings& s) { s.TabSize = 2; });
    auto file = decodeSettings(readBack());
    EXPECT_FALSE(file.err);
    EXPECT_EQ(file.set.FontSize, 17);
    EXPECT_EQ(file.set.TabSize, 2);
}

// The JSON library ends its input at a NUL, so "{} \0 {...}" once read as {}
// and the next change wrote the file back without the rest.
TEST_F(SettingsLife, ANulByteIsAParseErrorAndTheFileIsNeverCut) {
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        std::string where;
    } cases[] = {
        {"{} \0 {\"font_size\": 15, \"tab_size\": 2}\n"s, "line 1, column 4 (byte 3)"},
        {"{\"font_size\": 15,\n \"theme\": \"da\0rk\"}"s, "line 2, column 14 (byte 31)"},
        {"{\"font_size\": 15, \0 \"tab_size\": 2}"s, "line 1, column 19 (byte 18)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        writeElsewhere(c.bytes);
        auto t = newTolva(dir, {}, services);
        ASSERT_TRUE(t->setErr);
        EXPECT_EQ(t->setErr->message,
                  "settings.json: parse error at " + c.where + ": NUL byte (U+0000) in the text");
        changeSettings(*t, [](Settings& s) { s.FontSize = 20; });
        saveSettings(*t);
        // `setErr` still holds, so neither the change nor the explicit save may touch the file,
        // including what follows the NUL.
        EXPECT_EQ(readBack(), c.bytes);
    }
}

TEST_F(SettingsLife, AnEditMadeElsewhereSurvivesAChange) {
    auto t = newTolva(dir, {}, services);
    changeSettings(*t, [](Settings& s) { s.FontSize = 15; });
    EXPECT_EQ(decodeSettings(readBack()).set.FontSize, 15);

    writeElsewhere(R"({"tab_size": 8, "rulers": [100]})");
    // An unchanged save leaves the other program's file alone.
    saveSettings(*t);
    // Memory still encodes to the bytes last written, so the save stops before writing, although
    // the file now holds something else.
    EXPECT_EQ(readBack(), R"({"tab_size": 8, "rulers": [100]})");

    // The file's stamp no longer matches, so it is re-read before the change is applied; the
    // result is the other program's values plus this one.
    changeSettings(*t, [](Settings& s) { s.WordWrap = false; });
    auto file = decodeSettings(readBack());
    EXPECT_FALSE(file.err);
    EXPECT_EQ(file.set.TabSize, 8);
    EXPECT_EQ(file.set.Rulers, std::vector<int64_t>{100});
    // The other program's file has no `font_size`, so the re-read brings back the default 13 and
    // the earlier 15 is gone.
    EXPECT_EQ(file.set.FontSize, 13);
    EXPECT_FALSE(file.set.WordWrap);
    EXPECT_EQ(t->set->TabSize, 8);
}

TEST_F(SettingsLife, AnUnchangedQuitWritesNothing) {
    // A sparse hand-written file must survive saves that change nothing, even through
    // `changeSettings` with an empty change; rewriting it would spell the settings out in another
    // form.
    const std::string hand = "{\"font_size\": 15}";
    writeElsewhere(hand);
    auto t = newTolva(dir, {}, services);
    const Stamp before = stampOf(path());
    saveSettings(*t);
    changeSettings(*t, [](Settings&) {});
    EXPECT_EQ(stampOf(path()), before);
    EXPECT_EQ(readBack(), hand);

    changeSettings(*t, [](Settings& s) { s.FontSize = 16; });
    const std::string ours = readBack();
    EXPECT_EQ(decodeSettings(ours).set.FontSize, 16);
    // Taken after a real write: a second save of the same content must not write again, which a
    // new stamp would reveal.
    const Stamp written = stampOf(path());
    saveSettings(*t);
    EXPECT_EQ(stampOf(path()), written);
}

TEST_F(SettingsLife, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder in the file's place exists but cannot be read as a file. Unlike removed
    // permissions, this also fails for root.
    ASSERT_EQ(::mkdir(path().c_str(), 0755), 0);
    auto t = newTolva(dir, {}, services);
    ASSERT_TRUE(t->setErr);
    EXPECT_NE(t->setErr->message.find("settings.json"), std::string::npos);
    EXPECT_EQ(*t->set, Settings{});
    reportSettingsError(*t);
    EXPECT_EQ(log.back(), unableToRead());

    log.clear();
    changeSettings(*t, [](Settings& s) { s.FontSize = 20; });
    EXPECT_TRUE(std::filesystem::is_directory(path()));
    EXPECT_EQ(t->set->FontSize, 20);
    // No box for a failed save: with `setErr` set the write is not even tried.
    EXPECT_TRUE(log.empty());
}

TEST_F(SettingsLife, AFailedWriteShowsItsBoxAndMemoryKeepsTheChange) {
    // A reference to steps shared beyond this test, hence the copy to put back afterwards.
    auto& steps = platform::sys::atomicWriteSteps();
    const auto savedSteps = steps;
    steps.sync = [](int) { return EIO; };
    auto t = newTolva(dir, {}, services);
    log.clear();
    changeSettings(*t, [](Settings& s) { s.FontSize = 20; });
    // Put back before the checks, so the fault cannot leak into other tests and the retry below
    // can succeed.
    steps = savedSteps;
    EXPECT_EQ(log, std::vector<std::string>{unableToSave()});
    EXPECT_FALSE(details.back().empty());
    EXPECT_EQ(t->set->FontSize, 20);
    EXPECT_FALSE(std::filesystem::exists(path()));

    // The next save writes what memory holds.
    saveSettings(*t);
    // The failed write was not recorded as written. Otherwise the bytes would count as unchanged
    // and this save would be skipped.
    EXPECT_EQ(decodeSettings(readBack()).set.FontSize, 20);
}

TEST_F(SettingsLife, TheFolderIsMadeAndTheFileKeepsItsMode) {
    // The mask can be read only by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::string deeper = dir + "/a/b";
    auto t = newTolva(deeper, {}, services);
    changeSettings(*t, [](Settings& s) { s.TabSize = 3; });
    struct stat st {};
    ASSERT_EQ(::stat(deeper.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755 & ~mask);
    const std::string file = settingsPath(deeper);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // New files and folders obey the mask: with 022 they get 0644 and 0755, with 077 they get 0600
    // and 0700.
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);

    // An atomic write puts a new file in place of the old one, so a narrowed mode survives only if
    // it is carried over.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    changeSettings(*t, [](Settings& s) { s.TabSize = 5; });
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(t->set->TabSize, 5);
}

TEST_F(SettingsLife, WithoutAFolderNothingIsEverWritten) {
    auto t = newTolva("", {}, services);
    addWindows(*t);
    log.clear();
    changeSettings(*t, [](Settings& s) { s.FontSize = 20; });
    EXPECT_EQ(t->set->FontSize, 20);
    // Unset bytes mean that nothing was read or written, while the change itself still took effect
    // in memory.
    EXPECT_FALSE(t->setDisk.bytes);
    EXPECT_EQ(log, std::vector<std::string>{"repaint 0"});
}

TEST_F(SettingsLife, SetLanguageStoresSavesAndSetsTheLocale) {
    auto t = newTolva(dir, {}, services);
    log.clear();
    setLanguage(*t, "zh-hans");
    EXPECT_EQ(decodeSettings(readBack()).set.Language, "zh-hans");
    // The file keeps the tag as it was given; only the locale slot receives the canonical
    // spelling.
    EXPECT_EQ(log, std::vector<std::string>{"locale zh-Hans"});
    setLanguage(*t, "system");
    EXPECT_EQ(log.back(), "locale ");
}

// What a reload after the file changed from `before` to `after` sets off.
TEST_F(SettingsLife, ReloadReactsToWhatChanged) {
    struct Case {
        const char* name;
        const char* after;
        std::vector<std::string> extra;
    };
    // The lines of every successful reload, in order. The first two are adjusted per case below,
    // and the extra ones follow at the end.
    const std::vector<std::string> always = {"keymap 0", "locale ", "repaint 0", "menu"};
    // Extras depend on the effective value, not on whether a key is present: spelling out the
    // built-in excludes sets off nothing, while an empty list does. They reach window 1 too,
    // though it has no native window, and each window drops its watches before its folders are
    // rebuilt.
    const Case cases[] = {
        {"unchanged", "{}", {}},
        {"other keys", R"({"font_size": 30, "git_diff_target": "HEAD"})", {}},
        {"key override", R"({"keys": [{"command": "save", "keys": ["f2"]}]})", {}},
        {"language", R"({"language": "zh-Hans"})", {}},
        {"diff base", R"({"git_diff_target": "head"})", {"changed 0", "changed 1"}},
        {"folder excludes",
         R"({"folder_exclude_patterns": ["build"]})",
         {"unwatch 0", "folders 0", "unwatch 1", "folders 1"}},
        {"file excludes emptied",
         R"({"file_exclude_patterns": []})",
         {"unwatch 0", "folders 0", "unwatch 1", "folders 1"}},
        {"built-in list spelled out",
         R"({"folder_exclude_patterns": [".git", ".svn", ".hg", ".jj", ".sl", ".repo", "CVS",
             ".Trash", ".Trash-*", ".settings"]})",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeElsewhere("{}");
        // A fresh application per case starts from "{}", so no case sees what an earlier one
        // changed.
        auto t = newTolva(dir, {}, services);
        addWindows(*t);
        writeElsewhere(c.after);
        log.clear();
        reloadSettings(*t);
        std::vector<std::string> want = always;
        const Settings file = decodeSettings(c.after).set;
        want[0] = fmt::format("keymap {}", file.Keys.size());
        if (file.Language == "zh-Hans") want[1] = "locale zh-Hans";
        want.insert(want.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(log, want);
        EXPECT_FALSE(t->setErr);
        // Loading repairs what it decodes, so the expected value needs the same `migrate` before
        // the comparison.
        auto expect = file;
        expect.migrate();
        EXPECT_EQ(*t->set, expect);
        EXPECT_EQ(t->wins[1]->set, t->set);
    }
}

TEST_F(SettingsLife, AReloadThatFailsKeepsTheSettingsInEffect) {
    writeElsewhere(R"({"font_size": 15})");
    auto t = newTolva(dir, {}, services);
    addWindows(*t);
    // Two valid changes precede the wrong type. Unlike at start-up, none of it may apply: the size
    // stays 15, and the new diff base logs no "changed" line.
    writeElsewhere(R"({"font_size": 30, "git_diff_target": "head", "tab_size": "wide"})");
    log.clear();
    reloadSettings(*t);
    EXPECT_EQ(log, std::vector<std::string>{unableToRead()});
    EXPECT_NE(details.back().find("tab_size"), std::string::npos);
    EXPECT_EQ(t->set->FontSize, 15);
    EXPECT_TRUE(t->setErr);

    // Broken, the file is not written; a change made now stays in memory.
    const std::string broken = readBack();
    changeSettings(*t, [](Settings& s) { s.WordWrap = false; });
    EXPECT_EQ(readBack(), broken);
    EXPECT_FALSE(t->set->WordWrap);
}

// Real files with random edits: a reload either applies exactly what the file
// reads to, or fails and leaves memory and the file alone.
TEST_F(SettingsLife, MutatedFilesReloadWholeOrNotAtAll) {
    Settings custom;
    custom.FontSize = 21;
    custom.Rulers = {72};
    custom.Keys = {{"save", {"f2"}}};
    custom.FolderExcludePatterns = std::vector<std::string>{"out"};
    const std::string sources[] = {
        *encodeSettings(Settings{}),
        *encodeSettings(custom),
        R"({"rulers": [80, [100]], "Font_Size": 15, "draw_white_space": "all", "keys": []})",
    };
    using namespace std::literals;
    // The `sv` suffix keeps the NUL in the alphabet. The literal is split because `\x00` directly
    // followed by "a" would be read as one longer hex escape.
    constexpr std::string_view alphabet =
        "{}[]\":,0123456789.eE-+ tfnul\\/*\xff\x00"
        "ax_"sv;
    for (uint64_t seed : testing::seeds(1, 200)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        std::string bytes = sources[size_t(rng.below(std::size(sources)))];
        for (int64_t edits = rng.between(1, 4); edits > 0; --edits) {
            // The position may equal the size, which lets an insertion append; erasing and
            // overwriting must skip that value, also when the text has become empty.
            const size_t at = size_t(rng.below(int64_t(bytes.size()) + 1));
            const char c = alphabet[size_t(rng.below(int64_t(alphabet.size())))];
            switch (rng.below(3)) {
                case 0:
                    bytes.insert(at, 1, c);
                    break;
                case 1:
                    if (at < bytes.size()) bytes.erase(at, 1);
                    break;
                default:
                    if (at < bytes.size()) bytes[at] = c;
            }
        }
        writeElsewhere(bytes);
        // This overload takes the settings as given and reads no file, so the reload is the first
        // read and a failed one must leave exactly `custom`.
        auto t = newTolva(dir, custom, {}, services);
        reloadSettings(*t);
        const auto decoded = decodeSettings(bytes);
        ASSERT_EQ(bool(t->setErr), bool(decoded.err)) << bytes;
        if (t->setErr) {
            EXPECT_EQ(*t->set, custom) << bytes;
            // Comes after the comparison with `custom` because it changes memory; the file must
            // still hold the damaged bytes.
            changeSettings(*t, [](Settings& s) { s.TabSize = 1; });
            EXPECT_EQ(readBack(), bytes);
        } else {
            Settings repaired = decoded.set;
            repaired.migrate();
            EXPECT_EQ(*t->set, repaired) << bytes;
        }
    }
}

}  // namespace
}  // namespace tolva::app
