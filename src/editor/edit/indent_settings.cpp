/*
 * Works out an editor's tab size, its choice between tabs and spaces, and the text of one
 * indentation level. An explicit option comes first, then detection from the text if the options
 * ask for it, then the language, and last a width of 4 with spaces. Detection is cached, because
 * these questions all may need it.
 */
#include "editor/edit/indent_settings.h"

#include <algorithm>

#include "editor/editor.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {

namespace {

// Detection reads no further than this into a document.
constexpr int64_t kDetectBytes = 65536;
// The widest tab stop the view lays out.
constexpr int64_t kMaxTabSize = 16;

int64_t tabStop(int64_t width) {
    return std::clamp<int64_t>(width, 1, kMaxTabSize);
}

}  // namespace

int64_t languageTabSize(const Language* language) {
    return language && language->TabSize > 0 ? tabStop(language->TabSize) : 4;
}

Indentation Editor::detectIndent() {
    if (!view.buf) return {};
    Buffer& buf = *view.buf;
    const uint64_t sets = buf.setCount();
    const Language* language = buf.Language();
    IndentCache& c = indentCache;
    // The key is the buffer, its set count and its language, so ordinary edits keep the result. A
    // buffer that has been destroyed locks to null and cannot match the non-null one here.
    if (c.known && c.buf.lock() == view.buf && c.sets == sets && c.language == language)
        return c.found;
    const rope::Text text = buf.textAndVersion().first;
    const std::string head = text.Slice(0, std::min(text.Len(), kDetectBytes));
    // The qualifier is needed because the member of the same name hides the free function.
    c = {editor::detectIndent(head, language && language->HardTabs), sets, view.buf, language,
         true};
    return c.found;
}

int64_t Editor::tabSize() {
    if (options.tabSize > 0) return tabStop(options.tabSize);
    if (options.indent == IndentStyle::detect) {
        const Indentation found = detectIndent();
        // Detected tabs carry a width of 0, so their size comes from the language below.
        if (found.Style == IndentStyle::spaces && found.Width > 0) return tabStop(found.Width);
    }
    return languageTabSize(view.buf ? view.buf->Language() : nullptr);
}

bool Editor::hardTabs() {
    const Language* language = view.buf ? view.buf->Language() : nullptr;
    // A style outside the enumeration matches no case and falls through to the language, as none
    // does.
    switch (options.indent) {
        case IndentStyle::spaces:
            return false;
        case IndentStyle::tabs:
            return true;
        case IndentStyle::detect:
            if (const Indentation found = detectIndent(); found.Style != IndentStyle::none) {
                return found.Style == IndentStyle::tabs;
            }
            break;
        case IndentStyle::none:
            break;
    }
    return language && language->HardTabs;
}

std::string Editor::indentUnit() {
    if (hardTabs()) return "\t";
    // tabSize() is at least 1 on all its paths, so the unit is not empty.
    return std::string(static_cast<size_t>(tabSize()), ' ');
}

}  // namespace tolva::editor
