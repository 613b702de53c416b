/*
 * Keeps line endings apart from the text: the text holds only "\n", and a parallel rope of codes
 * holds one byte per break, so code i tells how break i is spelled. Input is folded into that pair
 * either at once, from a string, or piece by piece through the builder; on output each "\n" is
 * spelled out again from its code. Tallies of the CRLF and CR codes travel with the codes and LF
 * is what remains, so a change to the codes must adjust the tallies too.
 */
#include "editor/document/line_ends.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tolva::editor {
namespace {

std::string_view endingOf(char code) {
    switch (code) {
        case kCRLF:
            return "\r\n";
        case kCR:
            return "\r";
        default:
            return "\n";
    }
}

// Writes the text one chunk per write, each "\n" replaced by the ending that
// `nextEnding` gives for it (called once per break, in order).
template <typename NextEnding>
WriteResult writeChunks(const rope::Text& text, ByteSink& sink, NextEnding nextEnding) {
    WriteResult total;
    std::string buffer;  // reused for every chunk
    text.Chunks(0, text.Len(), [&](std::string_view piece) {
        buffer.clear();
        for (size_t nl; (nl = piece.find('\n')) != std::string_view::npos;) {
            buffer.append(piece.substr(0, nl)).append(nextEnding());
            piece.remove_prefix(nl + 1);
        }
        buffer.append(piece);
        return writeCounted(sink, buffer, total);
    });
    return total;
}

}  // namespace

FoldedText readEnds(std::string s) {
    std::string_view in = s;
    size_t cr = in.find('\r');
    // Empty codes mean that no CR was found, even when the text has LF breaks; newLineEnds fills
    // those in.
    if (cr == std::string_view::npos) return {std::move(s), {}};
    FoldedText out;
    out.text.reserve(in.size());
    size_t pos = 0;
    while (pos < in.size()) {
        // Up to the next CR every break is LF.
        size_t stop = cr == std::string_view::npos ? in.size() : cr;
        std::string_view plain = in.substr(pos, stop - pos);
        out.text.append(plain);
        out.codes.append(static_cast<size_t>(std::count(plain.begin(), plain.end(), '\n')), kLF);
        if (stop == in.size()) break;
        out.text.push_back('\n');
        // A CR as the very last byte counts as lone: "a\r\nb\r" gives "a\nb\n" with the codes
        // CRLF, CR.
        if (stop + 1 < in.size() && in[stop + 1] == '\n') {
            out.codes.push_back(kCRLF);
            pos = stop + 2;
        } else {
            out.codes.push_back(kCR);
            pos = stop + 1;
        }
        cr = in.find('\r', pos);
    }
    return out;
}

EndedText newLineEnds(std::string s) {
    FoldedText folded = readEnds(std::move(s));
    if (folded.codes.empty()) {
        auto lines = std::count(folded.text.begin(), folded.text.end(), '\n');
        folded.codes.assign(static_cast<size_t>(lines), kLF);
    }
    EndedText out{std::move(folded.text), {}};
    out.ends.codes = rope::Text(rope::Build(folded.codes));
    out.ends.count(folded.codes, +1);
    return out;
}

// Catches the codes up to `lines` breaks with LF; a count already reached changes nothing. Slices
// of one leaf-sized run keep the appends few for long stretches.
void EndedTextBuilder::codeLF(int64_t lines) {
    static const std::string kRun(rope::kLeafSize, kLF);
    for (auto n = size_t(std::max<int64_t>(lines - coded_, 0)); n > 0;
         n -= std::min(n, kRun.size()))
        codes_.Append(std::string_view(kRun).substr(0, std::min(n, kRun.size())));
    coded_ = std::max(coded_, lines);
}

// Settles the CR that ended an earlier piece. Its "\n" is already in the text, so only the code
// and the tally are added.
void EndedTextBuilder::addCR(bool crlf) {
    const char code = crlf ? kCRLF : kCR;
    codes_.Append(std::string_view(&code, 1));
    ++coded_;
    (crlf ? crlf_ : cr_) += 1;
}

