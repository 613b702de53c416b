/*
 * Feeds a patch into the comparison, with the patch's own hunks as the changes to show. SetPatch
 * rebuilds both texts from the hunk lines alone and records where each hunk starts in them and in
 * the files; SetPatchFiles takes whole texts and first applies the patch to check them. Both end
 * in showPatch, which swaps the buffers and hands the model the changed runs.
 */
#include <fmt/format.h>

#include "editor/diffview/diff_state.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {

namespace {

std::string headerOf(const diff::PatchHunk& h) {
    std::string s =
        fmt::format("@@ -{},{} +{},{} @@", h.OldStart, h.OldLines, h.NewStart, h.NewLines);
    if (!h.Section.empty()) s += " " + h.Section;
    return s;
}

// Breaks go between lines, so the text gets no final one; an empty first line leaves the text
// empty but the count at 1.
void appendLine(std::string& text, int64_t& lines, std::string_view line) {
    if (lines > 0) text += '\n';
    text += line;
    lines++;
}

// A hunk side with no lines names the line before it, so its start needs no -1: "-3,0" gives 3,
// while "-3,2" gives 2.
int64_t bodyStart(int64_t start, int64_t count) {
    return count == 0 ? start : start - 1;
}

}  // namespace

void DiffState::SetPatch(const diff::FilePatch& patch) {
    auto p = std::make_shared<DiffPartial>();
    std::string oldText, newText;
    int64_t oldLines = 0, newLines = 0;
    std::vector<diff::Hunk> runs;
    for (const diff::PatchHunk& h : patch.Hunks) {
        p->oldStarts.push_back(oldLines);
        p->newStarts.push_back(newLines);
        p->oldFile.push_back(std::max<int64_t>(h.OldStart - 1, 0));
        p->newFile.push_back(std::max<int64_t>(h.NewStart - 1, 0));
        p->headers.push_back(headerOf(h));
        diff::patchRuns(runs, oldLines, newLines, h.Lines);
        char previous = 0;
        for (const std::string& raw : h.Lines) {
            if (raw.empty()) continue;
            // The marker speaks of the line before it; after a context line it holds for both
            // sides.
            if (raw[0] == '\\') {
                if (previous == '-' || previous == ' ') p->oldNoEOL = true;
                if (previous == '+' || previous == ' ') p->newNoEOL = true;
                continue;
            }
            previous = raw[0];
            std::string_view t = std::string_view(raw).substr(1);
            if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
            if (raw[0] != '+') appendLine(oldText, oldLines, t);
            if (raw[0] != '-') appendLine(newText, newLines, t);
        }
    }
    // One empty line and no lines at all both give an empty text; the count tells them apart.
    p->oldBlank = oldLines == 1 && oldText.empty();
    p->newBlank = newLines == 1 && newText.empty();
    p->oldBuf = NewBuffer(std::move(oldText));
    p->newBuf = NewBuffer(std::move(newText));
    p->oldVer = p->oldBuf->Version();
    p->newVer = p->newBuf->Version();
    p->oldBuf->setRestarts(p->oldStarts);
    p->newBuf->setRestarts(p->newStarts);
    // Must precede showPatch, which picks the line mode from it.
    Editable = false;
    showPatch(p->oldBuf, p->newBuf, std::move(runs), patch);
    // Set last, because showPatch clears `partial`.
    partial = std::move(p);
}

Result<void> DiffState::SetPatchFiles(std::string_view oldText, std::string_view newText,
                                      const diff::FilePatch& patch) {
    // Both checks come before any member changes, so a refusal leaves the comparison as it was.
    Result<std::string> made = patch.Apply(oldText);
    if (!made) return std::unexpected(made.error());
    if (*made != newText) return fail("ui: the patch does not make the new file from the old");
    std::vector<diff::Hunk> runs;
    for (const diff::PatchHunk& h : patch.Hunks)
        diff::patchRuns(runs, bodyStart(h.OldStart, h.OldLines), bodyStart(h.NewStart, h.NewLines),
                        h.Lines);
    showPatch(NewBuffer(std::string(oldText)), NewBuffer(std::string(newText)), std::move(runs),
              patch);
    return {};
}

void DiffState::showPatch(std::shared_ptr<Buffer> oldBuf, std::shared_ptr<Buffer> newBuf,
                          std::vector<diff::Hunk> runs, const diff::FilePatch& patch) {
    Old = std::move(oldBuf);
    New = std::move(newBuf);
    if (const Language* lang = LanguageFor(patch.NewName.empty() ? patch.OldName : patch.NewName)) {
        Old->SetLanguage(lang);
        New->SetLanguage(lang);
    }
    partial.reset();
    prepared = {};
    const LineMode mode = Editable ? LineMode::Plain : LineMode::WithEnds;
    if (model->oldBuffer != Old || model->newBuffer != New || model->mode != mode)
        model->reset(Old, New, mode);
    // Text and version are read together, so the versions stored below belong to the texts given
    // to setHunks.
    auto [oldAt, oldV] = Old->textAndVersion();
    auto [newAt, newV] = New->textAndVersion();
    model->setHunks(std::move(oldAt), std::move(newAt), std::move(runs));
    model->oldVer = oldV;
    model->newVer = newV;
}

}  // namespace tolva::editor
