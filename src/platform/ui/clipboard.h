#pragma once

#include <string>
#include <string_view>

namespace tolva::platform::ui {

// Plain-text clipboard as the toolkit's widgets use it. The runtime installs
// the system's; a window without one keeps its own, which tests read.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Empty when the clipboard holds no text or cannot be read.
    virtual std::string text() = 0;
    virtual void setText(std::string_view text) = 0;
};

class MemoryClipboard : public Clipboard {
public:
    std::string text() override { return text_; }
    void setText(std::string_view text) override { text_.assign(text); }

private:
    std::string text_;
};

}  // namespace tolva::platform::ui
