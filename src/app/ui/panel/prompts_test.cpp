/*
 * Checks what path prompts answer and how git panels carry over into the quick panel. The fixture
 * collects the answers in order, so one comparison covers Enter with a path, Enter on nothing and
 * cancelling. The git test refreshes the panel itself, as no frame runs.
 */
#include "app/ui/panel/prompts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/ui/panel/panel.h"

namespace tolva::app::panel {
namespace {

struct PromptWindow : ::testing::Test {
    fake::Workspace ws;
    App& a = *ws.w;
    std::vector<std::vector<std::string>> answers;

    void ask(std::string suggested) {
        askPath(a, "Save As", std::move(suggested), "/work/project",
                [this](Result<std::vector<std::string>> r) {
                    // An error is stored as an empty list, so here it looks the same as no path.
                    answers.push_back(r.value_or(std::vector<std::string>{}));
                });
    }
};

TEST_F(PromptWindow, PathPromptAnswersThePathOrNone) {
    ask("notes.txt");
    ASSERT_TRUE(panelOpen(a));
    EXPECT_EQ(windowPanel(a).panel->prompt, "Save As");
    EXPECT_EQ(windowPanel(a).panel->query, "notes.txt");
    pickPanel(a);
    ask("");
    pickPanel(a);
    ask("x");
    cancelPanel(a);
    // The third answer is empty although the prompt held "x": cancelling ignores the text. Three
    // entries for three questions also show that none was answered twice.
    EXPECT_EQ(answers,
              (std::vector<std::vector<std::string>>{{"/work/project/notes.txt"}, {}, {}}));
}

TEST_F(PromptWindow, GitPickerRowsAndNoneCarryOver) {
    int picks = 0;
    git::Panel g;
    g.placeholder = "Branch";
    g.list = [&](std::string_view q) -> std::optional<std::vector<git::Item>> {
        if (q == "none") return std::nullopt;
        // In order: label, alias, detail, hint, pick.
        return std::vector<git::Item>{{"main", "", "origin", "Current", [&] { ++picks; }}};
    };
    openGitPanel(a, std::move(g));
    auto p = windowPanel(a).panel;
    EXPECT_TRUE(p->stale);
    EXPECT_EQ(p->placeholder, "Branch");
    p->refresh();
    ASSERT_TRUE(p->shown && p->shown->size() == 1);
    EXPECT_EQ(p->shown->front().hint, "Current");
    EXPECT_EQ(p->shown->front().detail, "origin");
    pickPanel(a);
    EXPECT_EQ(picks, 1);
    git::Panel none;
    none.list = [](std::string_view) { return std::optional<std::vector<git::Item>>(); };
    // Opens another panel, so it is fetched from the window again; `p` still points to the first.
    openGitPanel(a, std::move(none));
    windowPanel(a).panel->refresh();
    EXPECT_FALSE(windowPanel(a).panel->shown);
}

}  // namespace
}  // namespace tolva::app::panel
