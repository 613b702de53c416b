#include "platform/shell/path_prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/harness.h"

namespace tolva::platform::shell {
namespace {

TEST(PromptedPath, RelativeHomeAndAbsoluteAnswers) {
    struct Case {
        std::string_view answer, want;
    };
    const Case cases[] = {
        {"notes.txt", "/work/project/notes.txt"},
        {"../other/a b.txt", "/work/other/a b.txt"},
        {"/etc//hosts", "/etc/hosts"},
        {"~/todo.md", "/home/me/todo.md"},
        {"~", "/home/me"},
        {"~user/x", "/work/project/~user/x"},  // only the user's own home
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(promptedPath(c.answer, "/work/project", "/home/me"), c.want) << c.answer;
}

struct PromptFixture {
    PathPrompt prompt;
    std::vector<std::optional<std::vector<std::string>>> answers;
    ui::Harness h{[this](ui::Context& c) {
                      prompt.build(c, "prompt");
                      return ui::box().grow();
                  },
                  {800, 600}};

    void ask(std::string suggested) {
        prompt.ask("Save As", std::move(suggested), "/work/project",
                   [this](Result<std::vector<std::string>> r) {
                       answers.push_back(r ? std::optional(*r) : std::nullopt);
                   });
        h.window().rebuild();
        h.frame();
    }
};

TEST(PathPrompt, EnterAnswersThePathEscapeAndAPressOutsideNone) {
    PromptFixture f;
    f.ask("draft.txt");
    ASSERT_TRUE(f.prompt.showing());
    EXPECT_NE(f.h.findByLabel("Save As"), nullptr);
    // The suggestion is in the field with the focus: typing adds to it.
    f.h.key(ui::keys::End);
    f.h.type("2");
    f.h.key(ui::keys::Enter);
    EXPECT_FALSE(f.prompt.showing());
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0], (std::vector<std::string>{"/work/project/draft.txt2"}));

    f.ask("");
    f.h.key(ui::keys::Enter);  // nothing typed: still asking
    EXPECT_TRUE(f.prompt.showing());
    f.h.key(ui::keys::Escape);
    EXPECT_FALSE(f.prompt.showing());
    ASSERT_EQ(f.answers.size(), 2u);
    EXPECT_EQ(f.answers[1], std::vector<std::string>{});

    f.ask("x");
    f.h.click({5, 5});  // the backdrop
    f.h.frame();
    EXPECT_FALSE(f.prompt.showing());
    ASSERT_EQ(f.answers.size(), 3u);
    EXPECT_EQ(f.answers[2], std::vector<std::string>{});
}

TEST(PathPrompt, ANewRequestCancelsTheOneShowing) {
    PromptFixture f;
    f.ask("first");
    f.ask("second");
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0], std::vector<std::string>{});
    f.h.key(ui::keys::Enter);
    ASSERT_EQ(f.answers.size(), 2u);
    EXPECT_EQ(f.answers[1], (std::vector<std::string>{"/work/project/second"}));
}

}  // namespace
}  // namespace tolva::platform::shell
