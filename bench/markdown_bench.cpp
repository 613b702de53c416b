// The Markdown preview: `show` of a 5 MB file (parse and cut) beside the
// cmark-gfm program turning it into HTML with the same extensions; a frame
// after a one-character edit in the middle beside an unchanged frame; and
// scrolling the middle of the 5 MB preview beside a 10 KB one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "app/ui/markdown/preview_tab.h"
#include "platform/shell/file_dialogs.h"
#include "platform/ui/harness.h"
#include "platform/ui/virtual_list.h"

namespace {

using namespace tolva;
using namespace std::chrono_literals;
namespace mdp = app::markdown;
namespace ui = platform::ui;

// Sections of headings, paragraphs with inline markup, lists, code and a table.
std::string document(std::size_t bytes) {
    std::string out;
    for (int i = 0; out.size() < bytes; ++i) {
        out += "## Section " + std::to_string(i) + "\n\n";
        out += "Some *emphasis*, **strong** text, `code` and a [link](https://example.com/" +
               std::to_string(i) + ") in a paragraph that runs on for a while to fill a line.\n";
        out += "A second line of the same paragraph with www.example.com and @user #12.\n\n";
        out += "- first item\n- second item\n  - nested item\n- [x] done\n\n";
        out += "```cpp\nint f(int x) {\n    return x * 2;\n}\n```\n\n";
        out += "| a | b |\n|---|---|\n| 1 | 2 |\n\n> A quote.\n\n";
    }
    return out;
}

const std::string& big() {
    static const std::string text = document(5 << 20);
    return text;
}

void BM_MarkdownShow(benchmark::State& state) {
    const std::string& text = big();
    for (auto _ : state) {
        mdp::MdPreview p(nullptr);
        p.show(text, 1);
        benchmark::DoNotOptimize(p.parts().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_MarkdownCmarkGfmProgram(benchmark::State& state) {
    const char* path = std::getenv("PATH");
    const std::string program = platform::shell::findProgram("cmark-gfm", path ? path : "");
    if (program.empty()) {
        state.SkipWithError("cmark-gfm is not installed");
        return;
    }
    const std::string file = "/tmp/tolva-markdown-bench.md";
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fwrite(big().data(), 1, big().size(), f);
        std::fclose(f);
    }
    // Debian's program has no switch for footnotes; every other extension is on.
    const std::string command = program +
                                " -e table -e strikethrough -e autolink -e tagfilter -e tasklist " +
                                file + " > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    std::remove(file.c_str());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(big().size()));
}

// A preview tab of `text` in a headless window, scrolled to its middle.
struct Preview {
    explicit Preview(const std::string& text)
        : src(app::newDoc("/tmp/bench.md", text)),
          doc(app::newDoc("", "")),
          h(
              [this](ui::Context& c) {
                  // Scrolled to the middle once the list knows its height.
                  const ui::Key list = ui::Key(doc->keyAny) / "list";
                  if (!centred) {
                      ui::ListPosition at = ui::listPosition(c, list);
                      if (at.total > 0) {
                          ui::scrollList(c, list, at.total / 2);
                          centred = true;
                      }
                  }
                  return ui::column().grow().child(mdp::previewTab(c, doc, env));
              },
              {900, 700}) {
        doc->kind = app::DocKind::preview;
        auto md = std::make_shared<mdp::MdPreview>(src);
        md->show(text, src->state.Document->Version());
        doc->preview = md;
        for (int i = 0; i < 4; ++i) {
            h.window().rebuild();
            h.frame();
        }
    }
    mdp::MdPreview& md() { return *mdp::previewOf(*doc); }

    std::shared_ptr<app::Doc> src, doc;
    mdp::PreviewEnv env;
    bool centred = false;
    ui::Harness h;
};

void BM_MarkdownEditFrame(benchmark::State& state) {
    const bool edit = state.range(0) != 0;
    std::string text = big();
    Preview p(text);
    const std::size_t middle = text.find("A second line", text.size() / 2);
    // Shown as the source's own version, so the tab's refresh leaves it be.
    const std::uint64_t ver = p.src->state.Document->Version();
    std::set<std::uint64_t> before;
    for (const auto& part : p.md().parts())
        before.insert(part.row.hash());
    std::size_t changed = 0;
    for (auto _ : state) {
        if (edit) {
            text[middle] = text[middle] == 'A' ? 'B' : 'A';
            p.md().show(text, ver);
        }
        p.h.window().rebuild();
        p.h.frame();
    }
    for (const auto& part : p.md().parts())
        changed += before.contains(part.row.hash()) ? 0 : 1;
    state.counters["changedParts"] = double(changed);
}

void BM_MarkdownScroll(benchmark::State& state) {
    const std::string text = state.range(0) ? big() : document(10 << 10);
    Preview p(text);
    float dir = 1;
    int n = 0;
    for (auto _ : state) {
        p.h.wheel({450, 350}, {0, dir * 120});
        if (++n % 20 == 0) dir = -dir;
    }
}

BENCHMARK(BM_MarkdownShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownCmarkGfmProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarkdownEditFrame)->ArgName("edit")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownScroll)->ArgName("big")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
