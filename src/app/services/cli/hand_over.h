#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/shell/single_instance.h"

// A later launch's command line, handed to the running instance: the message
// and the two ends of its delivery.
namespace tolva::app::cli {

// What a later launch hands over: its arguments without the program path,
// its working folder (absolute, or empty when it could not be read) and the
// desktop's activation token (empty when none).
struct HandOverMessage {
    std::vector<std::string> args;
    std::string workingDir;
    std::string activationToken;
    bool operator==(const HandOverMessage&) const = default;
};

// This process's message: `args`, the current folder and the token of the
// environment.
HandOverMessage thisLaunch(std::span<const std::string> args);

// The message as one JSON object: "args", "workingDir" and, when not empty,
// "activationToken".
std::string encodeHandOver(const HandOverMessage& m);

// Decodes a message; refuses anything but an object whose "args" is a list of
// strings, whose "workingDir" is a string that is absolute or empty, and whose
// "activationToken", when present, is a string.
Result<HandOverMessage> decodeHandOver(std::string_view bytes);

// The receiver for `InstanceLock::listen`: decodes each message on the
// listener's thread and hands the good ones to `deliver` there (which posts
// them to the UI thread), answering whether it decoded.
platform::shell::InstanceLock::Receiver handOverReceiver(
    std::function<void(HandOverMessage)> deliver);

// How a launch that found the instance lock held ends.
struct HandOverEnd {
    int status = 0;
    // What goes to standard error; empty on success.
    std::string stderrText;
};

// How long a later launch waits for the running instance.
inline constexpr std::chrono::milliseconds kHandOverPatience{3000};

// Hands `m` to the instance running in `runtimeDir`. A launch that cannot
// hand over never goes on as a second instance: it ends with status 1 and
// "tolva: another Tolva is running and did not answer: <why>".
HandOverEnd handOverOrFail(const std::filesystem::path& runtimeDir, const HandOverMessage& m,
                           std::chrono::milliseconds patience = kHandOverPatience);

}  // namespace tolva::app::cli
