// Markdown text: parsing, our passes, rendering into elements and the
// preview's cut always return; block offsets stay inside the text and the
// parts rejoin to it.

#include <string_view>

#include "app/ui/markdown/preview.h"
#include "fuzz/harness.h"
#include "platform/markdown/view.h"
#include "platform/ui/harness.h"

using namespace tolva;
namespace md = platform::markdown;

void fuzzOne(std::span<const uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    md::Document doc;
    doc.setText(text);
    auto blocks = doc.blocks();
    TOLVA_FUZZ_CHECK(!blocks.empty() && blocks[0].end == text.size());
    for (const md::BlockSpan& b : blocks)
        TOLVA_FUZZ_CHECK(b.start <= b.end && b.end <= text.size() && b.next <= blocks.size());
    TOLVA_FUZZ_CHECK(doc.tree().blocks.size() + 1 == blocks.size());

    std::string joined;
    for (const app::markdown::MdPart& p : app::markdown::cutParts(text, doc))
        joined += p.key.text;
    TOLVA_FUZZ_CHECK(joined == text);

    md::Options options;
    options.link = [](std::string_view) {};
    platform::ui::Harness h([&](platform::ui::Context& c) {
        return platform::ui::column().child(md::render(c, "md", doc, options));
    });
}
