#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/workspace/group.h"
#include "app/model/workspace/workspace_testing.h"

namespace tolva::app {
namespace {

std::vector<std::shared_ptr<Doc>> docsAt(const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<Doc>> docs;
    for (const auto& p : paths)
        docs.push_back(newDocWithStamp(p, "", Stamp{}));
    return docs;
}

TEST(FolderHints, ShortestDistinguishingFolders) {
    struct Case {
        char separator;
        std::vector<std::string> paths;
        // One hint per path, "-" for none.
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        {'\\', {"C:\\src\\app\\index.html", "C:\\src\\lib\\index.html"}, {"app", "lib"}},
        {'\\', {"C:\\a\\x\\util.go", "C:\\b\\x\\util.go"}, {"a\\x", "b\\x"}},
        {'\\', {"D:\\x.txt", "E:\\x.txt"}, {"D:\\", "E:\\"}},
        {'/', {"/src/app/index.html", "/src/lib/index.html", "/src/readme"}, {"app", "lib", "-"}},
        {'/', {"/a/x/util.go", "/b/x/util.go"}, {"a/x", "b/x"}},
        {'/',
         {"/x.txt", "/home/x.txt"},
         {"", "home"}},  // the root folder splits into two empty parts
        // Letter case counts; a path that is a suffix of another's folder
        // gets its whole folder.
        {'/', {"/p/Src/m.c", "/q/src/m.c"}, {"Src", "src"}},
        {'/', {"/x/m.c", "/y/x/m.c"}, {"/x", "y/x"}},
        // Untitled tabs get none.
        {'/', {"", "", "/a/f"}, {"-", "-", "-"}},
    };
    for (const auto& c : cases) {
        auto docs = docsAt(c.paths);
        auto hints = tabDirs(docs, c.separator);
        for (size_t i = 0; i < docs.size(); ++i) {
            auto it = hints.find(docs[i].get());
            EXPECT_EQ(it == hints.end() ? "-" : it->second, c.hints[i]) << c.paths[i];
        }
    }
}

}  // namespace
}  // namespace tolva::app
