// Long undo and redo steps applied in one pass over the text.

#include <algorithm>

#include "editor/buffer.h"
#include "editor/composer.h"
#include "rope/splice.h"

namespace tolva::editor {

bool Buffer::applyComposed(const std::vector<std::vector<editor::Edit>>& batches,
                           const std::vector<std::vector<std::string>>& codes,
                           std::vector<std::vector<editor::Edit>>& edits,
                           std::vector<std::vector<std::string>>& ends) {
    // Lone CR codes are repaired by looking at the text of each version.
    if (ends_.cr > 0 || text_.Len() == 0) return false;
    size_t count = 0;
    for (const auto& batch : batches)
        count += batch.size();
    detail::Composer composer(text_, count);

    // The versions the log will keep, at most kLogMax, come from the last
    // batches (unless many of them change nothing); those batches get their
    // line numbers, the others only where the codes need them.
    struct Kept {
        size_t version;  // among the step's versions, from 0
        ChangeList changes;
        lineEnds ends;
    };
    std::vector<Kept> kept;
    std::vector<std::vector<editor::Edit>> inverses;
    std::vector<std::vector<std::string>> inverseCodes;
    lineEnds current = ends_;
    const size_t tail = batches.size() - std::min(batches.size(), 2 * kLogMax);
    detail::ComposedBatch done;
    for (size_t step = 0; step < batches.size(); ++step) {
        size_t i = batches.size() - 1 - step;
        std::span<const std::string> given;
        if (i < codes.size()) given = codes[i];
        if (!composer.apply(batches[i], given, current, step >= tail, done)) return false;
        if (done.changes.empty()) continue;
        std::vector<editor::Edit> inverse;
        std::vector<std::string> inverseEnds;
        inverse.reserve(done.changes.size());
        inverseEnds.reserve(done.changes.size());
        for (size_t j = 0; j < done.changes.size(); ++j) {
            const change& c = done.changes[j];
            inverse.push_back({c.newStart, c.newEnd, std::move(done.removed[j])});
            std::string removedCodes = current.codes.Slice(c.oldLine, c.oldEndLine);
            if (done.restore && (*done.restore)[j] != 0) removedCodes.push_back((*done.restore)[j]);
            inverseEnds.push_back(std::move(removedCodes));
        }
        inverses.push_back(std::move(inverse));
        inverseCodes.push_back(std::move(inverseEnds));
        current = std::move(done.ends);
        if (step >= tail) {
            kept.push_back({inverses.size() - 1,
                            std::make_shared<const std::vector<change>>(std::move(done.changes)),
                            current});
        }
    }

    // The log as logging each version would leave it: its newest entries.
    const size_t versions = inverses.size();
    size_t logged = log_.size();
    for (size_t v = 0; v < versions; ++v) {
        if (++logged > kLogMax) logged = kLogKeep;
    }
    const size_t fresh = std::min(logged, versions);
    if (fresh > kept.size() || (fresh > 0 && kept[kept.size() - fresh].version != versions - fresh))
        return false;

    // Entries that would have been dropped go first, so that their texts
    // no longer hold nodes the edit can then change in place.
    log_.erase(log_.begin(), log_.end() - static_cast<std::ptrdiff_t>(logged - fresh));
    std::string arena;
    std::vector<rope::Splice> splices = composer.splices(arena);
    rope::NodeRef root = text_.Root();
    text_ = {};
    text_ = rope::Text(rope::SpliceInPlace(std::move(root), splices));
    ends_ = std::move(current);
    const uint64_t first = version_ + 1;
    version_ += versions;
    for (size_t k = kept.size() - fresh; k < kept.size(); ++k) {
        Kept& e = kept[k];
        log_.push_back({first + e.version, {}, std::move(e.ends), std::move(e.changes), restarts_});
    }
    giveTexts(first, inverses);
    edits = std::move(inverses);
    ends = std::move(inverseCodes);
    return true;
}

}  // namespace tolva::editor
