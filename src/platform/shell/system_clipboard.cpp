/*
 * Passes clipboard calls on to the application, turning a failed read into an empty string and
 * dropping a write's error.
 */
#include "platform/shell/system_clipboard.h"

#include "platform/shell/application.h"

namespace tolva::platform::shell {

std::string SystemClipboard::text() {
    auto t = app_.clipboardText();
    return t ? std::move(*t) : std::string();
}

void SystemClipboard::setText(std::string_view text) {
    (void)app_.setClipboardText(text);
}

}  // namespace tolva::platform::shell
