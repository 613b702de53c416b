#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/shell/window.h"
#include "platform/ui/access.h"
#include "platform/ui/window.h"

// The developer option `--e2e=<folder>`: after each frame a window draws, a
// block with its accessibility tree and frame times is appended to
// `<folder>/frames.log`, for the end-to-end scenarios to read. The format, one
// tab-separated record a line:
//   frame <n> window <x11 id> at <unix ms> size <w> <h> build <µs> layout <µs>
//     paint <µs> tree new|same
//   node <depth> <role> <x> <y> <w> <h> <states> <label> <value>   (tree new only)
//   end
namespace tolva::app {

// The head of one frame's block.
struct FrameStamp {
    std::uint64_t frame = 0;   // the toolkit's frame number
    std::uint64_t window = 0;  // the X11 window id; 0 elsewhere
    std::int64_t atMs = 0;     // wall-clock milliseconds since the epoch
    int width = 0;             // the drawable, in pixels
    int height = 0;
    platform::ui::FrameTimes times;
};

// The folder of the last `--e2e=<folder>` before a "--"; none without one.
// An empty folder is an error.
Result<std::optional<std::filesystem::path>> frameLogFolder(std::span<const std::string> args);

// The node lines of `tree` in tree order, bounds multiplied by `scale` and
// rounded, a value cut to its first 200 bytes.
std::string formatTreeLines(const platform::ui::AccessTree& tree, float scale);

// One block: the head, then `treeLines` unless `same`, then "end".
std::string formatFrameBlock(const FrameStamp& stamp, std::string_view treeLines, bool same);

// `<folder>/frames.log`, opened for appending; each block goes in one write,
// so a killed program leaves whole blocks only. UI thread only.
class FrameLog {
public:
    // Creates the folder when missing.
    static Result<std::shared_ptr<FrameLog>> open(const std::filesystem::path& folder);
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void append(std::string_view block);

private:
    explicit FrameLog(int fd) : fd_(fd) {}

    int fd_;
    bool failed_ = false;  // a write failed and was reported
};

// The log `args` ask for with `--e2e=<folder>`; none without the option.
Result<std::shared_ptr<FrameLog>> openFrameLog(std::span<const std::string> args);

// Every frame `native` presents from `toolkit` goes to `log`, until the
// native window closes or `native.onPresented(nullptr)`. `toolkit` must
// outlive that.
void logFrames(std::shared_ptr<FrameLog> log, platform::shell::Window& native,
               platform::ui::Window& toolkit);

}  // namespace tolva::app
