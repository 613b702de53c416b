/*
 * Appends a text record to a log file for each frame a window presents, when a command-line option
 * asks for it. The option gives a folder, the log is opened there, and a callback on the native
 * window then formats the toolkit's accessibility tree and frame times and writes them as one
 * block. A tree equal to the window's previous one is left out and marked as the same, so a reader
 * has to remember the last full tree of each window.
 */
#include "app/program/startup/frame_log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace tolva::app {

namespace ui = platform::ui;

namespace {

constexpr std::string_view kOption = "--e2e=";
// An editor's value is its whole text: only its start is logged.
constexpr std::size_t kValueBytes = 200;

// The table's order is the order in the log: a node both focused and checked reads
// "checked,focused".
constexpr std::pair<ui::AccessStates, std::string_view> kStateNames[] = {
    {ui::states::MultiLine, "multiline"}, {ui::states::ReadOnly, "readonly"},
    {ui::states::Checked, "checked"},     {ui::states::Selected, "selected"},
    {ui::states::Disabled, "disabled"},   {ui::states::Expanded, "expanded"},
    {ui::states::Invalid, "invalid"},     {ui::states::Focused, "focused"},
};

// Tabs and newlines separate fields and records, so those inside a text are escaped. The backslash
// is escaped too, which keeps a typed \t apart from a real tab.
void appendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

// The first `max` bytes of `s` at most, ending at a character's start.
std::string_view cutAtCharacter(std::string_view s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t end = max;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so a cut before one would split
    // it. If a two-byte character sits at 199 and 200 and max is 200, the end moves back to 199
    // and the character is dropped whole.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

void appendStates(std::string& out, ui::AccessStates states) {
    bool any = false;
    for (auto [bit, name] : kStateNames) {
        if (!(states & bit)) continue;
        if (any) out += ',';
        out += name;
        any = true;
    }
    // The dash keeps the field from being empty when no state is set.
    if (!any) out += '-';
}

void appendNode(std::string& out, const ui::AccessNode& n, std::size_t depth, float scale) {
    // Each number is scaled and rounded on its own: 10.5 at scale 1.5 is 15.75 and is logged as
    // 16.
    auto px = [scale](float v) { return std::lround(double(v) * scale); };
    fmt::format_to(std::back_inserter(out), "node\t{}\t{}\t{}\t{}\t{}\t{}\t", depth,
                   ui::roleName(n.role), px(n.bounds.x), px(n.bounds.y), px(n.bounds.w),
                   px(n.bounds.h));
    appendStates(out, n.states);
    out += '\t';
    appendEscaped(out, n.label);
    out += '\t';
    // Cutting comes before escaping, so the limit counts the value's own bytes and cannot split an
    // escape; the logged field may be longer.
    appendEscaped(out, cutAtCharacter(n.value, kValueBytes));
    out += '\n';
}

}  // namespace

// Later options replace earlier ones, but an empty folder is an error at once, even if a good
// option follows.
Result<std::optional<std::filesystem::path>> frameLogFolder(std::span<const std::string> args) {
    std::optional<std::filesystem::path> folder;
    for (const std::string& a : args) {
        if (a == "--") break;
        if (!a.starts_with(kOption)) continue;
        if (a.size() == kOption.size()) return fail("--e2e= needs a folder");
        folder = a.substr(kOption.size());
    }
    return folder;
}

std::string formatTreeLines(const ui::AccessTree& tree, float scale) {
    std::string out;
    if (tree.nodes.empty()) return out;
    const std::size_t count = tree.nodes.size();
    // Depth first by hand, so a deep tree costs no stack; an index out of
    // range or a node met twice is skipped.
    std::vector<bool> seen(count, false);
    // Node 0 is the root, at depth 0.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};  // node, depth
    while (!stack.empty()) {
        auto [i, depth] = stack.back();
        stack.pop_back();
        // A node can be pushed by two parents before it is visited, so the check is made when it
        // is popped.
        if (seen[i]) continue;
        seen[i] = true;
        const ui::AccessNode& n = tree.nodes[i];
        appendNode(out, n, depth, scale);
        // The stack gives back the last entry first, so children go on in reverse: for children 1
        // and 2, 2 is pushed before 1 and 1 is logged first.
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c)
            if (*c >= 0 && std::size_t(*c) < count) stack.emplace_back(std::size_t(*c), depth + 1);
    }
    return out;
}

std::string formatFrameBlock(const FrameStamp& s, std::string_view treeLines, bool same) {
    std::string out = fmt::format(
        "frame\t{}\twindow\t{}\tat\t{}\tsize\t{}\t{}\tbuild\t{}\tlayout\t{}\tpaint\t{}\ttree\t{}\n",
        s.frame, s.window, s.atMs, s.width, s.height, s.times.build.count(), s.times.layout.count(),
        s.times.paint.count(), same ? "same" : "new");
    if (!same) out += treeLines;
    // The end line closes a block without a tree too, so a reader can tell that it is complete.
    out += "end\n";
    return out;
}

Result<std::shared_ptr<FrameLog>> FrameLog::open(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return fail(fmt::format("cannot make the folder {}: {}", folder.string(), ec.message()));
    const std::filesystem::path file = folder / "frames.log";
    // O_APPEND keeps what an earlier run logged, and O_CLOEXEC keeps the descriptor out of
    // programs this one starts.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return fail(fmt::format("cannot open {}: {}", file.string(), std::strerror(errno)));
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<FrameLog>(new FrameLog(fd));
}

FrameLog::~FrameLog() {
    ::close(fd_);
}

void FrameLog::append(std::string_view block) {
    // A write may take only part of the block, so the loop goes on with the rest, and one
    // interrupted by a signal is tried again.
    while (!block.empty()) {
        ssize_t n = ::write(fd_, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Only the first failure is reported, so a full disk does not print a line each frame.
            // Later blocks are still tried.
            if (!failed_)
                std::fprintf(stderr, "tolva: cannot write the frame log: %s\n",
                             std::strerror(errno));
            failed_ = true;
            return;
        }
        block.remove_prefix(std::size_t(n));
    }
}

Result<std::shared_ptr<FrameLog>> openFrameLog(std::span<const std::string> args) {
    auto folder = frameLogFolder(args);
    if (!folder) return std::unexpected(folder.error());
    // No option is not an error: the caller gets a null log.
    if (!*folder) return nullptr;
    return FrameLog::open(**folder);
}

void logFrames(std::shared_ptr<FrameLog> log, platform::shell::Window& native,
               ui::Window& toolkit) {
    // The callback shares ownership of the log, so the file stays open as long as the callback
    // exists. Its remembered tree belongs to this window alone, even when several windows write to
    // one log.
    native.onPresented(
        [log = std::move(log), &toolkit, xid = native.x11Id(),
         last = std::optional<std::string>()](const platform::shell::Frame& f) mutable {
            FrameStamp stamp;
            stamp.frame = toolkit.frameNumber();
            stamp.window = xid;
            stamp.atMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
            stamp.width = f.pixelWidth;
            stamp.height = f.pixelHeight;
            stamp.times = toolkit.frameTimes();
            std::string tree = formatTreeLines(toolkit.accessibility(), f.scale);
            // Nothing is remembered before the first frame, so a window's first block carries its
            // full tree.
            const bool same = last && *last == tree;
            log->append(formatFrameBlock(stamp, tree, same));
            // The tree is moved only after the block is formatted, because formatting reads it.
            if (!same) last = std::move(tree);
        });
}

}  // namespace tolva::app
