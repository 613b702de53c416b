#include "app/services/project/glob.h"

#include <gtest/gtest.h>

#include <string>

#include "base/go_tables_testing.h"

namespace tolva::app::project {
namespace {

// Go's path.Match and (on POSIX) filepath.Match tables, read where Debian's
// golang source package puts them. A row whose pattern Go reports as
// malformed matches nothing here.
TEST(Glob, MatchesLikeGo) {
    for (const char* file : {"/path/match_test.go", "/path/filepath/match_test.go"}) {
        const std::string path = std::string(tolva::testing::kGoSourceRoot) + file;
        auto source = tolva::testing::readGoSource(path);
        if (!source) GTEST_SKIP() << path << " is missing: install golang-1.19-src (scripts/deps)";
        const auto rows = tolva::testing::goTable(*source, "var matchTests = []MatchTest{");
        ASSERT_GE(rows.size(), 50u) << path;
        for (const auto& row : rows) {
            ASSERT_EQ(row.items.size(), 4u) << path;
            const std::string& pattern = row.items[0].text;
            const std::string& name = row.items[1].text;
            const bool match = row.items[2].text == "true" && row.items[3].text == "nil";
            EXPECT_EQ(globMatch(pattern, name), match) << path << ": " << pattern << " ~ " << name;
        }
    }
}

}  // namespace
}  // namespace tolva::app::project
