/*
 * Turns the text of a git or plain unified diff into files with names, modes and hunks. The text
 * is cut into lines once, then a single pass tries each line it reaches against an ordered list of
 * rules; a match changes the newest file or starts another, and a line that matches none is passed
 * over. A hunk header hands over to an inner loop that takes body lines until both counts are used
 * up, moving the same cursor. The first error ends the pass and is returned with the files
 * gathered so far.
 */
#include <fmt/format.h>

#include <charconv>

#include "diff/patch.h"
#include "diff/patch_names.h"
#include "diff/quote.h"

namespace tolva::diff {
namespace detail {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimFront(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    s = trimFront(s);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view withoutPrefix(std::string_view s, std::string_view prefix) {
    if (s.starts_with(prefix)) s.remove_prefix(prefix.size());
    return s;
}

// Reads the sign by hand and the digits as unsigned, so that 2^63, the magnitude of the smallest
// int64_t, can be held before the sign is applied. A second sign, as in "--5", makes the number
// invalid.
Result<int64_t> parseInteger(std::string_view s) {
    std::string_view digits = s;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // Bad text is reported ahead of range: from_chars moves past all the digits even on overflow,
    // so an over-long number followed by a letter fails the end check and counts as invalid.
    if (digits.empty() || ec == std::errc::invalid_argument ||
        end != digits.data() + digits.size()) {
        return fail(fmt::format("invalid number {}", quoted(s)));
    }
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (ec == std::errc::result_out_of_range || magnitude > limit) {
        return fail(fmt::format("number {} out of range", quoted(s)));
    }
    // Negating while still unsigned wraps instead of overflowing: for 2^63 it gives 2^63 again,
    // which converts to the smallest int64_t.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

struct Span {
    int64_t start = 0, count = 1;
};

Result<Span> hunkRange(std::string_view text) {
    const size_t comma = text.find(',');
    Span out;
    // Without a comma the whole text is the start and the count stays 1. An empty count, as in
    // "5,", is an invalid number and not the default.
    const Result<int64_t> start = parseInteger(text.substr(0, comma));
    if (!start) return std::unexpected(start.error());
    out.start = *start;
    if (comma != std::string_view::npos) {
        const Result<int64_t> count = parseInteger(text.substr(comma + 1));
        if (!count) return std::unexpected(count.error());
        out.count = *count;
    }
    return out;
}

}  // namespace

std::optional<GitNames> gitNames(std::string_view rest) {
    if (rest.starts_with('"')) {
        const std::optional<size_t> length = quotedLength(rest);
        if (!length) return std::nullopt;
        std::string_view second = rest.substr(*length);
        if (second.starts_with(' ')) second.remove_prefix(1);
        // withoutPrefix returns a view of the temporary string from unquoteName; the copy into
        // std::string is made before that temporary ends with the full expression.
        return GitNames{std::string(withoutPrefix(unquoteName(rest.substr(0, *length)), "a/")),
                        std::string(withoutPrefix(unquoteName(second), "b/"))};
    }
    if (const size_t at = rest.find(" \"b/"); at != std::string_view::npos) {
        return GitNames{std::string(withoutPrefix(rest.substr(0, at), "a/")),
                        std::string(withoutPrefix(unquoteName(rest.substr(at + 1)), "b/"))};
    }
    // Equal names make two halves of the same length around one space, so the total is odd. This
    // goes ahead of the search below because a name may itself hold " b/": "a/x b/y b/x b/y" has
    // 15 bytes, splits at 7 and gives "x b/y" twice, where the search would cut after "a/x".
    if (rest.size() % 2 == 1) {
        const size_t middle = rest.size() / 2;
        std::string_view first = rest.substr(0, middle), second = rest.substr(middle + 1);
        if (rest.size() >= 4 && rest.starts_with("a/")) first.remove_prefix(2);
        if (second.size() >= 2 && second.starts_with("b/")) second.remove_prefix(2);
        if (first == second) return GitNames{std::string(first), std::string(second)};
    }
    if (const size_t at = rest.find(" b/"); at != std::string_view::npos) {
        return GitNames{std::string(withoutPrefix(rest.substr(0, at), "a/")),
                        std::string(rest.substr(at + 3))};
    }
    return std::nullopt;
}

std::string unquoteName(std::string_view text) {
    if (text.starts_with('"')) {
        if (std::optional<std::string> value = unquoteLiteral(text); value) return *value;
    }
    return std::string(text);
}

std::string patchName(std::string_view rest, std::string_view prefix) {
    // git ends a name that holds a space with a tab, so spaces before the tab
    // belong to the name.
    const size_t tab = rest.find('\t');
    std::string_view name =
        tab == std::string_view::npos ? trim(rest) : trimFront(rest.substr(0, tab));
    if (name == "/dev/null") return "";
    std::string out(name);
    // Unlike unquoteName, this offers any text for unquoting, whatever its first byte. The prefix
    // is cut afterwards, because the quotes enclose it.
    if (std::optional<std::string> value = unquoteLiteral(name); value) out = *value;
    if (out.starts_with(prefix)) out.erase(0, prefix.size());
    return out;
}

Result<HunkHeader> parseHunkHeader(std::string_view line) {
    // Searching from 3 skips the opening "@@ "; a shorter line finds nothing and is malformed. The
    // first " @@" ends the ranges, so a later one stays in the section.
    const size_t close = line.find(" @@", 3);
    if (close == std::string_view::npos) return fail("malformed hunk header");
    std::vector<std::string_view> fields;
    std::string_view between = line.substr(3, close - 3);
    while (true) {
        while (!between.empty() && isBlank(between.front()))
            between.remove_prefix(1);
        if (between.empty()) break;
        size_t end = 0;
        while (end < between.size() && !isBlank(between[end]))
            ++end;
        fields.push_back(between.substr(0, end));
        between.remove_prefix(end);
    }
    // The signs mark the sides and are cut off before the numbers are read, so parseInteger may
    // still meet a sign of its own, as in "-+4".
    if (fields.size() != 2 || !fields[0].starts_with('-') || !fields[1].starts_with('+')) {
        return fail("malformed hunk header");
    }
    const Result<Span> oldSide = hunkRange(fields[0].substr(1));
    if (!oldSide) return std::unexpected(oldSide.error());
    const Result<Span> newSide = hunkRange(fields[1].substr(1));
    if (!newSide) return std::unexpected(newSide.error());
    return HunkHeader{oldSide->start, oldSide->count, newSide->start, newSide->count,
                      std::string(trim(line.substr(close + 3)))};
}

}  // namespace detail

namespace {

using namespace detail;

std::string_view withoutCR(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// Holds views of the text given to the constructor, so that text must outlive the reader. read()
// moves the result out and is meant for one call.
class Reader {
public:
    explicit Reader(std::string_view text) {
        size_t start = 0;
        for (size_t at; (at = text.find('\n', start)) != std::string_view::npos; start = at + 1) {
            lines_.push_back(text.substr(start, at - start));
        }
        // The piece after the last line break is kept even when empty, so "a\n" gives "a" and "",
        // and any text has at least one line.
        lines_.push_back(text.substr(start));
    }

    ParsedPatch read() {
        for (next_ = 0; next_ < lines_.size();) {
            // The cursor moves before the rules run, so that they can take further lines by
            // advancing it again.
            const size_t index = next_++;
            if (auto error = line(index)) {
                out_.error = std::move(error);
                break;
            }
        }
        return std::move(out_);
    }

private:
    FilePatch& start() { return out_.files.emplace_back(); }
    FilePatch* current() { return out_.files.empty() ? nullptr : &out_.files.back(); }

    // Applies the first rule that matches line `index`.
    std::optional<Error> line(size_t index) {
        const std::string_view t = withoutCR(lines_[index]);
        FilePatch* patch = current();
        std::string_view rest;
        auto after = [&](std::string_view prefix) {
            if (!t.starts_with(prefix)) return false;
            rest = t.substr(prefix.size());
            return true;
        };
        if (after("diff --git ")) {
            FilePatch& p = start();
            if (std::optional<GitNames> names = gitNames(rest)) {
                p.OldName = std::move(names->oldName);
                p.NewName = std::move(names->newName);
            }
        } else if (patch && after("new file mode ")) {
            // An empty name stands for no file on that side; the git line may have set both.
            patch->OldName.clear();
            return mode(index, rest, patch->NewMode);
        } else if (patch && after("deleted file mode ")) {
            patch->NewName.clear();
            return mode(index, rest, patch->OldMode);
        } else if (patch && after("old mode ")) {
            return mode(index, rest, patch->OldMode);
        } else if (patch && after("new mode ")) {
            return mode(index, rest, patch->NewMode);
        } else if (patch && (after("rename from ") || after("copy from "))) {
            patch->OldName = unquoteName(rest);
        } else if (patch && (after("rename to ") || after("copy to "))) {
            patch->NewName = unquoteName(rest);
        } else if (patch && (t.starts_with("Binary files ") || t == "GIT binary patch")) {
            patch->Binary = true;
        } else if (after("--- ") && index + 1 < lines_.size() &&
                   lines_[index + 1].starts_with("+++ ")) {
            // A pair that follows a git line belongs to the file that line began. Once the newest
            // file has hunks, the pair opens the next one, which is how plain diffs are divided.
            FilePatch& p = patch && patch->Hunks.empty() ? *patch : start();
            const std::string oldName = patchName(rest, "a/");
            const std::string newName = patchName(withoutCR(lines_[index + 1]).substr(4), "b/");
            // "/dev/null" comes back empty and does not overwrite a name already set.
            if (!oldName.empty() || p.OldName.empty()) p.OldName = oldName;
            if (!newName.empty() || p.NewName.empty()) p.NewName = newName;
            ++next_;
        } else if (t.starts_with("@@ ")) {
            return hunk(index, patch ? *patch : start());
        }
        return std::nullopt;
    }

    // git writes a mode as octal digits. Anything else is refused: a second
    // carriage return, say, would not read back the same after `Format`.
    static std::optional<Error> mode(size_t index, std::string_view text, std::string& into) {
        if (text.empty() || text.find_first_not_of("01234567") != std::string_view::npos) {
            return Error{fmt::format("line {}: malformed mode {}", index + 1, quoted(text))};
        }
        into = text;
        return std::nullopt;
    }

    // Adds the hunk to `patch` once its body is complete, so an error leaves no partial hunk
    // behind.
    std::optional<Error> hunk(size_t headerIndex, FilePatch& patch) {
        const std::string_view header = withoutCR(lines_[headerIndex]);
        const Result<HunkHeader> h = parseHunkHeader(header);
        if (!h) return Error{fmt::format("line {}: {}", headerIndex + 1, h.error().message)};
        PatchHunk out{h->oldStart, h->oldLines, h->newStart, h->newLines, h->section, {}};
        int64_t o = h->oldLines, n = h->newLines;
        size_t last = headerIndex;
        while (true) {
            const bool more = next_ < lines_.size();
            // With both counts used up, a line starting with a backslash is still taken. The error
            // below is reached when the text has run out with a count still open.
            if (!more || !((o > 0 || n > 0) || lines_[next_].starts_with('\\'))) {
                if (o < 1 && n < 1) break;
                return Error{fmt::format("line {}: hunk {} ends early", last + 1, quoted(header))};
            }
            const size_t index = next_++;
            last = index;
            std::string body(lines_[index]);
            // What the line takes from each count; a count can start below
            // zero, so it is compared before it is lowered.
            int64_t takesOld = 0, takesNew = 0;
            if (body.empty() || body == "\r") {
                // A blank line is read as context without its leading space; putting the space
                // back keeps a marker at the front of every stored line.
                body.insert(0, " ");
                takesOld = takesNew = 1;
            } else if (body[0] == '+') {
                takesNew = 1;
            } else if (body[0] == '-') {
                takesOld = 1;
            } else if (body[0] == ' ') {
                takesOld = takesNew = 1;
            } else if (body[0] != '\\') {
                return Error{fmt::format("line {}: unexpected {} in a hunk", index + 1,
                                         quoted(lines_[index]))};
            }
            if (o < takesOld || n < takesNew) {
                return Error{fmt::format("line {}: hunk {} has more lines than it counts",
                                         index + 1, quoted(header))};
            }
            o -= takesOld;
            n -= takesNew;
            out.Lines.push_back(std::move(body));
        }
        patch.Hunks.push_back(std::move(out));
        return std::nullopt;
    }

    std::vector<std::string_view> lines_;
    // Index of the first line not yet taken, shared by read(), line() and hunk().
    size_t next_ = 0;
    ParsedPatch out_;
};

}  // namespace

ParsedPatch ParsePatch(std::string_view text) {
    return Reader(text).read();
}

}  // namespace tolva::diff
