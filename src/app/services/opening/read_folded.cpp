#include "app/services/opening/read_folded.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "editor/document/line_ends.h"
#include "platform/sys/read_file.h"

namespace tolva::app {
namespace {

namespace sys = platform::sys;

constexpr size_t kPiece = size_t(1) << 20;
constexpr int64_t kMostRanges = 8;
// Bytes looked at past a range's planned start for a place to cut.
constexpr size_t kCutWindow = 64;

// The first `n` bytes from `at` on, fewer where the file ends.
Result<std::string> readAt(const sys::RegularFile& file, int64_t at, size_t n) {
    std::string out;
    auto read = file.readRange(at, at + int64_t(n), n, [&](std::string_view piece) {
        out.append(piece);
        return true;
    });
    if (!read) return std::unexpected(read.error());
    return out;
}

// Where a range planned to start at `at` (> 0) starts: the first offset from
// there on before which no rune and no "\r\n" is cut; none when the window
// holds no such place.
Result<std::optional<int64_t>> cutNear(const sys::RegularFile& file, int64_t at) {
    auto bytes = readAt(file, at - 1, kCutWindow);
    if (!bytes) return std::unexpected(bytes.error());
    const std::string& b = *bytes;
    for (size_t i = 1; i < b.size(); ++i) {
        if (utf8::isRuneStart(static_cast<unsigned char>(b[i])) && b[i - 1] != '\r')
            return at - 1 + int64_t(i);
    }
    return std::nullopt;
}

// The offsets where ranges of [from, size) start, `from` first.
Result<std::vector<int64_t>> rangeStarts(const sys::RegularFile& file, int64_t from, int64_t size) {
    const int64_t threads = std::max<int64_t>(1, std::thread::hardware_concurrency());
    const int64_t ranges = std::clamp<int64_t>(
        (size - from) / std::max<int64_t>(foldRangeSize(), 1), 1, std::min(kMostRanges, threads));
    std::vector<int64_t> starts{from};
    for (int64_t k = 1; k < ranges; ++k) {
        const int64_t planned = from + (size - from) * k / ranges;
        if (planned <= starts.back()) continue;
        auto cut = cutNear(file, planned);
        if (!cut) return std::unexpected(cut.error());
        if (*cut && **cut > starts.back() && **cut < size) starts.push_back(**cut);
    }
    return starts;
}

// One range folded on its own.
struct Range {
    int64_t from = 0, to = 0;
    editor::EndedTextBuilder::Built built;
    Result<void> read;
};

// Folds the range while the others go on: all stop once one finds text that
// is not UTF-8 or fails.
void foldRange(const sys::RegularFile& file, const std::string& path, Range& r,
               std::atomic<bool>& stop) {
    try {
        editor::EndedTextBuilder builder;
        r.read = file.readRange(r.from, r.to, kPiece, [&](std::string_view piece) {
            builder.Append(piece);
            if (builder.WellFormed() && !stop.load(std::memory_order_relaxed)) return true;
            stop = true;
            return false;
        });
        if (!r.read) stop = true;
        r.built = builder.Finish();
        if (!r.built.wellFormed) stop = true;
    } catch (const std::bad_alloc&) {
        stop = true;
        r.read = fail(fmt::format("cannot open {}: out of memory", path));
    }
}

}  // namespace

int64_t& foldRangeSize() {
    static int64_t size = int64_t(32) << 20;
    return size;
}

Result<std::optional<OpenedFile>> readFolded(const std::string& path) {
    auto file = sys::RegularFile::open(path);
    if (!file) return std::unexpected(file.error());
    auto head = readAt(*file, 0, kClassifyHead);
    if (!head) return std::unexpected(head.error());
    if (isBinaryHead(*head)) return OpenedFile{DocKind::binary, {}, file->stamp(), {}};
    const FileEncoding* encoding = &utf8Encoding();
    const FileEncoding* marked = encodingNamed("UTF-8 with BOM");
    if (marked && head->starts_with(marked->bom)) encoding = marked;
    const auto mark = int64_t(encoding == marked ? marked->bom.size() : 0);

    auto starts = rangeStarts(*file, mark, file->stamp().size);
    if (!starts) return std::unexpected(starts.error());
    std::vector<Range> ranges(starts->size());
    for (size_t i = 0; i < ranges.size(); ++i) {
        ranges[i].from = (*starts)[i];
        // The last range reads to the end, where it is now: a file that grew is read on.
        ranges[i].to = i + 1 < ranges.size() ? (*starts)[i + 1] : INT64_MAX;
    }
    std::atomic<bool> stop = false;
    {
        std::vector<std::jthread> others;
        // A range no thread could be started for is read here after the first.
        std::vector<size_t> here{0};
        for (size_t i = 1; i < ranges.size(); ++i) {
            try {
                others.emplace_back([&, i] { foldRange(*file, path, ranges[i], stop); });
            } catch (const std::system_error&) {
                here.push_back(i);
            }
        }
        for (size_t i : here)
            foldRange(*file, path, ranges[i], stop);
    }

    FoldedFile folded{{}, {}, encoding};
    for (Range& r : ranges) {
        if (!r.read) return std::unexpected(r.read.error());
        if (!r.built.wellFormed) return std::nullopt;
        folded.text = rope::Text(rope::Join(folded.text.Root(), r.built.text.Root()));
        editor::LineEnds& ends = folded.ends;
        ends.codes = rope::Text(rope::Join(ends.codes.Root(), r.built.ends.codes.Root()));
        ends.crlf += r.built.ends.crlf;
        ends.cr += r.built.ends.cr;
    }
    return OpenedFile{DocKind::text, {}, file->stamp(), std::move(folded)};
}

}  // namespace tolva::app
