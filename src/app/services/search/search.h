#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/model/workspace/model_slots.h"
#include "app/model/workspace/window.h"
#include "app/services/project/matcher.h"
#include "app/services/project/where.h"
#include "app/services/search/find_target.h"
#include "app/services/search/results_text.h"
#include "app/services/search/search_files.h"
#include "platform/shell/background.h"
#include "platform/ui/element.h"
#include "platform/ui/event.h"
#include "platform/ui/widgets/dialog.h"

// A window's find: find and replace in files with its bar and results tab,
// and the window-wide state behind every editor's find bar. UI thread; the
// searches run on background tasks over copies.
//
// Sections and the files that implement them:
//   registry, find-in-files runs ....... find_in_files.cpp
//   replace in files ................... replace_in_files.cpp
//   results tab, opening hits .......... results.cpp
//   in-document find ................... find_state.cpp
namespace tolva::app::search {

using platform::shell::JobSlot;

// The find-in-files bar (`fif`): its fields and toggles live as long as the
// window and are never saved.
struct FindInFiles {
    bool open = false;
    std::string query;
    std::string where;
    std::string replace;
    bool caseSens = false;
    bool wholeWord = false;
    bool regex = false;
    // Focus the Find field at the next build.
    bool focus = false;
    // The results tab; none until the first find, or after it was closed.
    std::weak_ptr<Doc> tab;
    JobSlot finding;
    JobSlot replacing;
};

// The window-wide in-document find state that every editor's bar follows.
struct Finding {
    std::string query;
    std::string replace;
    bool caseSens = false;
    bool wholeWord = false;
    bool regex = false;
    // The bar opened by the last showFind shows its replace row.
    bool replacing = false;
    // The next build of the active bar takes the window state.
    bool pending = false;
    // The active bar's query as last taken over.
    std::string seen;
    // When the replace row last showed or hid after a showFind; the bar
    // animates its size for 200 ms after it.
    platform::ui::Time rowsAt{};
};

// What a results tab holds beside its text.
class Results : public AttachedView {
public:
    std::string title() const override;

    std::vector<Hit> hits;
    std::vector<std::pair<int64_t, int64_t>> spans;
    // The highlights made from `spans`, and the colour they were made with.
    std::vector<editor::TextBackground> marks;
    platform::ui::Color color;
    // The current hit for stepping; -1 for none.
    int64_t at = -1;
    // A primary double-click press waits for its release.
    bool clicked = false;
};

// A prepared run: its matcher, what it searches, its token and scope.
struct Prepared {
    std::shared_ptr<const project::FindMatcher> matcher;
    std::vector<Source> sources;
    CancelToken token;
    project::Scope scope;
};

class Search : public std::enable_shared_from_this<Search> {
public:
    explicit Search(std::weak_ptr<App> app);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    FindInFiles fif;
    Finding find;
    // Run tuning (tests, benchmarks).
    SearchKnobs knobs;
    // The find target of a comparison tab; unset: comparisons are not
    // searched by the window's find.
    std::function<std::unique_ptr<FindTarget>(Doc&)> comparisonTarget;
    // Shows the replace confirmation in the window; unset: the window
    // operations' askMessage.
    std::function<void(platform::ui::widgets::MessageBox, std::move_only_function<void(int)>)> ask;

    std::shared_ptr<App> app() const { return app_.lock(); }

    // --- find in files ---
    // Opens the bar: options from the in-document find when it was closed,
    // the query from a one-line selection or the in-document query, `where`
    // when given, else a default Where.
    void showFindInFiles(std::string_view where);
    // Closes the bar, stops a replace search and focuses the current group.
    void closeFindInFiles();
    // Matcher, sources, token and scope of a run on `job`, which starts;
    // none for an empty query, or a bad expression (an error notice).
    std::optional<Prepared> prepareSearch(JobSlot& job);
    // Runs a find into the results tab.
    void searchInFiles();
    // Searches without limit, asks, then replaces in documents.
    void replaceInFiles();
    // Applies a confirmed replacement in the documents of `hits`, opening
    // the files not open in one batch, and shows the result notice.
    void replaceFound(std::shared_ptr<const project::FindMatcher> matcher, std::string replacement,
                      Outcome hits);
    // The option names of the results header: " (Regular expression, …)".
    std::string searchOptions() const;

    // --- results ---
    // The results tab, found or made, shown.
    std::shared_ptr<Doc> resultsTab();
    // Puts a text and its hits in the results tab.
    static void show(Doc& d, ResultsText r);
    // Opens the hit of `row` of the results document, or of the heading's
    // first hit; other rows do nothing.
    void openResult(Doc& results, int64_t row);
    // The next (+1) or previous (-1) hit, wrapping.
    void stepResult(int delta);
    // Shows the hit's document with its match selected.
    void openHit(const Hit& h);

    // --- in-document find ---
    // Opens the active document's find bar (with its replace row).
    void showFind(bool replacing);
    // Runs findNext or findPrevious in the active document with the window
    // state pushed into it.
    void findStep(editor::Command c);
    // The active bar's exchange with the window state, each build: after a
    // showFind the bar takes the window's replacement, options and replace
    // row; otherwise the window takes a changed query, the replacement and
    // the options. `c` gives the frame time (none: the zero time).
    void exchange(editor::Finder& f, bool readOnly, platform::ui::Context* c);
    // Pushes the window query and options into an editor's find state.
    void syncFind(editor::Finder& f) const;
    // The find target of `d` (text or comparison); none for other tabs.
    std::unique_ptr<FindTarget> targetOf(Doc& d);

private:
    bool holds(const std::shared_ptr<Doc>& d) const;

    std::weak_ptr<App> app_;
};

// The window's search (its part), none when it has none installed.
Search* searchOf(const App& a);

}  // namespace tolva::app::search
