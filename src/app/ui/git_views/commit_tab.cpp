/*
 * Draws a commit view as a column: a bar, then a virtual list with one element per row of the
 * view. commitTab gathers the frame's inputs in a Frame, rebuilds the view's rows if they are
 * dirty, and hands the list callbacks that turn a row index into a key and, through diffRow, into
 * an element. A click changes the CommitView and marks it dirty when the set of rows has to
 * change; the next draw shows the result. Clicks run after the Frame is gone, so their actions
 * capture weak pointers to the view or pointers to longer-lived objects, not the Frame.
 */
#include "app/ui/git_views/commit_tab.h"

#include <fmt/format.h>
#include <time.h>

#include <algorithm>

#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/ui/git_views/avatar.h"
#include "app/ui/git_views/commit_icons.h"
#include "app/ui/git_views/hunk_actions.h"
#include "platform/sys/files.h"
#include "platform/ui/display_list.h"
#include "platform/ui/virtual_list.h"
#include "platform/ui/widgets/button.h"

namespace tolva::app::git {
namespace {

namespace widgets = platform::ui::widgets;

// What every row of one frame draws with.
struct Frame {
    // The references are borrowed from commitTab's arguments and locals, so a Frame is good only
    // during that call.
    ui::Context& c;
    CommitTabEnv& env;
    const std::shared_ptr<CommitView>& view;
    const theme::Scheme& scheme;
    theme::Chrome chrome;
    CodeStyle style;
    ui::Key key;      // the tab's
    ui::Key listKey;  // its list's
    float textSize;   // the interface font size − 1, at least 8
    float fontSize;   // the interface font size
};

// A row's identity in its list: the row's value.
ui::Key rowKey(ui::Key list, const DiffRow& r) {
    // Neither the row's index nor its count is part of the key, so rows inserted above it, as when
    // a gap expands, leave its identity alone.
    return list / static_cast<int>(r.kind) / r.file / r.oldLine / r.newLine / r.gap;
}

// Puts text into the context's arena so that a view of it outlasts a temporary, such as the
// fmt::format results in counts.
std::string_view copy(ui::Context& c, std::string_view s) {
    return c.arena().copy(s);
}

// "src/app/a.cpp" gives "src/app"; a path without a slash gives an empty view. The result points
// into `path`.
std::string_view folderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

ui::El textButton(Frame& f, std::string_view caption, std::string_view tooltip,
                  ui::ActionFn action) {
    // The caption is the button's identity within the tab, so two text buttons of one tab need
    // different captions.
    const ui::Key key = f.key / caption;
    ui::El content = ui::box()
                         .height(std::max(22.f, 10 + f.textSize))
                         .padding(0, 8)
                         .radius(4)
                         .shrink(0)
                         .align(ui::Align::Center)
                         .justify(ui::Justify::Center)
                         .transition()
                         .child(ui::text(caption).fontSize(f.textSize).color(f.chrome.muted));
    // Hover is looked up by key, so this has to be the key that bareButton gets below.
    if (f.c.pointer(key).hovered) content.background(f.chrome.hover);
    return widgets::bareButton(f.c, key, content, action,
                               {.label = caption, .tooltip = tooltip, .keepFocus = true})
        .shrink(0);
}

// Also drawn while the view is still loading, so it may not rely on the rows or the commit being
// there.
ui::El commitBar(Frame& f) {
    CommitView& v = *f.view;
    ChangesEnv& env = f.env.bar;
    // One open file is enough to offer collapsing. Expanding is offered when every file is folded,
    // and also when there are no files.
    const bool anyOpen =
        std::ranges::any_of(v.files, [](const CommitFile& x) { return !x.folded; });
    // An owning pointer in a click action would keep a closed view alive; with a weak one the
    // click does nothing once the view is gone.
    auto weak = std::weak_ptr<CommitView>(f.view);
    ui::El bar = ui::row()
                     .fillWidth()
                     .height(std::max(30.f, 18 + f.textSize))
                     .shrink(0)
                     .padding(0, 8)
                     .gap(2)
                     .align(ui::Align::Center)
                     .background(f.chrome.bg)
                     .borderBottom(1, f.chrome.line);
    bar.child(barButton(f.c, env, anyOpen ? collapseIcon : expandIcon,
                        copy(f.c, anyOpen ? CommitCollapseAll() : CommitExpandAll()), false,
                        ui::ActionFn::make(f.c.arena(), [weak, anyOpen] {
                            // Uses the state the button was drawn with, so the click does what its
                            // label said.
                            if (auto v = weak.lock()) v->foldAll(anyOpen);
                        })));
    // The action outlives the Frame, so it takes the address of the environment itself, which must
    // still exist when the click comes.
    CommitTabEnv* tab = &f.env;
    for (bool unified : {false, true}) {
        bar.child(barButton(f.c, env, unified ? unifiedIcon : sideBySideIcon,
                            copy(f.c, unified ? CompareUnified() : CompareSideBySide()),
                            v.unified == unified,
                            ui::ActionFn::make(f.c.arena(), [weak, unified, tab] {
                                auto v = weak.lock();
                                if (!v) return;
                                v->unified = unified;
                                // The two layouts have different rows: a replaced line is one row
                                // side by side but two in unified. The rows are therefore rebuilt
                                // at the next draw.
                                v->dirty = true;
                                tab->saveUnified(unified);
                            })));
    }
    bar.child(ui::box().grow());
    // Before loading ends the totals would read as zero, so they are left out.
    if (v.loaded) {
        int64_t added = 0, deleted = 0;
        for (const CommitFile& x : v.files) {
            added += x.added;
            deleted += x.deleted;
        }
        bar.child(counts(f.c, f.scheme, added, deleted));
    }
    return bar;
}

// Switches the message between subject and full body. The view isn't marked dirty, because the
// message stays one row and only its content changes.
ui::El moreButton(Frame& f) {
    CommitView& v = *f.view;
    const ui::Key key = f.key / "more";
    const std::string_view label = copy(f.c, v.more ? CommitHideMessage() : CommitShowMessage());
    ui::El content = ui::box()
                         .size(20, 20)
                         .radius(4)
                         .align(ui::Align::Center)
                         .justify(ui::Justify::Center)
                         .transition()
                         .child(chevronIcon(14, f.chrome.muted, v.more ? 180 : 0));
    if (f.c.pointer(key).hovered) content.background(f.chrome.hover);
    auto weak = std::weak_ptr<CommitView>(f.view);
    return widgets::bareButton(f.c, key, content,
                               ui::ActionFn::make(f.c.arena(),
                                                  [weak] {
                                                      if (auto v = weak.lock()) v->more = !v->more;
                                                  }),
                               {.label = label, .tooltip = label, .keepFocus = true});
}

// The list's message row: picture, author, date and text, with the buttons at the right.
ui::El commitMessage(Frame& f) {
    CommitView& v = *f.view;
    // A worktree view has no commit to describe. Its message row stays in the list but takes no
    // height.
    if (v.worktree()) return ui::box().fillWidth().height(0);
    const Commit& cm = v.commit;
    ui::El author = ui::row()
                        .gap(6)
                        .align(ui::Align::Center)
                        .child(ui::text(copy(f.c, cm.author))
                                   .weight(700)
                                   .color(f.chrome.text)
                                   .shrink(1)
                                   .minWidth(0));
    // A body without a line break has nothing more to unfold, so it gets no chevron.
    if (v.body.find('\n') != std::string::npos) author.child(moreButton(f));
    // Collapsed, the last text is the subject cut to one line; expanded, it is the whole body.
    ui::El details = ui::column()
                         .grow()
                         .minWidth(0)
                         .gap(4)
                         .child(author)
                         .child(ui::text(copy(f.c, commitTime(cm.when) + " \u00b7 " + cm.email))
                                    .fontSize(f.textSize)
                                    .color(f.chrome.muted)
                                    .maxLines(1)
                                    .shrink(1)
                                    .minWidth(0))
                         .child(ui::text(copy(f.c, v.more ? v.body : cm.subject))
                                    .color(f.chrome.text)
                                    .maxLines(v.more ? 0 : 1)
                                    .marginTop(6));
    ui::El buttons = ui::row().gap(4).shrink(0).align(ui::Align::Start);
    CommitTabEnv* tab = &f.env;
    if (!v.github.empty()) {
        // The page address is the view's base, "/commit/" and the full hash. It serves as the
        // tooltip from the arena, while the action keeps a string of its own for the later click.
        const std::string_view url = copy(f.c, v.github + "/commit/" + cm.hash);
        buttons.child(textButton(
            f, copy(f.c, MenuOpenOnGitHub()), url,
            ui::ActionFn::make(f.c.arena(), [tab, url = std::string(url)] { tab->openUrl(url); })));
    }
    // Taken as a pointer because the action runs after this frame. The full hash goes to the
    // clipboard and only the short one into the notice.
    ui::Clipboard* clipboard = &f.c.clipboard();
    buttons.child(textButton(
        f, copy(f.c, CommitCopySHA()), copy(f.c, cm.hash),
        ui::ActionFn::make(f.c.arena(), [clipboard, tab, hash = cm.hash, shortHash = cm.shortHash] {
            clipboard->setText(hash);
            tab->notify(CommitCopied(shortHash));
        })));
    return ui::row()
        .fillWidth()
        .padding(16)
        .gap(12)
        .background(f.scheme.bg)
        .child(avatar(f.c, f.env.avatars.get(), f.chrome, cm.email, 40, !v.github.empty()))
        .child(details)
        .child(buttons);
}

ui::El fileIconOf(Frame& f, std::string_view path) {
    if (f.env.icon) return f.env.icon(path, 16, f.chrome.muted);
    return fileIcon(16, f.chrome.muted);
}

// `index` is the file's place in the view's list; it must be valid now and is checked again when
// the click arrives.
ui::El fileHeader(Frame& f, uint32_t index) {
    CommitView& v = *f.view;
    const CommitFile& file = v.files[index];
    auto weak = std::weak_ptr<CommitView>(f.view);
    ui::El r = ui::row()
                   .fillWidth()
                   .height(std::max(32.f, 19 + f.fontSize))
                   .padding(0, 12)
                   .gap(8)
                   .align(ui::Align::Center)
                   .background(f.chrome.bg)
                   .borderTop(1, f.chrome.line)
                   .borderBottom(1, f.chrome.line)
                   .cursor(ui::Cursor::Hand)
                   .label(copy(f.c, file.path))
                   .states(file.folded ? ui::AccessStates{} : ui::states::Expanded)
                   .onClick([weak, index](int) {
                       auto v = weak.lock();
                       // The file list may have changed since the header was drawn, so the index
                       // is tested before use.
                       if (!v || index >= v->files.size()) return;
                       v->files[index].folded = !v->files[index].folded;
                       // Folding adds or removes the file's rows, so they have to be built again.
                       v->dirty = true;
                   })
                   .child(chevronIcon(14, f.chrome.muted, file.folded ? -90 : 0))
                   .child(fileIconOf(f, file.path))
                   .child(ui::text(copy(f.c, platform::sys::baseName(file.path)))
                              .color(f.chrome.text)
                              .maxWidth(320)
                              .shrink(0));
    // A file at the root gets no folder text, which would otherwise add an empty item and its gap.
    // A long folder shrinks, while the file name keeps its width.
    if (const std::string_view dir = folderOf(file.path); !dir.empty()) {
        r.child(ui::text(copy(f.c, dir))
                    .fontSize(f.textSize)
                    .color(f.chrome.muted)
                    .shrink(1)
                    .minWidth(0));
    }
    r.child(ui::box().grow());
    // Line counts mean nothing for a binary file.
    if (!file.binary) r.child(counts(f.c, f.scheme, file.added, file.deleted));
    return r;
}

// Copies the text itself, so callers can pass a temporary.
ui::El notice(Frame& f, std::string_view text) {
    return ui::box().fillWidth().padding(10, 16).child(
        ui::text(copy(f.c, text)).fontSize(f.textSize).color(f.chrome.muted));
}

// Stands for a run of unchanged lines. A click puts the gap's number into the file's `shown` set,
// and the rebuilt rows then hold the lines themselves.
ui::El gapRow(Frame& f, const DiffRow& row) {
    const CommitFile& file = f.view->files[row.file];
    // The same key the list gives this row, so that the hover read below belongs to it.
    const ui::Key key = rowKey(f.listKey, row);
    const std::string_view label = copy(f.c, CommitUnchangedLines(row.count));
    auto weak = std::weak_ptr<CommitView>(f.view);
    ui::El r = ui::row()
                   .key(key)
                   .fillWidth()
                   .height(std::max(28.f, 16 + f.textSize))
                   .padding(0, 12)
                   .gap(8)
                   .align(ui::Align::Center)
                   .background(f.c.pointer(key).hovered ? f.chrome.hover : f.style.empty)
                   .cursor(ui::Cursor::Hand)
                   .role(ui::Role::Button)
                   .label(label)
                   .onClick([weak, fileIndex = row.file, gap = row.gap](int) {
                       auto v = weak.lock();
                       if (!v || fileIndex >= v->files.size()) return;
                       // Inserting into a set makes a second click on the same gap harmless.
                       v->files[fileIndex].shown.insert(gap);
                       v->dirty = true;
                   })
                   .child(expandIcon(14, f.chrome.muted))
                   .child(ui::text(label).fontSize(f.textSize).color(f.chrome.muted).shrink(0));
    if (row.gap < file.hunks.size() && !file.hunks[row.gap].Section.empty()) {
        r.child(ui::text(copy(f.c, file.hunks[row.gap].Section))
                    .font({.family = copy(f.c, f.style.font), .size = f.textSize})
                    .color(f.chrome.muted)
                    .shrink(1)
                    .minWidth(0));
    }
    return r;
}

// A line number, drawn rather than laid out as text so that selecting the
// code leaves the numbers out.
ui::El lineNumber(Frame& f, int64_t n, float width, ui::Color background) {
    ui::El box = ui::box().width(width).height(f.style.line).shrink(0).background(background);
    // A line that this side lacks still gets its coloured box, so the code beside it stays
    // aligned.
    if (n <= 0) return box;
    platform::text::TextStyle ts;
    ts.family = f.style.font;
    ts.size = f.style.size - 1;
    // One size below the code, the size at which `digit` was measured; otherwise the numbers might
    // not fit the column.
    const platform::text::LayoutRef layout = f.c.textSystem().shape(fmt::format("{}", n), ts);
    const platform::text::Metrics m = f.c.textSystem().metrics(ts);
    const ui::Font font{.family = copy(f.c, f.style.font), .size = f.style.size - 1};
    const ui::Color color = f.style.theme.LineNumber;
    // Painting happens after this function returns, so the layout and the font are captured by
    // value and the family name lives in the arena.
    return box.child(ui::painter([layout, m, font, color](ui::Painter& p, const ui::PaintArgs& a) {
                         // Right-aligned, 8 from the edge. With digits 6 wide, a two-digit column
                         // is 28 wide, and 42 starts at 28 − 8 − 12 = 8.
                         const float x = a.box.right() - 8 - layout->width();
                         // The baseline that centres ascent and descent in the row: height 20,
                         // ascent 11 and descent 3 give (20 − 14) / 2 + 11 = 14 below the top. It
                         // is rounded when drawn, so that it falls on a whole unit.
                         const float y =
                             a.box.y + (a.box.h - (m.ascent + m.descent)) / 2 + m.ascent;
                         p.text({x, std::round(y)}, layout, font, color);
                     })
                         .grow()
                         .passThrough());
}

// A zero basis and minimum width keep a long line from widening its column; the spans don't
// shrink, so the excess is clipped. A line outside the text has no spans and leaves an empty row
// of full height.
ui::El code(Frame& f, const FileText& side, int64_t line) {
    ui::El r = ui::row()
                   .grow()
                   .basis(0)
                   .minWidth(0)
                   .height(f.style.line)
                   .padding(0, 10)
                   .align(ui::Align::Center)
                   .clipHorizontal();
    // One copy serves all spans of the line.
    const std::string_view family = copy(f.c, f.style.font);
    // The spans are a temporary that ends with the loop, while the elements live on, so each text
    // is copied.
    for (const CodeSpan& s : f.style.spans(side, line)) {
        r.child(ui::text(copy(f.c, s.text))
                    .font({.family = family,
                           .size = f.style.size,
                           .weight = s.bold ? 700 : 0,
                           .italic = s.italic})
                    .color(s.color.set() ? s.color : f.style.theme.Text)
                    .shrink(0));
    }
    return r;
}

// One side of a side-by-side row. Growing from a zero basis gives both halves the same width
// whatever their text.
ui::El lineHalf(Frame& f, const FileText& side, int64_t line, float gutter, ui::Color lineBg,
                ui::Color gutterBg) {
    ui::El half = ui::row().grow().basis(0).minWidth(0);
    // Lines count from 1, so 0 marks a side without a counterpart. It gets the `empty` colour and
    // no number, whatever colours were passed.
    if (line == 0) return half.minHeight(f.style.line).background(f.style.empty);
    return half.background(lineBg)
        .child(lineNumber(f, line, gutter, gutterBg))
        .child(code(f, side, line));
}

ui::El lineRow(Frame& f, const DiffRow& row) {
    const CommitFile& file = f.view->files[row.file];
    // Worked out from the whole file, not this row, so that the code of all its rows starts at the
    // same place.
    const float gutter = f.style.gutter(file);
    const ui::Color plain = f.style.theme.Background;
    const bool changed = row.kind == RowKind::changed;
    ui::El r = ui::row().fillWidth().minHeight(f.style.line).background(plain);
    if (f.view->unified) {
        const bool added = changed && row.newLine > 0;
        const bool deleted = changed && !added;
        const ui::Color lineBg = added ? f.style.addLine : deleted ? f.style.delLine : plain;
        const ui::Color gutterBg = added ? f.style.addGutter : deleted ? f.style.delGutter : plain;
        return r.background(lineBg)
            .child(lineNumber(f, row.oldLine, gutter, gutterBg))
            .child(lineNumber(f, row.newLine, gutter, gutterBg))
            .child(deleted ? code(f, file.oldText, row.oldLine)
                           : code(f, file.newText, row.newLine));
    }
    // Side by side, a changed row tints its old half as deleted and its new half as added;
    // lineHalf drops the tint where a half has no line. An added line with old number 0 thus shows
    // an empty left half.
    return r
        .child(lineHalf(f, file.oldText, row.oldLine, gutter, changed ? f.style.delLine : plain,
                        changed ? f.style.delGutter : plain))
        .child(ui::box().width(1).shrink(0).background(f.chrome.line))
        .child(lineHalf(f, file.newText, row.newLine, gutter, changed ? f.style.addLine : plain,
                        changed ? f.style.addGutter : plain));
}

ui::El hunkActions(Frame& f, const DiffRow& row) {
    if (!f.env.host) return ui::box().fillWidth();
    const CommitView& v = *f.view;
    HunkFile file;
    file.root = v.root;
    // Tells the staged view from other views by its special hash.
    file.staged = v.commit.hash == kStaged;
    file.path = v.files[row.file].path;
    // Finds the hunk when asked instead of keeping a pointer to it, since the files can be
    // reloaded in between. It gives null if the view is gone, the index now holds another path, or
    // there is no hunk `k`. A pointer it returns is good only until the view's files change.
    file.hunkAt = [weak = std::weak_ptr<CommitView>(f.view), index = row.file,
                   path = file.path](size_t k) -> const diff::PatchHunk* {
        auto v = weak.lock();
        if (!v || index >= v->files.size() || v->files[index].path != path) return nullptr;
        const auto& hunks = v->files[index].hunks;
        return k < hunks.size() ? &hunks[k] : nullptr;
    };
    return hunkRow(f.c, f.env.host, f.chrome, file, row.gap);
}

// Without a default label a compiler can warn about a RowKind that has no case; the box at the end
// covers values outside the enum.
ui::El diffRow(Frame& f, const DiffRow& row) {
    switch (row.kind) {
        case RowKind::message:
            return commitMessage(f);
        case RowKind::fileHeader:
            return fileHeader(f, row.file);
        case RowKind::binary:
            return notice(f, PreviewBinary());
        case RowKind::unreadable:
            return notice(f, CommitDiffUnreadable());
        case RowKind::gap:
            return gapRow(f, row);
        case RowKind::unchanged:
        case RowKind::changed:
            return lineRow(f, row);
        case RowKind::hunkActions:
            return hunkActions(f, row);
    }
    return ui::box();
}

// The measure given to codeStyle. It uses the same text system that lineNumber draws with, so
// column widths match the drawn digits.
float textWidth(ui::Context& c, std::string_view text, std::string_view family, float size) {
    platform::text::TextStyle ts;
    ts.family = std::string(family);
    ts.size = size;
    return c.textSystem().shape(text, ts)->width();
}

}  // namespace

std::string commitTime(int64_t when) {
    const time_t t = static_cast<time_t>(when);
    struct tm local {};
    // Fails for a time whose year doesn't fit `tm`, which gives an empty string.
    if (!localtime_r(&t, &local)) return {};
    // `tm` counts years from 1900 and months from 0. In a UTC zone, 0 gives "1970-01-01 00:00".
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min);
}

