/*
 * Runs a search as a pipeline: a walker thread numbers the sources, workers read and match them in
 * whatever order they finish, and the calling thread puts the results back in number order for the
 * Collector. Bounded channels between the stages keep a fast walker from running far ahead. The
 * stages share one token derived from the caller's, so the caller's cancellation and a reached
 * limit end the threads the same way.
 */
#include "app/services/search/search_files.h"

#include <sched.h>

#include <algorithm>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

#include "app/services/search/read_searched.h"
#include "app/services/search/search_walk.h"
#include "base/channel.h"

namespace tolva::app::search {
namespace {

struct Task {
    int64_t seq = 0;
    Source src;
};

// Sent on even when `ok` is false: the caller waits for each `seq` in turn, so a missing number
// would hold back all later results.
struct Searched {
    int64_t seq = 0;
    Source src;
    bool ok = false;
    std::vector<project::LineHit> lines;
    int64_t matches = 0;
};

// The text to search: a document's snapshot or the file; none when binary
// or unreadable.
std::optional<std::string> textOf(const Source& s, const std::string& fallback) {
    if (!s.open) return readSearched(s.path, fallback);
    std::string text = s.text.String();
    if (binaryStart(text)) return std::nullopt;
    return text;
}

// Keeps what fits in `budget` matches: whole lines while they fit, then the
// first line that does not, its spans cut.
std::vector<project::LineHit> cutToBudget(std::vector<project::LineHit> lines, int64_t budget) {
    std::vector<project::LineHit> kept;
    for (project::LineHit& l : lines) {
        if (budget <= 0) break;
        if (int64_t(l.spans.size()) > budget) l.spans.resize(size_t(budget));
        budget -= int64_t(l.spans.size());
        kept.push_back(std::move(l));
    }
    return kept;
}

// Used by the calling thread alone, so it needs no lock.
class Collector {
public:
    explicit Collector(int64_t limit) : limit_(limit) {}

    // Takes one result in walk order; false once the limit is reached.
    bool take(Searched r) {
        if (!r.ok) return true;
        ++out_.searched;
        if (r.matches == 0) return true;
        if (out_.matches + r.matches <= limit_) {
            out_.matches += r.matches;
        } else {
            // The remaining budget is computed from `matches`, so this must come before `matches`
            // is set to the limit.
            r.lines = cutToBudget(std::move(r.lines), limit_ - out_.matches);
            out_.matches = limit_;
        }
        out_.files.push_back({std::move(r.src), std::move(r.lines)});
        return out_.matches < limit_;
    }
    Outcome& outcome() { return out_; }

private:
    int64_t limit_;
    Outcome out_;
};

}  // namespace

int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

Outcome searchFiles(const CancelToken& token, const project::FindMatcher& matcher,
                    const std::vector<Source>& sources, const std::string& fallback, int64_t limit,
                    const project::Scope& scope, const SearchKnobs& knobs) {
    if (limit < 1 || token.ended()) return {};
    CancelSource run(token);
    const CancelToken t = run.token();
    const size_t n = size_t(knobs.workers > 0 ? knobs.workers : usableProcessors());
    Channel<Task> tasks(4 * n, t);
    Channel<Searched> results(4 * n, t);
    // One permit per file between the walker and the collector, so the
    // reorder table never holds more than 8n results.
    Channel<char> permits(8 * n, t);

    std::vector<std::thread> workers;
    for (size_t i = 0; i < n; ++i) {
        workers.emplace_back([&] {
            while (std::optional<Task> task = tasks.pop()) {
                if (t.ended()) return;
                // Several workers can be in this hook at once, so it must do its own locking.
                if (knobs.beforeRead) knobs.beforeRead(task->src);
                Searched r;
                r.seq = task->seq;
                r.src = std::move(task->src);
                std::optional<std::string> text = textOf(r.src, fallback);
                if (text && !t.ended()) {
                    r.ok = true;
                    std::tie(r.lines, r.matches) = matcher.lines(*text, limit);
                }
                if (!results.push(std::move(r))) return;
            }
        });
    }
    std::thread walker([&] {
        int64_t seq = 0;
        walkSources(t, sources, scope, [&](const Source& s) {
            // The permit comes first and is given back only when the file's result is taken in
            // order, so one slow file can't let later results pile up without bound.
            return permits.push(0) && tasks.push(Task{seq++, s});
        });
        tasks.close();
    });
    // The calling thread is busy popping results, so another thread waits for the workers and
    // closes the channel once none can push any more.
    std::thread closer([&] {
        for (std::thread& w : workers)
            w.join();
        results.close();
    });

    Collector collect(limit);
    std::map<int64_t, Searched> parked;
    int64_t next = 0;
    bool more = true;
    while (more) {
        std::optional<Searched> r = results.pop();
        if (!r) break;
        parked.emplace(r->seq, std::move(*r));
        // If results arrive as 2, 0, 1, then 2 is parked, 0 is taken at once, and the arrival of 1
        // releases both 1 and 2.
        for (auto it = parked.find(next); more && it != parked.end(); it = parked.find(next)) {
            Searched ready = std::move(it->second);
            parked.erase(it);
            permits.pop();
            ++next;
            more = collect.take(std::move(ready));
        }
    }
    // Must come before the joins: after an early stop the walker and workers may still be waiting
    // on full channels that nobody empties.
    run.cancel();
    walker.join();
    closer.join();
    return std::move(collect.outcome());
}

}  // namespace tolva::app::search
