/*
 * Checks reading, resolving and writing of project files, first each alone and then as a round
 * trip. Most cases pass text straight to `readProjectText`; those about NUL bytes and file kinds
 * go through `readProject` with real files in a temporary folder. The loading and writing tests
 * use made-up absolute paths, since both steps work on path text. Expected output is compared byte
 * for byte, so a change of layout or escaping shows up here.
 */
#include "app/services/project/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/services/project/project_testing.h"

namespace tolva::app::project {
namespace {

using Keys = std::map<std::string, std::string>;

TEST(ReadProject, CommentsMarkAndCommasReadLikeThePlainFile) {
    const std::string plain = R"({"folders": [{"path": "src"}, {"path": "http://x/*y"}], "n": 1})";
    const std::string dressed =
        "\xEF\xBB\xBF// the project\n{\"folders\": [ /* first */ {\"path\": \"src\",},\n"
        "  {\"path\": \"http://x/*y\"}, // a URL-like name\n], \"n\": 1,}\n";
    const ProjectRead a = readProjectText(plain);
    const ProjectRead b = readProjectText(dressed);
    ASSERT_FALSE(a.error);
    ASSERT_FALSE(b.error) << b.error->message;
    ASSERT_EQ(b.folders.size(), 2u);
    EXPECT_EQ(b.folders[0].path, "src");
    EXPECT_EQ(b.folders[1].path, "http://x/*y");
    EXPECT_EQ(b.keys.at("n"), "1");
    EXPECT_EQ(a.folders, b.folders);
}

TEST(ReadProject, CasesAndErrors) {
    struct Case {
        const char* name;
        const char* text;
        size_t folders;
        size_t keys;
        bool error;
    };
    // The counts tell how far reading got before an error. A bad element type is found before any
    // folder is taken, so it gives 0 folders, while a bad "path" is found entry by entry and
    // leaves the 1 before it. Text that is not a JSON object leaves no keys either.
    const Case cases[] = {
        {"no folders key", R"({"x": {"deep": [1]}})", 0, 1, false},
        {"an entry without path", R"({"folders": [{}]})", 1, 1, false},
        {"duplicate keys: the last wins", R"({"a": 1, "a": 2, "folders": []})", 0, 2, false},
        {"not an object", R"([1, 2])", 0, 0, true},
        {"not JSON", R"({"folders": )", 0, 0, true},
        {"folders not an array", R"({"folders": {"path": "a"}})", 0, 1, true},
        {"folders holding a non-object", R"({"folders": [{"path": "a"}, 3]})", 0, 1, true},
        {"path not a string: the folders before it stay",
         R"({"folders": [{"path": "a"}, {"path": 7}, {"path": "b"}]})", 1, 1, true},
        {"path null", R"({"folders": [{"path": null}]})", 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectRead r = readProjectText(c.text);
        EXPECT_EQ(r.folders.size(), c.folders);
        EXPECT_EQ(r.keys.size(), c.keys);
        EXPECT_EQ(bool(r.error), c.error);
        if (r.error) {
            EXPECT_FALSE(r.error->message.empty());
        }
    }
    EXPECT_EQ(readProjectText(R"({"a": 1, "a": 2})").keys.at("a"), "2");
    EXPECT_EQ(readProjectText(R"({"folders": [{"path": "\u0041\/b"}]})").folders[0].path, "A/b");
}

// The JSON library ends its input at a NUL; the offset is the file's, before
// its comments go.
TEST(ReadProject, ANulByteAnywhereIsAParseError) {
    using namespace std::string_literals;
    // The `s` suffix keeps the bytes after the NUL, which a plain C string would cut off. Columns
    // count from 1 and bytes from 0: in the second case the comment line takes bytes 0 to 7 and
    // the NUL is 24 bytes into the next line, giving column 25 and byte 32.
    const struct {
        std::string bytes;
        const char* where;
    } cases[] = {
        {"{} \0 {\"folders\": [{\"path\": \"a\"}]}"s, "line 1, column 4 (byte 3)"},
        {"// mine\n{\"folders\": [{\"path\": \"a\0b\"}]}"s, "line 2, column 25 (byte 32)"},
        {"{\"folders\": [],\0 \"settings\": {}}"s, "line 1, column 16 (byte 15)"},
    };
    fake::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const ProjectRead r = readProject(dir.write("p.rivoruv-project", c.bytes));
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->message,
                  "parse error at "s + c.where + ": NUL byte (U+0000) in the text");
        EXPECT_TRUE(r.folders.empty());
    }
    // Text after a complete object is an error too, with or without a NUL.
    EXPECT_TRUE(readProjectText(R"({"folders": []} x)").error);
}

TEST(ReadProject, RefusesWhatIsNotARegularFile) {
    fake::TempDir dir;
    const std::string fifo = dir.at("x.rivoruv-project");
    // Opening a FIFO for reading normally blocks until a writer opens it, so a reader that simply
    // opened the path would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(readProject(fifo).error);  // returns at once, never waits for a writer
    EXPECT_TRUE(readProject(dir.at("missing.rivoruv-project")).error);
    const std::string ok = dir.write("p.rivoruv-project", R"({"folders": [{"path": "."}]})");
    const ProjectRead r = readProject(ok);
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.folders.size(), 1u);
}