ui::El counts(ui::Context& c, const theme::Scheme& scheme, int64_t added, int64_t deleted) {
    // The same rule as Frame::textSize, repeated because this function is called without a Frame.
    const float size = std::max(c.theme().fontSize - 1, 8.f);
    auto colorOf = [&](editor::TokenKind kind) {
        // A scheme may leave a token kind without a style; its total is then drawn in the muted
        // colour.
        const auto& style = scheme.tokens[static_cast<size_t>(kind)];
        return style ? style->Color : theme::chrome(scheme).muted;
    };
    return ui::row()
        .gap(6)
        .shrink(0)
        .child(ui::text(copy(c, fmt::format("+{}", added)))
                   .fontSize(size)
                   .color(colorOf(editor::TokenKind::Inserted)))
        .child(ui::text(copy(c, fmt::format("\u2212{}", deleted)))
                   .fontSize(size)
                   .color(colorOf(editor::TokenKind::Deleted)));
}

ui::El commitTab(ui::Context& c, App& a, Doc& d, CommitTabEnv& env) {
    const auto view = std::dynamic_pointer_cast<CommitView>(d.commit);
    // With no commit view in the document, no scheme or no settings there is nothing to draw with,
    // so the tab is a blank box that still fills its place.
    if (!view || !env.scheme || !a.set) return ui::box().grow();
    const ui::Key key(d.keyAny);
    // Focus moving into this tab makes it the current one. Testing for the current document first
    // avoids calling show again on every frame.
    if (c.focusWithin(key) && a.current().get() != &d) a.show(d.shared_from_this());
    const theme::Scheme& scheme = *env.scheme;
    const float fontSize = c.theme().fontSize;
    // The initializers follow the order of Frame's members. codeStyle runs here once, and all rows
    // share its result.
    Frame f{c,
            env,
            view,
            scheme,
            theme::chrome(scheme),
            codeStyle(*a.set, scheme, c.theme(),
                      [&c](std::string_view text, std::string_view family, float size) {
                          return textWidth(c, text, family, size);
                      }),
            key,
            key / "rows",
            std::max(fontSize - 1, 8.f),
            fontSize};
    // Has to come before commitBar, whose buttons read the chrome and accent from `env.bar`.
    env.bar.chrome = f.chrome;
    env.bar.accent = scheme.accent;
    ui::El tab = ui::column().key(key).grow().fillWidth().background(scheme.bg).child(commitBar(f));
    if (!view->loaded) return tab;
    // Must precede everything below: the row count, the search for `at` and the callbacks all read
    // `rows`.
    if (view->dirty) view->buildRows();
    const ui::Key listKey = f.listKey;
    ui::ListRows rows;
    rows.count = view->rows.size();
    rows.estimate = f.style.line;
    if (!view->at.empty()) {
        for (size_t i = 0; i < view->rows.size(); i++) {
            const DiffRow& r = view->rows[i];
            if (r.kind == RowKind::fileHeader && view->files[r.file].path == view->at) {
                rows.scrollTo = static_cast<std::ptrdiff_t>(i);
                rows.align = ui::RowAlign::Start;
                break;
            }
        }
        // Cleared even if no header matched, so the request acts once and later frames leave the
        // user's scrolling alone.
        view->at.clear();
    }
    // The callbacks refer to the local Frame and index the view's rows, so they may run only while
    // the Frame lives and the rows stay unchanged.
    const auto build = [&f](size_t i) { return diffRow(f, f.view->rows[i]); };
    const auto keyAt = [&f, listKey](size_t i) { return rowKey(listKey, f.view->rows[i]); };
    const auto header = [&f](size_t i) { return f.view->rows[i].kind == RowKind::fileHeader; };
    rows.build = build;
    rows.key = keyAt;
    rows.isHeader = header;
    return tab.child(ui::virtualList(listKey, rows)
                         .grow()
                         .fillWidth()
                         .selectable()
                         .label(copy(c, view->title())));
}

}  // namespace tolva::app::git
