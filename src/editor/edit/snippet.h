#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "editor/document/buffer.h"
#include "editor/document/change.h"
#include "editor/document/selection.h"

namespace tolva::editor {

class Editor;

// A byte range belonging to a tab stop; fields of one stop mirror each other.
// In a snippet the range is within its text; in a live session it is within
// the document and `site` is the insertion (cursor) it belongs to.
struct SnippetField {
    int64_t id = 0;
    int64_t start = 0;
    int64_t end = 0;
    int64_t site = 0;

    bool operator==(const SnippetField&) const = default;
};

// A text with tab stops. Hosts only read its text; the zero snippet inserts
// nothing and leaves a caret.
struct Snippet {
public:
    Snippet() = default;

    // A snippet from its text, its fields (ordered, not overlapping, within
    // the text) and the order Tab visits the stops, the last being the final
    // position. Every stop needs a field, every field a listed stop, and the
    // mirrored fields of one stop the same text.
    static Result<Snippet> make(std::string text, std::vector<SnippetField> fields,
                                std::vector<int64_t> stops);

    const std::string& Text() const { return text_; }

private:
    friend bool insertSnippet(Editor& e, const Snippet& s, std::vector<Edit> edits);

    std::string text_;
    std::vector<SnippetField> fields_;
    std::vector<int64_t> stops_;
};

// The fields of an inserted snippet while Tab walks its stops.
struct SnippetSession {
    // Site by site, each site's fields in the snippet's order.
    std::vector<SnippetField> fields;
    std::vector<int64_t> stops;
    // Index into `stops` of the current stop.
    size_t at = 0;
    // The site of the primary cursor.
    int64_t primarySite = 0;
    // An edit through this editor is on its way back through `sync`.
    bool local = false;

    // The current stop's fields as selections with new ids; the first field
    // of the primary site becomes the primary selection.
    std::vector<Sel> selections(Editor& e) const;
    // Whether the selections sit one in each current field, all alike.
    bool contains(std::span<const Sel> sels) const;
    // Whether the batch makes the same edit once in each current field.
    bool accepts(std::span<const Edit> batch) const;
    // Follows one batch of changes; false when they did not come from an
    // accepted local edit and the session has to end.
    bool moved(const std::vector<AppliedChange>& changes);
};

// Inserts the snippet at each range of the edits (overlapping ranges fuse)
// as one undo step and selects its first stop everywhere; with more than one
// stop a session starts. A snippet with text and no stops gets one final stop
// after its text.
bool insertSnippet(Editor& e, const Snippet& s, std::vector<Edit> edits);

// Moves every cursor to the next (or previous) stop's fields; reaching the
// last stop ends the session. False without a session, or when the
// selections left its fields (which ends it).
bool stepSnippet(Editor& e, bool backwards);

// Deletions the session accepts stay apart, one per field; others are merged
// as usual.
std::vector<Edit> mergeDeletes(const Editor& e, std::vector<Edit> batch);

}  // namespace tolva::editor
