/*
 * Starts git as a child process and turns the result into output or an error text. Every public
 * runner ends in `runLimited`, which passes the version gate first, builds the command line, runs
 * it with fixed environment variables and picks the error to report. The runners differ only in
 * the token, input, output cap and asker they hand over. `trimmed` and `firstLine` return views
 * into their argument, so that text must outlive the result.
 */
#include "app/services/git/git.h"

#include <fmt/format.h>

#include <charconv>
#include <mutex>

#include "platform/process/process.h"

namespace tolva::app::git {
namespace {

namespace process = platform::process;

const std::vector<std::pair<std::string, std::string>>& gitEnvironment() {
    static const std::vector<std::pair<std::string, std::string>> env = {
        {"GIT_OPTIONAL_LOCKS", "0"},
        {"GIT_TERMINAL_PROMPT", "0"},
    };
    return env;
}

// Asks git its version once per process; a run that failed to start is
// asked again next time (git may have been installed meanwhile).
std::optional<Error> versionGate() {
    static std::mutex mu;
    // The outer optional is empty until git has answered; the inner one is the verdict, empty when
    // the version is accepted. A refusal is kept as well, so an upgraded git is noticed only after
    // a restart.
    static std::optional<std::optional<Error>> known;
    // Held while git runs, so threads that arrive first together wait for one answer instead of
    // each starting git.
    std::lock_guard lock(mu);
    if (known) return *known;
    auto o = process::run({.argv = {"git", "--version"}, .environment = gitEnvironment()});
    if (!o.ok()) return o.error;
    known = checkGitVersion(o.out);
    return *known;
}

// Who a command runs for: Tolva's own reads, or the user.
enum class Asker : uint8_t { tolva, user };

Result<std::string> runLimited(const CancelToken& token, std::string_view dir,
                               std::string_view input, std::vector<std::string> args,
                               std::optional<size_t> limit, Asker asker = Asker::tolva) {
    if (auto e = versionGate()) return std::unexpected(*e);
    std::vector<std::string> argv = {"git", "-C", std::string(dir)};
    // On the command line, so git passes it on to the gits it starts itself
    // (submodules).
    if (asker == Asker::tolva) argv.insert(argv.end(), {"-c", "core.fsmonitor=false"});
    argv.insert(argv.end(), std::make_move_iterator(args.begin()),
                std::make_move_iterator(args.end()));
    auto o = process::run({.argv = std::move(argv),
                           .environment = gitEnvironment(),
                           .input = std::string(input),
                           .token = token,
                           .outputLimit = limit});
    // Success is decided before the token is looked at, so a command that finished keeps its
    // output even if the token ended just afterwards.
    if (o.ok()) return std::move(o.out);
    // A git stopped by its token may leave partial text, which must not pass for its own message.
    if (token.ended()) return std::unexpected(token.error());
    // Over the cap, what was read is not worth keeping as the error text.
    if (limit && o.out.size() + o.err.size() >= *limit) return std::unexpected(*o.error);
    // Copied into a string because `trimmed` returns a view into the joined temporary, which dies
    // with this statement.
    std::string text(trimmed(o.err + "\n" + o.out));
    if (text.empty()) return std::unexpected(*o.error);
    return fail(std::move(text));
}

}  // namespace

Result<std::string> gitWithContext(const CancelToken& token, std::string_view dir,
                                   std::string_view input, std::vector<std::string> args) {
    return runLimited(token, dir, input, std::move(args), std::nullopt);
}

Result<std::string> askedGit(const CancelToken& token, std::string_view dir, std::string_view input,
                             std::vector<std::string> args) {
    return runLimited(token, dir, input, std::move(args), std::nullopt, Asker::user);
}

Result<std::string> runGitCapped(std::string_view dir, size_t limit,
                                 std::vector<std::string> args) {
    return runLimited(CancelToken::never(), dir, {}, std::move(args), limit);
}

Result<std::string> runGit(std::string_view dir, std::vector<std::string> args) {
    return gitWithContext(CancelToken::never(), dir, {}, std::move(args));
}

Result<std::string> gitWith(std::string_view dir, std::string_view input,
                            std::vector<std::string> args) {
    return gitWithContext(CancelToken::never(), dir, input, std::move(args));
}

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    // A character other than white space exists here, so the second search cannot fail: " a \n"
    // gives first 1, last 1 and length 1.
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::string_view firstLine(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

std::optional<Error> checkGitVersion(std::string_view versionOutput) {
    constexpr std::string_view kPrefix = "git version ";
    std::string_view line = trimmed(firstLine(versionOutput));
    if (!line.starts_with(kPrefix)) return Error{fmt::format("unrecognised git version: {}", line)};
    std::string_view version = line.substr(kPrefix.size());
    int major = 0, minor = 0;
    const char* end = version.data() + version.size();
    auto [afterMajor, e1] = std::from_chars(version.data(), end, major);
    if (e1 != std::errc() || afterMajor == end || *afterMajor != '.')
        return Error{fmt::format("unrecognised git version: {}", line)};
    // For "2.39.5" parsing starts after the first dot and stops at the second, which leaves minor
    // 39; whatever follows is ignored.
    auto [afterMinor, e2] = std::from_chars(afterMajor + 1, end, minor);
    if (e2 != std::errc()) return Error{fmt::format("unrecognised git version: {}", line)};
    if (major > 2 || (major == 2 && minor >= 39)) return std::nullopt;
    return Error{fmt::format("git {} found; 2.39 or newer is needed", version)};
}

}  // namespace tolva::app::git
