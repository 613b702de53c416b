/*
 * Prepares the editor record for a build, empties it when another buffer is attached, and replaces
 * the selections while keeping their undo history. The remaining methods answer questions about
 * words and selected text from the view's synced text. Whatever holds offsets or lines of the old
 * text has to be cleared before the new buffer is attached.
 */
#include "editor/editor.h"

#include <algorithm>

#include "base/utf8.h"
#include "editor/edit/words.h"
#include "editor/syntax/languages.h"
#include "platform/ui/theme.h"

namespace tolva::editor {

namespace {

constexpr float kDefaultTrackWidth = 10;

}  // namespace

void Editor::init(std::shared_ptr<Buffer> buffer, const platform::ui::Theme& ui, Options opts) {
    options = std::move(opts);
    barStyle = options.scrollbar.value_or(ui.scrollbar);
    // Zero means no width was chosen: the theme's width is taken, or the default when that is not
    // positive either.
    if (barStyle.trackWidth == 0) {
        barStyle.trackWidth =
            ui.scrollbar.trackWidth > 0 ? ui.scrollbar.trackWidth : kDefaultTrackWidth;
    }
    if (options.hideScrollbars) scrollbar = {};
    theme = resolve(options.theme.get(), ui);
    view.theme = theme;
    // Layouts depend on the faces, so they are dropped only when the table differs; otherwise each
    // build would lay the lines out again.
    if (const auto faces = themeFaces(theme); faces != view.faces) {
        view.faces = faces;
        view.styled = std::ranges::any_of(faces, [](Face f) { return f != Face::base; });
        dropLayouts(view);
    }
    view.readOnly = options.readOnly;
    // Positions of another buffer mean nothing here: start from its text.
    if (view.buf && buffer != view.buf) resetForBuffer();
    // Attached after the check above, which needs the old buffer still in the view.
    setBuffer(view, std::move(buffer));
    // A fresh record: the view has no style yet.
    if (view.lineHeight <= 0) {
        blink.start = frameNow;
        // The tab size can come from the buffer's detected indentation or its language, so the
        // buffer must be attached by now.
        setStyle(view, options.font, static_cast<int>(tabSize()), options.lineHeight, 1);
    }
}

void Editor::resetForBuffer() {
    sels = {Sel{0, 0, -1, nextID++}};
    selUndo.clear();
    selRedo.clear();
    addStack.clear();
    larged.clear();
    wholeWord = false;
    gesture = {};
    folds.clear();
    autoclosed.clear();
    snippet.reset();
    brackets = {};
    marked.clear();
    markedActive = false;
    diags.clear();
    view.inlays.clear();
    view.repls.clear();
    view.replCross.clear();
    // Counted up, not zeroed, so that a reader holding the previous number notices the change.
    ++view.replVersion;
    view.contents = 0;
    view.replHiddenOK = false;
    view.lineStyles.clear();
    view.stylesDirty = true;
    view.blocks.list.clear();
    view.blocks.stale = true;
    suggestion.clear();
    complete.close();
    hover.close();
    find.scope.reset();
    find.stale = true;
    // Swapping with a temporary frees the memory, which `clear` would normally keep.
    std::string().swap(find.lower);
    find.lowerVer = 0;
    reveal.last = -1;
    reveal.boxAt = -1;
    goTo.open = false;
    indentCache.known = false;
    scroll.y = 0;
    scroll.x = 0;
    frame.paintedW = 0;
    scroll.anchorLine = 0;
    scroll.anchorOff = 0;
    scroll.anchorRows = false;
    view.layout->lineHeights().setHidden({});
}

void Editor::setSels(std::vector<Sel> next, Reveal revealLevel) {
    if (snippet && !snippet->contains(next)) snippet.reset();
    if (next != sels) {
        setSuggestion(0, {});
        selUndo.push_back(sels);
        if (selUndo.size() > kMaxSelUndo) selUndo.erase(selUndo.begin());
        selRedo.clear();
    }
    mergeSels(next);
    // `primary` indexes this list, so it must hold at least one selection.
    if (next.empty()) next.push_back(Sel{0, 0, -1, nextID++});
    sels = std::move(next);
    // The stronger request wins: a pending `centre` stays when `keep` arrives.
    if (revealLevel != Reveal::none) reveal.level = std::max(reveal.level, revealLevel);
    blink.again = true;
    // From the blink on, these resets also run when the selections are unchanged.
    autoclosed.clear();
    wholeWord = false;
    addStack.clear();
    larged.clear();
}

Result<void> Editor::checkSels() const {
    return editor::checkSels(sels, view.text.Len());
}

std::string Editor::wordChars() const {
    if (!view.buf) return {};
    const Language* language = view.buf->Language();
    return language ? language->WordChars : std::string();
}

int64_t Editor::wordStartBefore(int64_t offset) const {
    const std::string extra = wordChars();
    offset = std::clamp<int64_t>(offset, 0, view.text.Len());
    while (offset > 0) {
        const utf8::Decoded d = view.text.RuneBefore(offset);
        // A size of 0 would leave the offset where it is and the loop without end.
        if (d.size == 0 || classOf(d.rune, extra) != classWord) break;
        offset -= d.size;
    }
    return offset;
}

std::string Editor::selectedText() const {
    std::string out;
    bool first = true;
    for (const Sel& s : sels) {
        if (s.empty()) continue;
        // A flag set by the first copied text keeps skipped carets from adding breaks: a caret,
        // "ab" and "c" give "ab\nc".
        if (!first) out += '\n';
        out += view.text.Slice(s.start(), s.end());
        first = false;
    }
    return out;
}

}  // namespace tolva::editor
