/*
 * Draws a preview tab and opens one. On every frame previewTab refreshes the preview, brings its
 * options up to date and lists its parts as rows of a virtual list. Following a fragment link only
 * stores the anchor; the next draw moves it to `heading` and either scrolls to the part that the
 * heading begins or lets the block hook mark the spot with a box, to which the frame after
 * scrolls. openPreview finds or makes the tab in the right group and sets the focus.
 */
#include "app/ui/markdown/preview_tab.h"

#include <algorithm>
#include <cctype>

#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/layout.h"
#include "app/ui/markdown/links.h"
#include "editor/syntax/languages.h"
#include "editor/syntax/theme.h"
#include "platform/sys/files.h"
#include "platform/ui/palette.h"
#include "platform/ui/virtual_list.h"

namespace tolva::app::markdown {
namespace {

// Longer code blocks are shown in one colour.
constexpr std::size_t kMaxHighlighted = 64 << 10;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Empty for an untitled or vanished source, and relative links and images then lead nowhere.
std::string folderOf(const Doc* src) {
    if (!src || src->path.empty()) return {};
    return std::string(platform::sys::folderOf(src->path));
}

// Colours of a fenced block by the editor's tokenizer for its language.
std::vector<md::CodeColor> highlight(const editor::Theme& theme, std::string_view language,
                                     std::string_view code) {
    std::vector<md::CodeColor> out;
    const editor::Language* lang = editor::LanguageNamed(language);
    if (!lang || !lang->Tokenizer || code.size() > kMaxHighlighted) return out;
    std::vector<editor::Token> toks;
    std::uint64_t state = 0;
    std::size_t at = 0;
    while (at <= code.size()) {
        std::size_t nl = code.find('\n', at);
        std::size_t end = nl == std::string_view::npos ? code.size() : nl;
        toks.clear();
        // The state returned for one line goes into the next, so a construct spanning lines keeps
        // its colour.
        state = lang->Tokenizer->Tokenize(code.substr(at, end - at), state, toks);
        // Token ends count from the line's start and are shifted to offsets in the whole block: in
        // "a\nbc" the second line starts at 2, so a token ending at 2 there is stored as 4.
        for (const editor::Token& t : toks)
            out.push_back({std::uint32_t(at + std::size_t(std::max<int64_t>(t.End, 0))),
                           theme.TokenColor(t.Kind)});
        if (nl == std::string_view::npos) break;
        out.push_back({std::uint32_t(nl + 1), theme.Text});
        at = nl + 1;
    }
    return out;
}

// The preview's address keeps the keys of several open previews apart.
ui::Key anchorKey(const MdPreview& p) {
    return ui::Key(reinterpret_cast<std::uintptr_t>(&p)) / "anchor";
}

// Scrolls the list to the box the block hook added at a heading last frame.
void revealAnchor(ui::Context& c, MdPreview& p, ui::Key list) {
    if (!p.reveal) return;
    p.reveal = false;
    ui::Rect box = c.boundsOf(anchorKey(p)), view = c.boundsOf(list);
    // Bounds that are empty and at the origin mean the box was not laid out. Emptiness alone would
    // not do, since the marker has no content.
    if (box.empty() && box.x == 0 && box.y == 0) return;
    ui::ListPosition at = ui::listPosition(c, list);
    // The box's distance from the list's top is added to the current offset: offset 300, box at
    // 180 and list at 40 give 440.
    ui::scrollList(c, list, at.offset + double(box.y - view.y));
}

}  // namespace

bool isHeading(const md::Document& doc, std::size_t block, std::string_view anchor) {
    return doc.isHeading(block) && md::slug(doc.plainText(block)) == lower(anchor);
}

const md::Options& previewOptions(ui::Context& c, MdPreview& p, PreviewEnv& env) {
    auto src = p.source();
    std::string dir = folderOf(src.get());
    // The closures below capture the folder and the environment, so a change of either needs new
    // options. Otherwise they are reused across frames.
    if (!p.opts || dir != p.dir || p.optsEnv != &env) {
        p.dir = dir;
        p.optsEnv = &env;
        // The images of the old folder or window go with their loader.
        p.images = std::make_unique<md::FileImages>(env.poster, env.storeImage, env.releaseImage);
        MdPreview* self = &p;
        md::Options o;
        // A pointer to the preview's own theme, so the cached options see the theme rebuilt below
        // on every frame.
        o.theme = &p.theme;
        o.image = [dir, self](std::string_view src) {
            auto file = imageFile(dir, src);
            if (file && self->images) return self->images->get(*file);
            md::Image none;
            none.state = md::Image::State::failed;
            return none;
        };
        // Held weakly, so a preview does not keep the window's services alive. The environment
        // must be owned by a shared pointer, or this stays empty and web and file links do
        // nothing.
        std::weak_ptr<PreviewEnv> weakEnv = env.weak_from_this();
        o.link = [self, weakEnv](std::string_view target) {
            auto env = weakEnv.lock();
            LinkActions act;
            act.anchor = [self](std::string_view a) { self->anchor.assign(a); };
            if (env) act.browse = env->browse;
            act.open = [env](const std::string& path) {
                if (auto a = env ? env->app.lock() : nullptr; a && env->open) env->open(*a, path);
            };
            followLink(self->dir, target, act);
        };
        o.block = [self](ui::Context& c, const md::Document& doc, std::size_t i,
                         std::vector<ui::El>& before) {
            if (self->heading.empty() || !isHeading(doc, i, self->heading)) return false;
            before.push_back(ui::box().key(anchorKey(*self)));
            // Cleared at the first match, so a later heading with the same slug adds no second
            // box. The rebuild brings the frame in which revealAnchor can read the box's position.
            self->heading.clear();
            self->reveal = true;
            c.rebuild();
            return false;
        };
        p.opts = std::move(o);
    }
    ui::Theme t = c.theme();
    // The body keeps the toolkit's size (the window's base theme is its
    // palette), not `ui_font_size`.
    if (env.view) t.fontSize = ui::defaultTheme(t.dark).fontSize;
    p.theme = md::defaultTheme(t);
    auto a = env.app.lock();
    if (a && a->set && !a->set->ContentFont.empty()) p.theme.codeFamily = a->set->ContentFont;
    const theme::Scheme* scheme = env.view ? env.view->scheme : nullptr;
    if (scheme) {
        std::shared_ptr<const editor::Theme> code = theme::editorTheme(*scheme);
        p.theme.codeText = code->Text.set() ? code->Text : t.text;
        // The callback shares ownership of the editor theme, which would otherwise end with this
        // block.
        p.theme.highlight = [code](std::string_view lang, std::string_view text) {
            return highlight(*code, lang, text);
        };
    }
    return *p.opts;
}

ui::El previewTab(ui::Context& c, const std::shared_ptr<Doc>& d, PreviewEnv& env) {
    MdPreview* p = previewOf(*d);
    if (!p) return ui::box();
    // Set before refresh, which may start a background parse through it.
    if (env.poster) p->poster = env.poster();
    p->refresh(c.now(), [&c](Clock::Duration t) { c.requestFrameAt(t); });
    const md::Options& opts = previewOptions(c, *p, env);

    const ui::Key key(d->keyAny);
    const ui::Key list = key / "list";
    const theme::Scheme* scheme = env.view ? env.view->scheme : nullptr;
    ui::El col = ui::column().key(key).grow().fillWidth().minHeight(0).background(
        scheme ? scheme->bg : c.theme().background);
    // Focus inside the preview makes it the window's current document.
    if (auto a = env.app.lock(); a && c.focusWithin(key) && a->current() != d) a->show(d);

    // An anchor is looked for during one draw: a heading left unfound is overwritten here, usually
    // with an empty string.
    p->heading = std::move(p->anchor);
    p->anchor.clear();
    revealAnchor(c, *p, list);
    const std::vector<MdPart>& parts = p->parts();
    ui::ListRows rows;
    const md::Document* doc = p->document();
    // A part's first heading is found through the parse even when its row is not built. Any other
    // heading is left to the block hook.
    if (p->cutMode() && doc && !p->heading.empty()) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].head <= 0 || !isHeading(*doc, std::size_t(parts[i].head), p->heading))
                continue;
            rows.scrollTo = std::ptrdiff_t(i);
            rows.align = ui::RowAlign::Start;
            p->heading.clear();
            break;
        }
    }
    const float fs = p->theme.fontSize;
    auto rowKey = [&](std::size_t i) { return parts[i].row; };
    auto build = [&](std::size_t i) {
        const MdPart& part = parts[i];
        // Each part is rendered by itself, so the space between blocks that a cut took away is put
        // back as padding. A part begun by a heading gets the larger of the block and heading
        // spacing; the outer ends get 24.
        float top = i == 0 ? 24 : p->theme.blockSpacing * fs;
        if (i > 0 && doc && part.head > 0) {
            int level = std::clamp(doc->level(std::size_t(part.head)), 1, 6);
            top = std::max(top, p->theme.headingTop[std::size_t(level - 1)] * fs);
        }
        float bottom = i + 1 == parts.size() ? 24 : 0;
        return ui::column()
            .fillWidth()
            .padding(top, 32, bottom, 32)
            .child(md::view(c, part.row / "md", part.text, opts));
    };
    rows.count = parts.size();
    rows.revision = p->revision();
    rows.estimate = 20 * fs;
    rows.key = rowKey;
    rows.build = build;
    const std::string title = p->title();
    col.child(
        ui::virtualList(list, rows).grow().fillWidth().minHeight(0).label(c.arena().copy(title)));
    return col;
}

