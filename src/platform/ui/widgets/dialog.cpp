/*
 * Draws modal dialogs and a queue of message boxes on one shared layer: an overlay of the window's
 * size with the panel centred in it. A plain dialog shows while the caller's flag is set, a
 * message box while it heads the queue. The box's buttons, Escape and the backdrop all end in
 * `answerBox`, which checks the serial they carry, removes the box and then runs its continuation.
 * `build` has to run in every frame, because painting the box is what lets a press answer it.
 */
#include "platform/ui/widgets/dialog.h"

#include <algorithm>

#include "platform/ui/widgets/button.h"

namespace tolva::platform::ui::widgets {

namespace {

// The backdrop and the centred box; `close` runs on a backdrop click or
// Escape, as the options allow.
void modalLayer(Context& c, Key key, El content, const DialogOptions& o, ActionFn close) {
    const Theme& t = c.theme();
    Size win = c.size();
    const float alpha = isSet(o.backdrop) ? o.backdrop : t.dark ? 0.45f : 0.25f;
    Color backdrop = withAlpha(Color::rgb(0x000000), alpha);
    // The panel takes the focus on opening, so keys go to the dialog at once, but Tab skips it and
    // it shows no ring: it is a starting point, not a stop.
    El panel = column()
                   .key(Key(key.hash() ^ 0xD1A106ull))
                   .role(Role::Dialog)
                   .label(o.label)
                   .translate(o.offset.x, o.offset.y)
                   .focusable()
                   .noFocusRing()
                   .skipTab()
                   .focusOnOpen()
                   // A click inside the box stays there.
                   .onClick([](int) {})
                   .child(content);
    // The size limits keep a margin of one spacing on each side; `max` stops a window smaller than
    // its margins from giving a negative size.
    if (!o.bare)
        panel.padding(t.spacing * 5)
            .gap(t.spacing * 3)
            .background(t.background)
            .border(1, t.border)
            .radius(t.radius * 1.5f)
            .shadow({{0, 8}, 24, 0, Color::rgb(0x000000, 90)})
            .maxWidth(std::max(0.f, win.w - 2 * t.spacing))
            .maxHeight(std::max(0.f, win.h - 2 * t.spacing));
    if (isSet(o.width)) panel.width(o.width);
    El layer = overlay()
                   .key(key)
                   .layer(Layer::Dialog)
                   .modal()
                   .at({0, 0})
                   .size(win.w, win.h)
                   .justify(Justify::Center)
                   .align(Align::Center)
                   .background(backdrop)
                   .child(panel);
    if (o.closeOnBackdrop) layer.onClick([close](int) { close(); });
    if (o.closeOnEscape) layer.onEscape([close] { close(); });
}

}  // namespace

void modalDialog(Context& c, Key key, bool& open, El content, const DialogOptions& o) {
    if (!open) return;
    // Closing only clears the caller's flag, which is held by reference and must outlive the built
    // frame; the next build then leaves the dialog out.
    modalLayer(c, key, content, o, ActionFn::make(c.arena(), [&open] { open = false; }));
}

void MessageBoxes::ask(MessageBox box, std::move_only_function<void(int)> answer) {
    // A box without buttons would have no way to be answered by a click. The "OK" put in is button
    // 0, both default and cancel, whatever indices the caller gave.
    if (box.buttons.empty()) {
        box.buttons = {"OK"};
        box.defaultButton = 0;
        box.cancelButton = 0;
    }
    queue_.push_back({std::move(box), std::move(answer), nextSerial_++});
}

void MessageBoxes::answer(int button) {
    if (queue_.empty()) return;
    // Counts the first box as drawn, so that an answer given from code passes the check below
    // before any frame has painted it.
    drawn_ = queue_.front().serial;
    answerBox(drawn_, button);
}

void MessageBoxes::answerBox(std::uint64_t serial, int button) {
    // With boxes 1 and 2 queued and two presses before the next frame, the first answers box 1.
    // The second carries serial 1, no longer the first, or serial 2, while `drawn_` is still 1;
    // either way it is dropped.
    if (queue_.empty() || queue_.front().serial != serial || drawn_ != serial) return;
    // The box leaves the queue before its continuation runs, so the continuation may ask another
    // one. Clearing `open_` lets the next box focus its default button.
    Pending p = std::move(queue_.front());
    queue_.pop_front();
    open_ = false;
    if (p.answer) p.answer(button);
}

namespace {

struct TypeLook {
    const char* glyph;
    Color color;
};

TypeLook lookOf(MessageType type, const Theme& t) {
    switch (type) {
        case MessageType::Question:
            return {"?", t.accent};
        case MessageType::Warning:
            return {"!", t.warning};
        case MessageType::Error:
            return {"\xC3\x97", t.danger};
        case MessageType::Information:
            break;
    }
    return {"i", t.accent};
}

}  // namespace

void MessageBoxes::build(Context& c, Key key) {
    if (queue_.empty()) return;
    const Theme& t = c.theme();
    // A reference into the queue, good for this build only; the handlers below keep the serial
    // instead, as the box may be gone when they run.
    const MessageBox& msg = queue_.front().box;
    std::uint64_t serial = queue_.front().serial;
    int count = int(msg.buttons.size());
    auto valid = [count](int i) { return i >= 0 && i < count; };

    TypeLook look = lookOf(msg.type, t);
    float iconSize = t.fontSize * 2;
    El icon = box()
                  .size(iconSize, iconSize)
                  .radius(iconSize / 2)
                  .background(look.color)
                  .justify(Justify::Center)
                  .align(Align::Center)
                  .shrink(0)
                  .child(text(look.glyph).color(t.textOnAccent).weight(700));
    El texts = column().gap(t.spacing * 2).grow().shrink(1).minWidth(0);
    if (!msg.title.empty()) texts.child(text(msg.title).weight(700).maxLines(0));
    if (!msg.message.empty()) texts.child(text(msg.message).maxLines(0));

    El row = ui::row().justify(Justify::End).gap(t.spacing * 2);
    for (int i = 0; i < count; ++i) {
        bool destructive =
            std::find(msg.destructive.begin(), msg.destructive.end(), i) != msg.destructive.end();
        // The key depends on the position alone, so the same button of the next box has the same
        // key; the serial in the handler tells the two apart.
        Key bk(key.hash() * 31 + std::uint64_t(i) + 1);
        El b =
            button(c, bk, msg.buttons[std::size_t(i)], [this, serial, i] { answerBox(serial, i); },
                   {.primary = i == msg.defaultButton, .destructive = destructive});
        // The default button has the focus from the start, so Enter presses it.
        if (i == msg.defaultButton) b.takeFocus(!open_);
        row.child(b);
    }
    // Set after the buttons are built, so only a box's first build asks for the focus; later
    // builds leave it where Tab has moved it.
    open_ = true;

    El content =
        column()
            .gap(t.spacing * 4)
            .shrink(1)
            .minHeight(0)
            .child(ui::row().gap(t.spacing * 3).align(Align::Start).child(icon).child(texts));
    // A detail taller than the window leaves (a rejected push's whole
    // output) scrolls between the message and the buttons, under the texts.
    if (!msg.detail.empty())
        content.child(scroll()
                          .key(Key(key.hash() ^ 0xDE7A11ull ^ serial))
                          .marginLeft(iconSize + t.spacing * 3)
                          .marginTop(-t.spacing * 2)
                          .shrink(1)
                          .minHeight(0)
                          .child(text(msg.detail).color(t.mutedText).maxLines(0)));
    // The painter draws nothing: it notes the serial at the moment the box is painted, which
    // building alone does not prove. Being absolute, it takes no room among the texts and buttons.
    content.child(row.shrink(0))
        .child(painter([this, serial](Painter&, const PaintArgs&) { drawn_ = serial; })
                   .absolute()
                   .size(1, 1));
    // An index outside the buttons counts as no cancel button, which turns off both Escape and the
    // backdrop.
    int cancel = valid(msg.cancelButton) ? msg.cancelButton : -1;
    DialogOptions o;
    o.label = msg.title.empty() ? std::string_view(msg.message) : std::string_view(msg.title);
    o.width = std::min(440.f, c.size().w - 2 * t.spacing);
    o.closeOnBackdrop = o.closeOnEscape = cancel >= 0;
    modalLayer(c, key, content, o,
               ActionFn::make(c.arena(), [this, serial, cancel] { answerBox(serial, cancel); }));
}

}  // namespace tolva::platform::ui::widgets
