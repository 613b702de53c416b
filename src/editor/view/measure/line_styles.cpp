/*
 * Gives chosen lines their own font and row height. A host's list is cut down to lines the text
 * has and kept in line order, so a line's style can be found by binary search. Each style is
 * served by a sub-view, a second ViewState fed from the main one and shared by styles of equal
 * font and multiple. When `stylesDirty` is set, refreshLineHeights brings the sub-views up to date
 * and hands their row heights on. After an edit moveLineStyles must run before settleLineStyles,
 * which turns the moved offsets back into line numbers.
 */
#include "editor/view/measure/line_styles.h"

#include <algorithm>
#include <ranges>

#include "editor/document/changelog.h"
#include "editor/editor.h"

namespace tolva::editor {

namespace text = platform::text;

std::array<Face, kTokenKindCount> themeFaces(const Theme& theme) {
    std::array<Face, kTokenKindCount> faces{};
    for (size_t k = 0; k < faces.size(); ++k)
        faces[k] = faceOf(theme.Tokens[k].Bold, theme.Tokens[k].Italic);
    return faces;
}

std::vector<AppLineStyle> appLineStyles(const rope::Text& t, std::vector<LineStyle> list) {
    std::vector<AppLineStyle> out;
    out.reserve(list.size());
    for (LineStyle& s : list) {
        if (s.Line < 0 || s.Line >= t.LineCount()) continue;
        const int64_t at = t.LineStart(s.Line);
        out.push_back({std::move(s), at});
    }
    std::ranges::stable_sort(out, {}, [](const AppLineStyle& s) { return s.style.Line; });
    // The last one given for a line holds: keep the last of each run.
    std::vector<AppLineStyle> kept;
    kept.reserve(out.size());
    for (size_t i = 0; i < out.size(); i++) {
        if (i + 1 < out.size() && out[i + 1].style.Line == out[i].style.Line) continue;
        kept.push_back(std::move(out[i]));
    }
    return kept;
}

const AppLineStyle* lineStyle(const ViewState& v, int64_t line) {
    const auto it = std::ranges::lower_bound(v.lineStyles, line, {},
                                             [](const AppLineStyle& s) { return s.style.Line; });
    return it != v.lineStyles.end() && it->style.Line == line ? &*it : nullptr;
}

namespace {

// The style's font with what it leaves unset taken from the view's.
text::TextStyle filledFont(const ViewState& v, text::TextStyle f) {
    if (f.family.empty()) f.family = v.font.family;
    // Tested as "not above 0", so that a negative size or NaN counts as unset too.
    if (!(f.size > 0)) f.size = v.font.size;
    if (f.weight == 0) f.weight = v.font.weight;
    if (!f.italic) f.italic = v.font.italic;
    if (f.features.empty()) f.features = v.font.features;
    if (f.language.empty()) f.language = v.font.language;
    return f;
}

}  // namespace

ViewState& styledView(ViewState& v, const text::TextStyle& font, float multiple) {
    text::TextStyle f = filledFont(v, font);
    // With 20 px rows on 13 px text the ratio is 20/13, so a 26 px style gets 40 px rows.
    if (!(multiple > 0)) multiple = v.font.size > 0 ? v.lineHeight / v.font.size : 0;
    auto it = std::ranges::find_if(
        v.styleViews, [&](const StyleView& s) { return s.height == multiple && s.font == f; });
    if (it == v.styleViews.end()) {
        v.styleViews.push_back({f, multiple, v.styleGen, std::make_shared<ViewState>()});
        // The push may have moved the elements, so the iterator is taken anew. The ViewState sits
        // behind a pointer and stays where it is.
        it = v.styleViews.end() - 1;
        setTextSystem(*it->view, v.sys);
    }
    it->gen = v.styleGen;
    ViewState& sub = *it->view;
    // Compared before the fields below are overwritten, since afterwards the change could no
    // longer be seen.
    if (sub.buf != v.buf || sub.version != v.version || sub.highlighter != v.highlighter) {
        dropLineCaches(sub);
        sub.layout->lineHeights().setLineCount(v.text.LineCount());
        resetWraps(sub);
    }
    sub.buf = v.buf;
    sub.text = v.text;
    sub.version = v.version;
    sub.highlighter = v.highlighter;
    sub.repls = v.repls;
    sub.replCross = v.replCross;
    sub.contents = v.contents;
    sub.inlays = v.inlays;
    setStyle(sub, f, v.tabSize, multiple, v.scale);
    sub.theme = v.theme;
    // A theme that changes no bold or italic keeps the layouts.
    if (const auto faces = themeFaces(v.theme); faces != sub.faces) {
        sub.faces = faces;
        sub.styled = std::ranges::any_of(faces, [](Face x) { return x != Face::base; });
        dropLayouts(sub);
    }
    setWrap(sub, v.wrap, v.wrapWidth);
    return sub;
}

void refreshLineHeights(ViewState& v) {
    if (!v.stylesDirty) return;
    v.stylesDirty = false;
    Heights& h = v.layout->lineHeights();
    // An emptied list must get past this while heights or sub-views are left over from the old
    // one.
    if (v.lineStyles.empty() && h.styles().empty() && v.styleViews.empty()) return;
    v.styleGen++;
    std::vector<StyledRow> rows;
    rows.reserve(v.lineStyles.size());
    for (const AppLineStyle& s : v.lineStyles) {
        const ViewState& sub = styledView(v, s.style.Font, s.style.LineHeight);
        rows.push_back({s.style.Line, sub.lineHeight});
    }
    h.setStyles(std::move(rows));
    // Sub-views the loop did not touch still carry an older `gen`.
    std::erase_if(v.styleViews, [&v](const StyleView& s) { return s.gen != v.styleGen; });
}

void moveLineStyles(ViewState& v, const std::vector<AppliedChange>& changes) {
    if (v.lineStyles.empty()) return;
    for (AppLineStyle& s : v.lineStyles)
        s.at = mapOffset(s.at, changes, true);
    v.stylesDirty = true;
}

void settleLineStyles(ViewState& v) {
    for (AppLineStyle& s : v.lineStyles) {
        s.style.Line = v.text.LineOf(std::clamp<int64_t>(s.at, 0, v.text.Len()));
        s.at = v.text.LineStart(s.style.Line);
    }
    const auto dup = std::ranges::unique(
        v.lineStyles,
        [](const AppLineStyle& a, const AppLineStyle& b) { return a.style.Line == b.style.Line; });
    v.lineStyles.erase(dup.begin(), dup.end());
}

}  // namespace tolva::editor