void openPreview(App& a, Doc& src, bool toTheSide) {
    std::shared_ptr<Group> g = a.groupOf(&src);
    if (!g || !isMarkdown(src)) return;
    std::shared_ptr<Doc> source = src.shared_from_this();
    std::shared_ptr<Group> target = g;
    if (toTheSide) {
        // A single group is first split into two columns, so that there is a side to open on.
        if (a.groups.size() == 1) {
            auto all = layouts();
            auto two = std::find_if(all.begin(), all.end(),
                                    [](const Layout& l) { return l.cols == 2 && l.rows == 1; });
            a.setLayout(two != all.end() ? *two : all.front());
        }
        int at = a.groupIndex(g.get());
        // Wraps round: of three groups, the one at index 2 opens its previews in group 0.
        target = a.groups[std::size_t(at + 1) % a.groups.size()];
    }
    std::shared_ptr<Doc> preview;
    for (const auto& d : target->docs)
        if (MdPreview* p = previewOf(*d); p && p->source() == source) preview = d;
    if (!preview) {
        preview = newDoc("", "");
        preview->kind = DocKind::preview;
        auto view = std::make_shared<MdPreview>(source);
        // Shown at once, so a new tab need not wait for its first refresh.
        view->show(source->state.Document->String(), source->state.Document->Version());
        preview->preview = view;
        target->docs.push_back(preview);
    }
    if (toTheSide) {
        // The preview becomes its group's visible tab without taking the focus, which goes back to
        // the source.
        target->active = target->indexOf(preview.get());
        a.show(source);
    } else {
        a.show(preview);
    }
}

}  // namespace tolva::app::markdown
