#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/cancel.h"
#include "base/error.h"

namespace tolva::platform::process {

// One program to run to its end.
struct Command {
    // The program (looked up on the search path when it has no "/") and its
    // arguments, passed as they are: never through a shell.
    std::vector<std::string> argv = {};
    // Variables that replace inherited ones of the same name; distinct names.
    std::vector<std::pair<std::string, std::string>> environment = {};
    // Standard input; empty means /dev/null.
    std::string input = {};
    // Ending it kills the program and everything it started.
    CancelToken token = {};
    // Most bytes of standard output and standard error together; more is an
    // error and ends the program.
    std::optional<size_t> outputLimit = {};
};

// What a run collected. Output read before a failure is kept.
struct Outcome {
    std::string out;
    std::string err;
    // None on exit status 0; else "… not found", "cannot start …", the
    // token's error, "exit status N", "killed by signal N" or "output over N
    // bytes".
    std::optional<Error> error;

    bool ok() const { return !error; }
};

// Runs `command` and waits for it, off the UI thread only. The program runs
// in a session of its own (no controlling terminal), with only the three
// standard streams open. Once the token ends, or the program's threads are
// joined (`programThreads`), the program's whole process group is killed; the streams are waited
// for 2 s at most after that or after the program exits (a leftover process still holding them is
// then killed). Never hangs on a full pipe: input and both outputs are pumped together.
Outcome run(const Command& command);

}  // namespace tolva::platform::process
