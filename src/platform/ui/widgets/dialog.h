#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

struct DialogOptions {
    std::string_view label = {};  // accessible label
    Point offset;                 // moves the box from the window's centre
    float width = kUnset;
    bool closeOnBackdrop = true;
    bool closeOnEscape = true;
    // The backdrop's alpha over opaque black; unset: 0.45 on a dark theme,
    // 0.25 on a light one.
    float backdrop = kUnset;
    // The content is the whole box: the dialog adds no padding, background,
    // border or shadow of its own.
    bool bare = false;
};

// A modal dialog shown while `open`: a backdrop over the whole window (black,
// more opaque on a dark theme) and `content` in a box at its centre, which
// takes the focus when it opens. A click on the backdrop or Escape sets
// `open` to false.
void modalDialog(Context& c, Key key, bool& open, El content, const DialogOptions& o = {});

enum class MessageType { Question, Warning, Information, Error };

struct MessageBox {
    MessageType type = MessageType::Information;
    std::string title;
    std::string message;
    std::string detail;
    std::vector<std::string> buttons;  // none: one "OK"
    int defaultButton = 0;             // focused, so Enter presses it; -1: none
    int cancelButton = -1;             // Escape and the backdrop press it; -1: they do nothing
    std::vector<int> destructive;      // drawn in the danger colour
};

// The application's message boxes, drawn in the window: one shows at a time,
// in the order asked; the answer (the pressed button's index) goes to the
// continuation given with the box. Nothing waits for it.
class MessageBoxes {
public:
    void ask(MessageBox box, std::move_only_function<void(int)> answer);
    bool showing() const { return !queue_.empty(); }
    // Builds the first box, when there is one; call it in every frame.
    void build(Context& c, Key key);
    // Presses a button of the box showing (as a click would).
    void answer(int button);

private:
    struct Pending {
        MessageBox box;
        std::move_only_function<void(int)> answer;
        std::uint64_t serial = 0;
    };
    // Answers the box `serial` when it is still the one showing and has been
    // drawn: a press meant for one box never answers the next, even when the
    // next is built (for the events after the press) before it is shown.
    void answerBox(std::uint64_t serial, int button);

    std::deque<Pending> queue_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t drawn_ = 0;  // the serial of the box last drawn
    bool open_ = false;
};

}  // namespace tolva::platform::ui::widgets
