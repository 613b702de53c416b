/*
 * Shows image documents: the file is read and decoded in the background, the result goes into the
 * image store, and the tab paints it centred. `preview` starts the load when a document has no
 * image yet and shows an empty tab until `loaded` records the outcome and asks for a repaint.
 * Entries are found by document address and checked against a weak reference. Each nonzero id in
 * an entry is an image in the store that must be removed along with the entry, which `prune` and
 * the destructor do.
 */
#include "app/ui/window/image_preview.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "app/messages.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/window/bars.h"
#include "app/ui/window/element_keys.h"
#include "app/ui/window/window_view.h"
#include "platform/sys/files.h"
#include "platform/sys/read_file.h"
#include "platform/ui/display_list.h"

namespace tolva::app::window {

Result<std::string> readImageFile(const std::string& path) {
    const platform::sys::FileInfo info = platform::sys::examine(path);
    if (info.presence != platform::sys::Presence::present)
        return fail(fmt::format("cannot open {}: {}", path, info.error));
    if (!info.regular) return fail(fmt::format("cannot open {}: not a regular file", path));
    auto tooLarge = [&] {
        return fail(fmt::format("cannot open {}: larger than {} MiB", path, kMaxImageFile >> 20));
    };
    // Turns away a file already known to be too large before any of it is read; the check after
    // the read catches one that grew in between.
    if (info.size > kMaxImageFile) return tooLarge();
    // At most one byte beyond the bound is read, however the file grew since.
    const auto bound = static_cast<std::size_t>(kMaxImageFile) + 1;
    auto read = platform::sys::readRegularFile(path, bound, [](std::string_view) { return false; });
    if (!read) return std::unexpected(read.error());
    // Filling the bound means at least one byte over the limit; a file of exactly `kMaxImageFile`
    // bytes falls one short and passes.
    if (read->bytes.size() >= bound) return tooLarge();
    return std::move(read->bytes);
}

// Scales by the tighter side and never enlarges, because the factor is capped at 1. A 400 × 200
// image in a 200 × 200 area at the origin gets 0.5 and lands at (0, 50) with size 200 × 100. An
// empty image or area gives an empty rectangle.
ui::Rect fitInside(ui::Size natural, ui::Rect area) {
    if (natural.w <= 0 || natural.h <= 0 || area.w <= 0 || area.h <= 0)
        return {area.x, area.y, 0, 0};
    const float k = std::min({1.f, area.w / natural.w, area.h / natural.h});
    const float w = natural.w * k, h = natural.h * k;
    return {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

// Ownership by a shared_ptr is required: `loadImage` hands a weak reference to itself to the
// background work.
std::shared_ptr<ImagePreviews> ImagePreviews::make(Env env) {
    return std::shared_ptr<ImagePreviews>(new ImagePreviews(std::move(env)));
}

// The store must still exist here. Id 0 marks an entry without an image, either loading or failed.
ImagePreviews::~ImagePreviews() {
    for (const auto& [doc, e] : entries_)
        if (e.id != 0) env_.store->remove(e.id);
}

const ImagePreviews::Entry* ImagePreviews::find(const Doc& d) const {
    const auto it = entries_.find(&d);
    // A new document can be given the address of a destroyed one. The weak reference has then
    // expired, so the old entry does not pass for the new document's.
    if (it == entries_.end() || it->second.d.lock().get() != &d) return nullptr;
    return &it->second;
}

std::optional<ui::Size> ImagePreviews::imageSize(const Doc& d) const {
    const Entry* e = find(d);
    if (!e || e->id == 0) return std::nullopt;
    // The size of the image in the file, not of the decoded copy that `preview` measures for
    // painting.
    return ui::Size{float(e->original.width), float(e->original.height)};
}

std::uint64_t ImagePreviews::imageOf(const Doc& d) const {
    const Entry* e = find(d);
    return e ? e->id : 0;
}

bool ImagePreviews::loading(const Doc& d) const {
    const Entry* e = find(d);
    return e && e->loading;
}

void ImagePreviews::loadImage(App& a, const std::shared_ptr<Doc>& d) {
    // Called from `preview` on each frame without an image, so a load under way must not be
    // started twice.
    if (const Entry* e = find(*d); e && (e->id != 0 || e->loading)) return;
    gfx::PostTo post = env_.poster ? env_.poster(a) : gfx::PostTo();
    // With no way to post the result back, no entry is made and a later frame tries again.
    if (!post) return;
    if (!tolva_.lock()) tolva_ = a.tolva;
    Entry& e = entries_[d.get()];
    // An id found here was left by a destroyed document at the same address, since `find` would
    // have returned a live one's; its image is released before the entry is overwritten.
    if (e.id != 0) env_.store->remove(e.id);
    e = Entry{d, 0, {}, true};
    // Copies the reader and the path, so the background read does not touch the document.
    auto read = [read = env_.read, path = d->path]() -> Result<std::string> {
        return read ? read(path) : readImageFile(path);
    };
    // Weak references let the document or the previews go away during the load; the result is then
    // dropped.
    auto done = [weak = weak_from_this(),
                 doc = std::weak_ptr<Doc>(d)](Result<gfx::ShownImage> shown) mutable {
        const auto self = weak.lock();
        const auto d = doc.lock();
        if (self && d) self->loaded(d, std::move(shown));
    };
    gfx::decodeImageInBackground(std::move(read), kShownImageSide, std::move(post),
                                 std::move(done));
}

void ImagePreviews::loaded(const std::shared_ptr<Doc>& d, Result<gfx::ShownImage> shown) {
    const auto it = entries_.find(d.get());
    // The entry may have been pruned, or taken over by another document, while the decoding ran.
    if (it == entries_.end() || it->second.d.lock() != d) return;
    Entry& e = it->second;
    e.loading = false;
    if (!shown) {
        // `preview` tests for this kind first, so a failed load shows the binary note instead of
        // starting again each frame.
        d->kind = DocKind::binary;
    } else {
        e.original = shown->original;
        e.id = env_.store->add(std::make_shared<gfx::Image>(std::move(shown->image)));
    }
    if (const auto t = tolva_.lock()) {
        if (env_.repaint)
            env_.repaint(*t);
        else
            redraw(*t);
    }
}

// Drops images of documents that no window holds in a group, even if something else still keeps
// the document alive. Such a document loads its image again when it is next previewed.
void ImagePreviews::prune(const Tolva& t) {
    if (entries_.empty()) return;
    auto held = [&](const Doc* d) {
        return std::any_of(t.wins.begin(), t.wins.end(),
                           [&](const auto& w) { return w->groupOf(d) != nullptr; });
    };
    std::erase_if(entries_, [&](const auto& kv) {
        const auto d = kv.second.d.lock();
        if (d && held(d.get())) return false;
        // The image is released here, as erasing the entry alone would leave it in the store.
        if (kv.second.id != 0) env_.store->remove(kv.second.id);
        return true;
    });
}

ui::El ImagePreviews::preview(ui::Context& c, WindowView& view, int index,
                              const std::shared_ptr<Doc>& d) {
    App& a = view.app();
    const theme::Chrome chrome = theme::shell(view);
    ui::El tab = ui::column()
                     .key(ui::Key("image tab") / elementKey(key(*d)))
                     .grow()
                     .fillWidth()
                     .minHeight(0)
                     .padding(24)
                     .align(ui::Align::Center)
                     .justify(ui::Justify::Center)
                     .background(view.scheme->bg);
    tab.onClick([weak = a.weak_from_this(), index](int) {
        if (const auto a = weak.lock()) a->focusGroup(index);
    });
    if (d->kind == DocKind::binary)
        return tab.child(
            ui::text(c.arena().copy(Messages(c.locale()).PreviewBinary())).color(chrome.muted));
    const Entry* e = find(*d);
    if (!e || e->id == 0) {
        loadImage(a, d);
        return tab;
    }
    const gfx::Image* image = env_.store->get(e->id);
    if (!image) return tab;
    const ui::Size natural{float(image->width), float(image->height)};
    // Drawn at its own size in the middle, shrunk when the tab is smaller.
    auto paint = [id = e->id, natural](ui::Painter& p, const ui::PaintArgs& args) {
        // The rectangle is worked out at paint time from the box the layout gave, so the image
        // follows the tab's size.
        p.image(fitInside(natural, args.box), id);
    };
    return tab.child(ui::painter(paint).grow().alignSelf(ui::Align::Stretch).minHeight(0));
}

// The closures share ownership of the previews but hold the view as a bare pointer, so the view
// must outlive the preview slot. Call this before passing `bars` to `installBars`, which takes its
// own copy and would miss an `imageSize` set later.
void installImagePreview(WindowSlots& slots, BarsSlots& bars, WindowView& view,
                         std::shared_ptr<ImagePreviews> previews) {
    slots.preview = [previews, v = &view](ui::Context& c, int index,
                                          const std::shared_ptr<Doc>& d) {
        return previews->preview(c, *v, index, d);
    };
    bars.imageSize = [previews](const Doc& d) { return previews->imageSize(d); };
    slots.syncImages = [previews](App& a) {
        if (const auto t = a.tolva.lock()) previews->prune(*t);
    };
}

}  // namespace tolva::app::window