void EndedTextBuilder::Append(std::string_view piece) {
    // An empty piece must not settle a pending CR: its LF may still come with the next one.
    if (piece.empty()) return;
    size_t pos = 0;
    if (crPending_) {
        crPending_ = false;
        const bool crlf = piece[0] == '\n';
        addCR(crlf);
        // The LF that completes a CRLF is skipped, as fold already wrote the break: "a\r" then
        // "\nb" makes "a\nb" with one CRLF code.
        pos = crlf ? 1 : 0;
    }
    if (piece.find('\r', pos) == std::string_view::npos) {
        // LF breaks get no codes here; coded_ lags behind the text's lines until fold or Finish
        // calls codeLF.
        text_.Append(piece.substr(pos));
        return;
    }
    fold(piece, pos);
}

void EndedTextBuilder::fold(std::string_view piece, size_t pos) {
    // Every break so far gets its code before this piece's.
    codeLF(text_.Lines());
    // Folding only ever drops bytes, so the piece's size is room enough.
    folded_.resize(piece.size());
    foldedCodes_.clear();
    char* out = folded_.data();
    // From CR to CR: the LF breaks between two stay as they are and only
    // take their codes, so a CRLF text costs two memchr and one copy a line.
    while (pos < piece.size()) {
        const void* found = std::memchr(piece.data() + pos, '\r', piece.size() - pos);
        const size_t cr =
            found ? size_t(static_cast<const char*>(found) - piece.data()) : piece.size();
        const std::string_view plain = piece.substr(pos, cr - pos);
        std::memcpy(out, plain.data(), plain.size());
        out += plain.size();
        // A line of a CRLF text holds no LF: one memchr finds none.
        for (const char *at = plain.data(), *end = at + plain.size();
             (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at)
            foldedCodes_.push_back(kLF);
        if (cr == piece.size()) break;
        *out++ = '\n';
        // Only the next piece tells whether this CR is lone, so the break is written now and its
        // code waits for addCR.
        if (cr + 1 == piece.size()) {
            crPending_ = true;
            break;
        }
        const bool crlf = piece[cr + 1] == '\n';
        foldedCodes_.push_back(crlf ? kCRLF : kCR);
        (crlf ? crlf_ : cr_) += 1;
        pos = cr + (crlf ? 2 : 1);
    }
    text_.Append(std::string_view(folded_.data(), size_t(out - folded_.data())));
    codes_.Append(foldedCodes_);
    coded_ += int64_t(foldedCodes_.size());
}

EndedTextBuilder::Built EndedTextBuilder::Finish() {
    // Nothing follows any more, so a pending CR is lone. It is coded before codeLF runs, which
    // would otherwise give its break an LF code.
    if (crPending_) addCR(false);
    crPending_ = false;
    rope::TreeBuilder::Finished text = text_.FinishChecked();
    codeLF(text.root ? text.root->sum().Lines : 0);
    Built out{rope::Text(std::move(text.root)), {}, text.wellFormed};
    out.ends.codes = rope::Text(codes_.Finish());
    out.ends.crlf = std::exchange(crlf_, 0);
    out.ends.cr = std::exchange(cr_, 0);
    coded_ = 0;
    return out;
}

void LineEnds::count(std::string_view s, int sign) {
    crlf += sign * std::count(s.begin(), s.end(), kCRLF);
    cr += sign * std::count(s.begin(), s.end(), kCR);
}

char LineEnds::at(int64_t i) const {
    // Out of range reads as LF, which lets dominant ask for break 0 of a text without breaks.
    if (i < 0 || i >= breaks()) return kLF;
    return static_cast<char>(codes.ByteAt(i));
}

// `from` and `to` are break indexes, `to` exclusive, not offsets into the text.
LineEnds LineEnds::replace(int64_t from, int64_t to, std::string_view s) const {
    LineEnds out = *this;
    out.count(codes.Slice(from, to), -1);
    out.count(s, +1);
    out.codes = codes.Replace(from, to, s);
    return out;
}

// Picks codes for the n breaks that take the place of breaks `from` to `to`: the replaced ones
// pass theirs on in order, extra ones copy a neighbour. With codes LF, CRLF, CR, replacing break 1
// (from 1, to 2) with n = 3 gives CRLF, CR, CR.
std::string LineEnds::made(int64_t from, int64_t to, int64_t n, std::string_view inserted) const {
    if (n <= 0) return {};
    int64_t total = breaks();
    from = std::clamp<int64_t>(from, 0, total);
    to = std::clamp<int64_t>(to, from, total);
    std::string out = codes.Slice(from, from + std::min(to - from, n));
    auto want = static_cast<size_t>(n);
    out.reserve(want);
    // After the clamping this fails only when there is no break at all.
    if (to < total || to > 0) {
        // The break after the edit, else the document's last one.
        char local = at(to < total ? to : to - 1);
        out.append(want - out.size(), local);
        return out;
    }
    // A document without any break adopts the inserted text's endings.
    for (size_t j = out.size(); j < want; ++j)
        out.push_back(j < inserted.size() ? inserted[j] : kLF);
    return out;
}

bool LineEnds::mixed() const {
    int64_t lf = breaks() - crlf - cr;
    return (lf > 0) + (crlf > 0) + (cr > 0) > 1;
}

std::string_view LineEnds::dominant() const {
    int64_t lf = breaks() - crlf - cr;
    auto countOf = [&](char code) { return code == kCRLF ? crlf : code == kCR ? cr : lf; };
    // Starting from the first break's ending lets it win ties, since only a strictly larger count
    // replaces it: two LF and two CRLF give CRLF if a CRLF comes first.
    char choice = at(0);
    for (char kind : {kLF, kCRLF, kCR}) {
        if (countOf(kind) > countOf(choice)) choice = kind;
    }
    return endingOf(choice);
}

LineEnds LineEnds::convert(char code) const {
    // A text read from disk nearly always has one ending already: its codes
    // stay as they are instead of being built again, break by break.
    const int64_t same = code == kCRLF ? crlf : code == kCR ? cr : breaks() - crlf - cr;
    // Holds for a text without breaks too, where both sides are 0.
    if (same == breaks()) return *this;
    std::string all(static_cast<size_t>(breaks()), code);
    LineEnds out;
    out.codes = rope::Text(rope::Build(all));
    out.count(all, +1);
    return out;
}

// Keeps a lone CR from merging with the LF of an empty line after it: written out, the two would
// be "\r\n" and read back as one break. Making the LF a CRLF gives "\r\r\n", which reads back as
// CR and CRLF, still two breaks. Pairs whose first break lies in `from` to `to`, inclusive, are
// looked at.
LineEnds fixCR(const rope::Text& text, const LineEnds& ends, int64_t from, int64_t to) {
    if (ends.cr == 0) return ends;  // no lone CR, nothing to look up
    LineEnds out = ends;
    for (int64_t i = std::max<int64_t>(from, 0); i <= to && i + 1 < out.breaks(); ++i) {
        if (out.at(i) == kCR && out.at(i + 1) == kLF &&
            text.LineStart(i + 1) == text.LineEnd(i + 1)) {
            out = out.replace(i + 1, i + 2, std::string_view(&kCRLF, 1));
        }
    }
    return out;
}

WriteResult writeText(const rope::Text& text, const LineEnds& ends, ByteSink& sink) {
    if (ends.crlf == 0 && ends.cr == 0) return rope::WriteTo(text.Root().get(), sink);
    // One ending serves every break when all are coded CRLF or all CR, so the codes need not be
    // flattened into a string.
    bool uniform = ends.crlf + ends.cr == ends.breaks() && (ends.crlf == 0) != (ends.cr == 0);
    if (uniform) {
        std::string_view ending = endingOf(ends.crlf ? kCRLF : kCR);
        return writeChunks(text, sink, [ending] { return ending; });
    }
    std::string codes = ends.codes.String();
    size_t next = 0;
    // `next` is captured by reference and runs on across chunks, so break n of the whole text
    // meets code n.
    return writeChunks(text, sink, [&] {
        char code = next < codes.size() ? codes[next] : kLF;
        ++next;
        return endingOf(code);
    });
}

}  // namespace tolva::editor
