/*
 * Shows open and save dialogs by running zenity and reading the chosen paths from its output.
 * pickOpen and pickSave find the program and build its arguments on the calling thread;
 * pickWithZenity then runs it in a background step and passes the parsed answer to the callback in
 * the continuation. If zenity is not found, the callback gets the error before the pick function
 * returns. A cancelled dialog is an empty list, not an error.
 */
#include "platform/shell/file_dialogs.h"

#include <fmt/format.h>
#include <unistd.h>

#include <utility>

namespace tolva::platform::shell {
namespace {

void addCommon(std::vector<std::string>& args, const PickOptions& options,
               std::string_view attach) {
    if (options.folders) args.emplace_back("--directory");
    for (const auto& f : options.filters) {
        // A filter named "Text" with patterns *.txt and *.md becomes "--file-filter=Text | *.txt
        // *.md".
        std::string filter = f.name + " |";
        for (const auto& p : f.patterns)
            filter += " " + p;
        args.push_back("--file-filter=" + filter);
    }
    if (!attach.empty()) {
        args.emplace_back("--modal");
        args.push_back(fmt::format("--attach={}", attach));
    }
}

}  // namespace

std::string findProgram(std::string_view program, std::string_view searchPath) {
    size_t i = 0;
    // For the last entry j is the full length, so i ends one past it and the loop stops. An empty
    // search path makes one pass and finds nothing.
    while (i <= searchPath.size()) {
        size_t j = searchPath.find(':', i);
        if (j == std::string_view::npos) j = searchPath.size();
        const std::string_view folder = searchPath.substr(i, j - i);
        // Skips relative entries and empty ones, which a shell would take as the current folder.
        if (folder.starts_with('/')) {
            std::string candidate = fmt::format("{}/{}", folder, program);
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        i = j + 1;
    }
    return {};
}

std::vector<std::string> zenityOpenArgs(const PickOptions& options, std::string_view attach) {
    std::vector<std::string> args = {"--file-selection"};
    if (options.several) {
        args.emplace_back("--multiple");
        // zenityAnswer splits on the same constant, so the two must stay in step.
        args.push_back(fmt::format("--separator={}", kPickSeparator));
    }
    addCommon(args, options, attach);
    return args;
}

std::vector<std::string> zenitySaveArgs(std::string_view suggested, const PickOptions& options,
                                        std::string_view attach) {
    std::vector<std::string> args = {"--file-selection", "--save", "--confirm-overwrite"};
    if (!suggested.empty()) args.push_back(fmt::format("--filename={}", suggested));
    addCommon(args, options, attach);
    return args;
}

Result<std::vector<std::string>> zenityAnswer(const process::Outcome& outcome) {
    if (outcome.error) {
        // zenity exits with 1 when the user cancels. The test compares message text, so it depends
        // on the wording process::run uses.
        if (outcome.error->message == "exit status 1") return std::vector<std::string>{};
        return fail(fmt::format("the file dialog failed: {}", outcome.error->message));
    }
    std::string_view out = outcome.out;
    // Removes just the one newline zenity adds, so a file name that itself ends in a newline keeps
    // it.
    if (out.ends_with('\n')) out.remove_suffix(1);
    std::vector<std::string> paths;
    size_t i = 0;
    while (!out.empty() && i <= out.size()) {
        size_t j = out.find(kPickSeparator, i);
        if (j == std::string_view::npos) j = out.size();
        // Empty pieces are dropped, so no empty path reaches the caller.
        if (j > i) paths.emplace_back(out.substr(i, j - i));
        i = j + kPickSeparator.size();
    }
    return paths;
}

void pickWithZenity(const Poster& poster, std::string program, std::vector<std::string> args,
                    Picked then) {
    background(poster,
               [program = std::move(program), args = std::move(args),
                then = std::move(then)]() mutable -> Continuation {
                   process::Command command;
                   command.argv.push_back(std::move(program));
                   command.argv.insert(command.argv.end(), args.begin(), args.end());
                   // Caps the output at 1 MiB.
                   command.outputLimit = size_t(1) << 20;
                   // Blocks until the user closes the dialog, which is why it belongs in the step
                   // and not in the continuation.
                   auto answer = zenityAnswer(process::run(command));
                   return [then = std::move(then), answer = std::move(answer)]() mutable {
                       then(std::move(answer));
                   };
               });
}

void pickOpen(const Poster& poster, std::string_view attach, const PickOptions& options,
              std::string_view searchPath, Picked then) {
    std::string program = findProgram("zenity", searchPath);
    if (program.empty()) return then(fail("no file dialog program (zenity) is installed"));
    pickWithZenity(poster, std::move(program), zenityOpenArgs(options, attach), std::move(then));
}

void pickSave(const Poster& poster, std::string_view attach, std::string_view suggested,
              const PickOptions& options, std::string_view searchPath, Picked then) {
    std::string program = findProgram("zenity", searchPath);
    if (program.empty()) return then(fail("no file dialog program (zenity) is installed"));
    pickWithZenity(poster, std::move(program), zenitySaveArgs(suggested, options, attach),
                   std::move(then));
}

}  // namespace tolva::platform::shell
