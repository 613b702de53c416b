/*
 * Replaces the matches of a find in files after the user confirms. A background search gathers the
 * hits, and its continuation asks for confirmation with the counts. `replaceFound` then pairs each
 * file with an open document or queues its path for opening, and one `apply` step edits all the
 * buffers and reports the totals. The search's hits choose the documents and fill the question;
 * the replacing itself runs the matcher again on each buffer's current text.
 */
#include <limits>
#include <map>
#include <set>

#include "app/messages.h"
#include "app/model/settings/settings.h"
#include "app/model/workspace/path_keys.h"
#include "app/services/commands/shell_ops.h"
#include "app/services/commands/window_ops.h"
#include "app/services/opening/open.h"
#include "app/services/search/search.h"

namespace tolva::app::search {
namespace {

namespace shell = platform::shell;
namespace widgets = platform::ui::widgets;

// The window's documents by identity, by path and by case-folded canonical
// key, for finding the document a hit's file is open in.
class OpenDocs {
public:
    // May be called again after more files are opened: a document already in `open_` is skipped,
    // so its buckets gain no second entry. Documents without a path are recorded by identity
    // alone, and `at` cannot find them.
    void add(App& a) {
        for (const std::shared_ptr<Doc>& d : a.allDocs()) {
            if (!open_.insert(d.get()).second || d->path.empty()) continue;
            paths_.emplace(d->path, d);
            std::string key = openedPathKey(d->path);
            buckets_[foldBucketKey(key)].push_back({std::move(key), d});
        }
    }
    bool holds(const Doc* d) const { return open_.contains(d); }
    // Tries the exact path first, then the bucket of its folded key, where `sameOpenedKeys`
    // decides between keys that fold alike. A hit is remembered under the asked path. A miss is
    // not, so the same path can be found after a later `add`.
    std::shared_ptr<Doc> at(const std::string& path) {
        if (const auto it = paths_.find(path); it != paths_.end()) return it->second;
        const std::string key = openedPathKey(path);
        const auto bucket = buckets_.find(foldBucketKey(key));
        if (bucket == buckets_.end()) return nullptr;
        for (const auto& [k, d] : bucket->second)
            if (sameOpenedKeys(k, key)) {
                paths_.emplace(path, d);
                return d;
            }
        return nullptr;
    }

private:
    std::set<const Doc*> open_;
    std::map<std::string, std::shared_ptr<Doc>> paths_;
    std::map<std::string, std::vector<std::pair<std::string, std::shared_ptr<Doc>>>> buckets_;
};

widgets::MessageBox confirmBox(const Outcome& out) {
    widgets::MessageBox box;
    box.type = widgets::MessageType::Question;
    box.message = DialogReplaceInFiles(out.matches, int64_t(out.files.size()));
    box.buttons = {ButtonReplace(), ButtonCancel()};
    // The button numbers index `buttons`: 0 is Replace, 1 is Cancel. The answer handler in
    // `replaceInFiles` tests for 0, so the order must change in both places.
    box.defaultButton = 0;
    box.cancelButton = 1;
    box.destructive = {0};
    return box;
}

}  // namespace

void Search::replaceInFiles() {
    std::optional<Prepared> p = prepareSearch(fif.replacing);
    if (!p) return;
    const auto a = app();
    std::string fallback = a->set ? a->set->FallbackEncoding : std::string();
    shell::background(
        opsOf(*a).shell->poster(),
        [self = weak_from_this(), p = std::move(*p), replacement = fif.replace,
         fallback = std::move(fallback), knobs = knobs]() mutable -> shell::Continuation {
            // The limit is lifted to the largest value, because the counts shown in the question
            // and the list of files must cover the whole scope rather than a capped set of
            // results.
            Outcome out = searchFiles(p.token, *p.matcher, p.sources, fallback,
                                      std::numeric_limits<int64_t>::max(), p.scope, knobs);
            return [self, token = p.token, matcher = p.matcher, out = std::move(out),
                    replacement = std::move(replacement)]() mutable {
                const auto s = self.lock();
                // The window's search may have gone while the files were read, and a search whose
                // token `finish` turns down must not bring up its question.
                if (!s || !s->fif.replacing.finish(token)) return;
                const auto a = s->app();
                if (!a) return;
                if (out.matches == 0) {
                    opsOf(*a).shell->notify(PanelNoMatches());
                    return;
                }
                widgets::MessageBox box = confirmBox(out);
                // Once the box is up nothing cancels the replacement.
                auto answer = [self, matcher, out = std::move(out),
                               replacement](int button) mutable {
                    const auto s = self.lock();
                    if (s && button == 0)
                        s->replaceFound(matcher, std::move(replacement), std::move(out));
                };
                if (s->ask)
                    s->ask(std::move(box), std::move(answer));
                else
                    opsOf(*a).shell->askMessage(std::move(box), std::move(answer));
            };
        });
}

void Search::replaceFound(std::shared_ptr<const project::FindMatcher> matcher,
                          std::string replacement, Outcome hits) {
    const auto a = app();
    if (!a) return;
    fif.open = false;
    auto docs = std::make_shared<OpenDocs>();
    docs->add(*a);
    // Per file with hits: its document, or the path still to open.
    struct Target {
        std::shared_ptr<Doc> d;
        std::string path;
    };
    std::vector<Target> targets;
    std::vector<std::string> toOpen;
    for (const FileHits& f : hits.files) {
        Target t;
        // The document that was searched is preferred while the window still holds it, which also
        // covers untitled ones. Otherwise the path is looked up, since the file may have been
        // opened in another tab since the search.
        if (auto d = f.src.d.lock(); d && docs->holds(d.get()))
            t.d = std::move(d);
        else if (!f.src.path.empty())
            t.d = docs->at(f.src.path);
        if (!t.d && !f.src.path.empty()) {
            t.path = f.src.path;
            toOpen.push_back(t.path);
        }
        // A hit with neither a document nor a path, such as a closed untitled tab, is dropped.
        if (t.d || !t.path.empty()) targets.push_back(std::move(t));
    }
    auto apply = [matcher, replacement = std::move(replacement), docs,
                  targets = std::move(targets)](App& w) mutable {
        // Registers the tabs that `open` has just made, so that the paths still without a document
        // can be resolved below.
        docs->add(w);
        int64_t count = 0, files = 0;
        // Two paths of one file (letter case, links) change it once.
        std::set<const Doc*> done;
        for (Target& t : targets) {
            if (!t.d) t.d = docs->at(t.path);
            // The insertion into `done` is tested last, so a document of another kind never enters
            // the set.
            if (!t.d || t.d->kind != DocKind::text || !done.insert(t.d.get()).second) continue;
            // The buffer alone: a tab's editor is made only once it is shown.
            if (!t.d->state.Document) continue;
            const int64_t n = matcher->replace(*t.d->state.Document, replacement);
            count += n;
            // Counts files whose buffer really changed: hits in three files, one of them edited
            // since and now without a match, give a file count of 2.
            files += n > 0 ? 1 : 0;
        }
        opsOf(w).shell->notify(StatusReplacedInFiles(count, files));
    };
    if (toOpen.empty())
        apply(*a);
    else
        // One request for every file not open: each becomes a tab whose
        // editor is built only once it is shown.
        open(*a, toOpen, std::move(apply));
}

}  // namespace tolva::app::search
