#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/window.h"
#include "app/services/git/picker.h"
#include "editor/diffview/diff_state.h"

// Comparison tabs: another tab, a file, the clipboard or the saved text on
// the old side, the compared document's own buffer on the new side (edited
// in place). The openers, the compare picker's rows, the tab title and the
// upkeep of unsaved-changes comparisons after a save. UI thread but the
// file read.
namespace tolva::app::git {

// One comparison tab's view (`Doc::cmp`).
class Comparison final : public ComparisonView {
public:
    editor::DiffState diff;
    std::weak_ptr<Doc> src;
    // The other tab when the old side is one.
    std::weak_ptr<Doc> old;
    std::string oldName;
    // Empty for the clipboard.
    std::string oldPath;
    // The unsaved-changes comparison: its old side is the saved text.
    bool unsaved = false;

    // "{name}: Unsaved Changes", else old name + " ↔ " + the source's name.
    std::string title() const override;
    std::shared_ptr<Doc> source() const override { return src.lock(); }
    // Either side: the tab closes with either document.
    bool shows(const Doc& d) const override;
};

// The comparison of `src` with the other open document, sharing its buffer.
std::shared_ptr<Comparison> docsComparison(Doc& src, Doc& other);
// The comparison of `src` with a text of its own (a file's, the
// clipboard's): `text` is split into lines (CRLF and lone CRs read as line
// breaks) and shown in `language`.
std::shared_ptr<Comparison> textComparison(Doc& src, std::string text, std::string name,
                                           std::string path, const editor::Language* language);
// The saved text against the buffer, unified, with hunk actions.
std::shared_ptr<Comparison> unsavedComparison(Doc& src);

// Opens `cmp` as a tab at the end of the focused group and shows it; equal
// texts show "No differences" instead and open nothing. Returns the tab.
std::shared_ptr<Doc> compare(App& a, const std::shared_ptr<Comparison>& cmp);

// Compares `src` with the file at `path`: an open tab of it as a tab, else
// the file read on a background task (through the open road's reader, so
// only regular files within its size rule); a read failure shows "Unable to
// open {name}" with the error. `src` is held weakly meanwhile.
void compareFile(App& a, const std::shared_ptr<Doc>& src, const std::string& path);

// Shows the open dialog and compares `src` with the first chosen file.
void promptCompare(App& a, const std::shared_ptr<Doc>& src);

// The compare picker's rows for `query` (before the browse entry is added):
// the window's other plain text tabs by recent use, then the project's
// go-to files not open in them; the first 100 for an empty query, else the
// 100 best.
std::vector<Item> compareCandidates(App& a, const std::shared_ptr<Doc>& src,
                                    std::string_view query);

// The compare picker for `src` in the window's quick panel.
Panel comparePicker(App& a, const std::shared_ptr<Doc>& src);

// Every unsaved-changes comparison of `d` in every window takes its new
// saved text as its old side.
void diskChanged(Tolva& t, const Doc& d);

// The comparison a tab shows, or none.
Comparison* comparisonOf(const Doc& d);

}  // namespace tolva::app::git