TEST(LoadProjectFields, ResolvesAgainstTheFilesFolder) {
    Project p;
    p.folders = {"/kept"};
    // An empty path stands for the file's own folder, and a backslash is an ordinary character of
    // a name. "../other" comes twice: both stay in `folders`, but they share one `folderMeta` key,
    // where the later entry's keys win.
    p.loadProjectFields("/w/proj/p.rivoruv-project",
                        {{"", {{"name", "\"self\""}}},
                         {"src/../lib//", {{"path", "\"src/../lib//\""}}},
                         {"../other", {}},
                         {"/abs/./x", {}},
                         {"a\\b", {}},
                         {"../other", {{"second", "true"}}}},
                        Keys{{"k", "1"}});
    EXPECT_EQ(p.folders, (std::vector<std::string>{"/kept", "/w/proj", "/w/proj/lib", "/w/other",
                                                   "/abs/x", "/w/proj/a\\b", "/w/other"}));
    EXPECT_EQ(p.meta, (Keys{{"k", "1"}}));
    EXPECT_EQ(p.folderMeta.at("/w/proj").at("name"), "\"self\"");
    EXPECT_EQ(p.folderMeta.at("/w/other"), (Keys{{"second", "true"}}));
}

TEST(ProjectFileText, GoldenBytes) {
    Project p;
    p.folders = {"/w/proj", "/w/other/x", "/w/proj/deep", "/elsewhere"};
    // The old "folders" text must not reach the output. Numbers keep their spelling (1.50, 1e3),
    // while "<", "&", ">" and U+2028 come out as escapes.
    p.meta = {{"folders", "[{\"path\": \"old\"}]"},
              {"settings", R"({ "tab_size": 1.50, "z": [1e3, "<a & b>"], "e": {} })"},
              {"b", "\"a\xE2\x80\xA8z\""}};
    // The stale "path" gives way to ".", and "Z" sorts before "name" because the order is by
    // bytes. Only the top level and the folder entries are sorted: inside "settings", "z" stays
    // ahead of "e".
    p.folderMeta = {{"/w/proj", {{"path", "\"stale\""}, {"name", "\"Proj\""}, {"Z", "[]"}}}};
    const std::string expected =
        "{\n"
        "\t\"b\": \"a\\u2028z\",\n"
        "\t\"folders\": [\n"
        "\t\t{\n"
        "\t\t\t\"Z\": [],\n"
        "\t\t\t\"name\": \"Proj\",\n"
        "\t\t\t\"path\": \".\"\n"
        "\t\t},\n"
        "\t\t{\n"
        "\t\t\t\"path\": \"../other/x\"\n"
        "\t\t},\n"
        "\t\t{\n"
        "\t\t\t\"path\": \"deep\"\n"
        "\t\t},\n"
        "\t\t{\n"
        "\t\t\t\"path\": \"../../elsewhere\"\n"
        "\t\t}\n"
        "\t],\n"
        "\t\"settings\": {\n"
        "\t\t\"tab_size\": 1.50,\n"
        "\t\t\"z\": [\n"
        "\t\t\t1e3,\n"
        "\t\t\t\"\\u003ca \\u0026 b\\u003e\"\n"
        "\t\t],\n"
        "\t\t\"e\": {}\n"
        "\t}\n"
        "}\n";
    EXPECT_EQ(projectFileText(p, "/w/proj/proj.rivoruv-project"), expected);
    // A project without folders still gets the key, as an empty array on one line.
    EXPECT_EQ(projectFileText(Project{}, "/p.rivoruv-project"), "{\n\t\"folders\": []\n}\n");
}

TEST(ProjectFileText, WhatIsWrittenReadsBackTheSame) {
    const std::string file =
        R"({"x": {"nested": [1.0, {"k": "v"}]}, "folders": [{"path": "a", "name": "n"}, {}]})";
    const ProjectRead first = readProjectText(file);
    ASSERT_FALSE(first.error);
    Project p;
    p.loadProjectFields("/w/p.rivoruv-project", first.folders, first.keys);
    const std::string written = projectFileText(p, "/w/p.rivoruv-project");
    const ProjectRead again = readProjectText(written);
    ASSERT_FALSE(again.error);
    Project q;
    q.loadProjectFields("/w/p.rivoruv-project", again.folders, again.keys);
    EXPECT_EQ(q.folders, p.folders);
    EXPECT_EQ(q.folderMeta.at("/w/a").at("name"), "\"n\"");
    // Compared with the first written text and not with `file`: the first write already sorts the
    // keys and gives the `{}` entry the path ".". From then on reading and writing must change
    // nothing.
    EXPECT_EQ(projectFileText(q, "/w/p.rivoruv-project"), written);
}

}  // namespace
}  // namespace tolva::app::project
