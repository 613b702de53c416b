#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cancel.h"
#include "base/error.h"

// The git runner: every git command Tolva runs goes through `gitWithContext`,
// or `askedGit` for the commands a user asks for. Callable from any thread but
// the UI thread.
//
// Argument rule for callers: user values, file names and refs go after "--"
// (revisions after "--end-of-options"), and long path lists go on standard
// input, so no value can be read as an option.
//
// The commands Tolva runs on its own (status, marks, bases, blame, log, the
// views' reads) pass `-c core.fsmonitor=false`, so that a repository's own
// configuration (unpacked from an archive, from a stranger) starts no program
// when its folder is only opened; callers add `--no-textconv` and
// `--no-ext-diff` where the command takes them.
namespace tolva::app::git {

// Runs `git -C dir -c core.fsmonitor=false args…` with `input` on its
// standard input (/dev/null when empty), `GIT_OPTIONAL_LOCKS=0` and
// `GIT_TERMINAL_PROMPT=0` replacing any inherited values, bound to `token`
// (ending it ends git and everything it started). Success: standard output,
// untrimmed. Failure: the token's error when it has ended; else standard
// error, "\n" and standard output trimmed; when that is empty, the process
// error ("exit status 1", "git: program not found"). With git older than
// 2.39 every call fails.
Result<std::string> gitWithContext(const CancelToken& token, std::string_view dir,
                                   std::string_view input, std::vector<std::string> args);

// `gitWithContext` as git runs on the command line, the repository's
// monitor and hooks included: for what the user asked for (stage, commit,
// push, pull, switch).
Result<std::string> askedGit(const CancelToken& token, std::string_view dir, std::string_view input,
                             std::vector<std::string> args);

// `gitWithContext` with the never-ending token and no input.
Result<std::string> runGit(std::string_view dir, std::vector<std::string> args);

// `runGit` that fails ("output over N bytes") once git has written more than
// `limit` bytes, ending git there.
Result<std::string> runGitCapped(std::string_view dir, size_t limit, std::vector<std::string> args);

// `gitWithContext` with the never-ending token.
Result<std::string> gitWith(std::string_view dir, std::string_view input,
                            std::vector<std::string> args);

// `s` without ASCII white space at either end.
std::string_view trimmed(std::string_view s);

// The text before the first "\n", or all of it: what an error notice shows.
std::string_view firstLine(std::string_view text);

// None when `git --version` printed 2.39 or newer; else "git X found; 2.39
// or newer is needed", or an error naming output it cannot read.
std::optional<Error> checkGitVersion(std::string_view versionOutput);

}  // namespace tolva::app::git
