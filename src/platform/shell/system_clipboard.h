#pragma once

#include <string>
#include <string_view>

#include "platform/ui/clipboard.h"

namespace tolva::platform::shell {

class Application;

// The desktop's clipboard (on X11 the CLIPBOARD selection) as the toolkit's
// widgets and the editor use it: what they copy other programs can paste,
// and what other programs copy they paste. UI thread only; the application
// must outlive it.
class SystemClipboard final : public ui::Clipboard {
public:
    explicit SystemClipboard(Application& app) : app_(app) {}

    // Empty when the clipboard holds no text or cannot be read.
    std::string text() override;
    // A failed write leaves the clipboard as it was.
    void setText(std::string_view text) override;

private:
    Application& app_;
};

}  // namespace tolva::platform::shell
