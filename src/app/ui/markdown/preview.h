#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/model/workspace/model_slots.h"
#include "base/clock.h"
#include "platform/markdown/document.h"
#include "platform/markdown/file_images.h"
#include "platform/markdown/view.h"
#include "platform/shell/background.h"
#include "platform/ui/key.h"

// A Markdown preview tab: the rendered text of its source document, shown a
// short pause after the last edit, cut into parts of about 4 KiB at
// top-level blocks and headings once the text passes 16 KiB, so a virtual
// list builds only the parts in view. A preview is a kind-6 document whose
// `md` is an `MdPreview`; it is never saved and closes with its source.
namespace tolva::app::markdown {

namespace md = platform::markdown;

// A text up to this many bytes is shown as one part until it first grows past it.
inline constexpr std::size_t kSinglePartBytes = 16384;
// A part is closed at the first top-level block starting this far after its start.
inline constexpr std::size_t kPartBytes = 4096;
// The pause after the last noticed edit before the preview renders again.
inline constexpr Clock::Duration kPause = std::chrono::milliseconds(200);
// A text this long is parsed and cut off the UI thread.
inline constexpr std::size_t kBackgroundBytes = 256 << 10;

// A row's identity across renders: its text without the definitions and how
// many earlier rows have the same text.
struct PartKey {
    std::string text;
    int n = 0;
    friend bool operator==(const PartKey&, const PartKey&) = default;
};

struct MdPart {
    std::string text;  // with the collected link definitions in front, in cut mode
    int head = 0;      // the index in the parse of the heading that begins it, else 0
    PartKey key;
    platform::ui::Key row;  // the list's row key, made from `key`
};

// Whether `d` is a plain text document whose language is named "Markdown".
bool isMarkdown(const Doc& d);

// Cuts `text` into parts along the top-level blocks of its parse (see the
// header comment); the link reference definitions of every gap between
// blocks are put in front of every part.
std::vector<MdPart> cutParts(std::string_view text, const md::Document& doc);

class MdPreview : public AttachedView {
public:
    explicit MdPreview(const std::shared_ptr<Doc>& src);

    std::string title() const override;
    bool shows(const Doc& d) const override;

    // Notices a new source version at frame time `now`; shows it once the
    // pause has passed, else asks (through `frameAt`) for the frame at which
    // it will have.
    void refresh(Clock::Duration now, const std::function<void(Clock::Duration)>& frameAt);
    // Shows `text` as version `ver`. A long text in cut mode is parsed on a
    // background thread when `poster` has a window; the parts shown stay
    // until the new ones arrive.
    void show(std::string text, std::uint64_t ver);

    std::shared_ptr<Doc> source() const { return src_.lock(); }
    const std::vector<MdPart>& parts() const { return parts_; }
    bool cutMode() const { return cut_; }
    std::uint64_t version() const { return ver_; }
    // Changes whenever the parts do (the list reads heights again).
    std::uint64_t revision() const { return revision_; }
    // The parse the parts were cut from; none in single-part mode.
    const md::Document* document() const { return doc_ ? doc_.get() : nullptr; }

    // Where background work goes; without a window it runs at once.
    platform::shell::Poster poster;

    // The images its text shows, kept while the preview lives (made with
    // the options).
    std::unique_ptr<md::FileImages> images;
    // The options of the source folder they were made for, and their theme.
    std::optional<md::Options> opts;
    std::string dir;
    const void* optsEnv = nullptr;  // the window services they were made with
    md::Theme theme;
    // An anchor asked for by a link, and the one looked for in this frame.
    std::string anchor;
    std::string heading;
    bool reveal = false;  // the anchor's box was added; scroll to it next frame

private:
    void setParts(std::vector<MdPart> parts, std::unique_ptr<md::Document> doc);

    std::weak_ptr<Doc> src_;
    std::string text_;
    std::uint64_t ver_ = 0;
    std::uint64_t seen_ = 0;
    Clock::Duration at_{};
    bool cut_ = false;
    std::unique_ptr<md::Document> doc_;
    std::vector<MdPart> parts_;
    std::uint64_t revision_ = 0;
    platform::shell::Generation generation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The preview of a preview tab; none for another document.
MdPreview* previewOf(const Doc& d);

}  // namespace tolva::app::markdown
