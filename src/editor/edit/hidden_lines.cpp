/*
 * Gathers the lines an editor hides from three sources, its folds, the collapsed runs of its
 * decoration and the view's replaced lines, into one merged list. The folded spans are cached
 * against a copy of the folds, and the combined list against a key made of the state of its
 * sources. A new list gets a new version number, by which callers can tell that it changed.
 */
#include <array>
#include <atomic>
#include <utility>

#include "editor/editor.h"

namespace tolva::editor {

const std::vector<LineSpan>& Editor::hiddenSpans() {
    // Compared by value, so direct changes to folds are noticed without a notification.
    if (folds != foldSnapshot) {
        foldSnapshot = folds;
        foldHidden = foldedSpans(folds);
        foldHiddenGen++;
    }
    return foldHidden;
}

const std::vector<LineSpan>& Editor::hiddenLines() {
    // This call must come before the key is built, since it may raise foldHiddenGen.
    const std::vector<LineSpan>& folded = hiddenSpans();
    const std::vector<LineSpan>& replaced = replacedLines(view);
    static const std::vector<LineSpan> kNone;
    const std::vector<LineSpan>& collapsed = options.decor ? options.decor->hide : kNone;
    const auto given = [&]() -> const std::vector<LineSpan>& {
        switch (hiddenSource) {
            case HiddenSource::folds:
                return folded;
            case HiddenSource::decor:
                return collapsed;
            case HiddenSource::replaced:
                return replaced;
            case HiddenSource::merged:
                break;
        }
        return hiddenScratch;
    };
    // Asked for many times a frame: the same sources give the same list.
    HiddenFrom from{foldHiddenGen, view.replHiddenGen, options.decor,
                    options.decor ? options.decor->hideV : 0};
    // Version 0 means no list was built yet. A decoration changed in place must raise hideV, or
    // the old key still matches.
    if (hiddenVersion != 0 && from == hiddenFrom) return given();
    // One counter serves all editors, so two of them do not share a version.
    static std::atomic<uint64_t> drawn{0};
    hiddenFrom = std::move(from);
    hiddenVersion = drawn.fetch_add(1, std::memory_order_relaxed) + 1;

    // A single merged source, such as a comparison's thousand collapsed
    // runs, is handed over without a copy.
    const std::array<std::pair<const std::vector<LineSpan>*, HiddenSource>, 3> sources{
        {{&folded, HiddenSource::folds},
         {&collapsed, HiddenSource::decor},
         {&replaced, HiddenSource::replaced}}};
    int nonEmpty = 0;
    hiddenSource = HiddenSource::merged;
    for (const auto& [spans, source] : sources) {
        if (!spans->empty()) nonEmpty++, hiddenSource = source;
    }
    // given() reads hiddenSource, which now names the sole non-empty source. If its spans are
    // unsorted or touching, it goes through the merge below instead.
    if (nonEmpty == 1 && isMerged(given())) return given();
    hiddenSource = HiddenSource::merged;
    hiddenScratch.clear();
    for (const auto& [spans, source] : sources)
        hiddenScratch.insert(hiddenScratch.end(), spans->begin(), spans->end());
    hiddenScratch = mergeSpans(std::move(hiddenScratch));
    return hiddenScratch;
}

}  // namespace tolva::editor
