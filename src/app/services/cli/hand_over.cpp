/*
 * Carries a later launch's command line to the running instance as JSON. On the sending side
 * thisLaunch gathers the message, and handOverOrFail encodes it, sends it and turns the outcome
 * into an exit status. On the receiving side the function from handOverReceiver decodes the bytes
 * and passes a good message on.
 */
#include "app/services/cli/hand_over.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/shell/activation_token.h"
#include "platform/sys/files.h"

namespace tolva::app::cli {
namespace {

using nlohmann::json;

// These names travel between two processes that may be different builds; with "args" or
// "workingDir" renamed on one side, the other refuses the message.
constexpr char kArgs[] = "args";
constexpr char kWorkingDir[] = "workingDir";
constexpr char kToken[] = "activationToken";

}  // namespace

HandOverMessage thisLaunch(std::span<const std::string> args) {
    HandOverMessage m;
    m.args.assign(args.begin(), args.end());
    // On failure the folder stays empty, which the decoder accepts.
    if (auto wd = platform::sys::absolutePath(".")) m.workingDir = *wd;
    m.activationToken = platform::shell::activationToken();
    return m;
}

std::string encodeHandOver(const HandOverMessage& m) {
    json j = json::object();
    j[kArgs] = m.args;
    j[kWorkingDir] = m.workingDir;
    // An absent key decodes to an empty token, so leaving it out loses nothing.
    if (!m.activationToken.empty()) j[kToken] = m.activationToken;
    // Arguments are bytes: the bad bytes of one that is not UTF-8 become
    // U+FFFD rather than failing the launch.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

Result<HandOverMessage> decodeHandOver(std::string_view bytes) {
    // With exceptions turned off, broken text yields a discarded value, which is not an object
    // either, so the next check catches both.
    json j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!j.is_object()) return fail("the hand-over is not a JSON object");
    const auto args = j.find(kArgs);
    if (args == j.end() || !args->is_array()) return fail("the hand-over has no argument list");
    HandOverMessage m;
    for (const auto& a : *args) {
        if (!a.is_string()) return fail("an argument of the hand-over is not a string");
        m.args.push_back(a.get<std::string>());
    }
    const auto wd = j.find(kWorkingDir);
    if (wd == j.end() || !wd->is_string()) return fail("the hand-over has no working folder");
    m.workingDir = wd->get<std::string>();
    // Empty passes, as the sender may have failed to read its folder; "src" is refused.
    if (!m.workingDir.empty() && !m.workingDir.starts_with('/')) {
        return fail("the hand-over's working folder is not absolute");
    }
    if (const auto token = j.find(kToken); token != j.end()) {
        if (!token->is_string()) return fail("the hand-over's activation token is not a string");
        m.activationToken = token->get<std::string>();
    }
    return m;
}

platform::shell::InstanceLock::Receiver handOverReceiver(
    std::function<void(HandOverMessage)> deliver) {
    return [deliver = std::move(deliver)](std::string bytes) {
        auto m = decodeHandOver(bytes);
        if (!m) return false;
        // With no callback set the message is dropped, yet the answer is still true, because it
        // did decode.
        if (deliver) deliver(std::move(*m));
        return true;
    };
}

HandOverEnd handOverOrFail(const std::filesystem::path& runtimeDir, const HandOverMessage& m,
                           std::chrono::milliseconds patience) {
    auto sent = platform::shell::handOver(runtimeDir, encodeHandOver(m), patience);
    // The default result is status 0 with no error text.
    if (sent) return {};
    return {1, fmt::format("tolva: another Tolva is running and did not answer: {}\n",
                           sent.error().message)};
}

}  // namespace tolva::app::cli
