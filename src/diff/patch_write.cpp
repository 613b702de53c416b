/*
 * Turns a whole file patch, or a single hunk of one, into git's unified diff text. Names pass
 * through one quoting step after any a/ or b/ prefix is attached, and the "---" and "+++" lines
 * add their own rules for a missing name and for spaces. A file patch is built in a fixed order:
 * header, mode lines, rename lines, then either the binary notice or the hunks.
 */
#include <fmt/format.h>

#include <algorithm>

#include "diff/patch.h"
#include "diff/patch_names.h"

namespace tolva::diff {
namespace detail {

// The prefix goes inside the quotes: the name bytes C3 A9 under a/ come out as "a/\303\251",
// quotes included.
std::string patchNameText(std::string_view prefix, std::string_view name) {
    const std::string s = std::string(prefix) + std::string(name);
    // Bytes above 127 fail this test whether char is signed or not, being either negative or
    // greater than '~'.
    const bool plain = std::all_of(
        s.begin(), s.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < ' ' || byte > '~') {
            // The octal escape has three digits even for small bytes, so a digit that follows in
            // the name cannot be read as part of it.
            out += fmt::format("\\{:03o}", byte);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string patchSide(std::string_view name, std::string_view prefix) {
    if (name.empty()) return "/dev/null";
    std::string t = patchNameText(prefix, name);
    // A tab marks the end of an unquoted name that holds a space; a quoted name already ends at
    // its closing quote.
    if (!t.starts_with('"') && name.find(' ') != std::string_view::npos) t += '\t';
    return t;
}

}  // namespace detail

namespace {

using detail::patchNameText;
using detail::patchSide;

// A count of 1 is left out: start 3 gives "3" with one line and "3,0" with none.
std::string patchHunkRange(int64_t start, int64_t count) {
    return count == 1 ? fmt::format("{}", start) : fmt::format("{},{}", start, count);
}

void patchHunkText(std::string& out, const PatchHunk& h) {
    out += "@@ -" + patchHunkRange(h.OldStart, h.OldLines) + " +" +
           patchHunkRange(h.NewStart, h.NewLines) + " @@";
    if (!h.Section.empty()) out += " " + h.Section;
    out += '\n';
    // An empty entry stands for an empty context line and still needs the leading space.
    for (const std::string& line : h.Lines)
        out += (line.empty() ? " " : line) + "\n";
}

}  // namespace

std::string FilePatch::Format() const {
    // A change of name or mode alone is enough to produce text.
    if (Hunks.empty() && !Binary && OldName == NewName && OldMode == NewMode) return "";
    std::string out;
    if (!OldName.empty() || !NewMode.empty()) {
        // An added or deleted file has one empty name, so the header puts the other name on both
        // sides.
        out += "diff --git " + patchNameText("a/", OldName.empty() ? NewName : OldName) + " " +
               patchNameText("b/", NewName.empty() ? OldName : NewName) + "\n";
    }
    if (OldName.empty() && !NewMode.empty()) {
        out += "new file mode " + NewMode + "\n";
    } else if (NewName.empty() && !OldMode.empty()) {
        out += "deleted file mode " + OldMode + "\n";
    } else if (!OldMode.empty() && !NewMode.empty() && OldMode != NewMode) {
        out += "old mode " + OldMode + "\nnew mode " + NewMode + "\n";
    }
    if (!OldName.empty() && !NewName.empty() && OldName != NewName) {
        out += "rename from " + patchNameText("", OldName) + "\nrename to " +
               patchNameText("", NewName) + "\n";
    }
    // The binary notice ends the text, so hunks are not written even if there are some.
    if (Binary) {
        return out + "Binary files " + patchSide(OldName, "a/") + " and " +
               patchSide(NewName, "b/") + " differ\n";
    }
    if (!Hunks.empty()) {
        out += "--- " + patchSide(OldName, "a/") + "\n+++ " + patchSide(NewName, "b/") + "\n";
        for (const PatchHunk& h : Hunks)
            patchHunkText(out, h);
    }
    return out;
}

// The path is quoted as git quotes it, so that no name can break the header
// lines or make them name another file.
std::string hunkPatch(std::string_view path, const PatchHunk& hunk) {
    std::string out = "diff --git " + patchNameText("a/", path) + " " + patchNameText("b/", path) +
                      "\n--- " + patchSide(path, "a/") + "\n+++ " + patchSide(path, "b/") + "\n";
    out += fmt::format("@@ -{},{} +{},{} @@\n", hunk.OldStart, hunk.OldLines, hunk.NewStart,
                       hunk.NewLines);
    for (const std::string& line : hunk.Lines)
        out += line + "\n";
    return out;
}

}  // namespace tolva::diff
