/*
 * Translates the toolkit's pointer shapes into the shell's own set, giving the arrow when none is
 * specified.
 */
#include "platform/shell/cursor.h"

namespace tolva::platform::shell {

Cursor cursorFor(ui::Cursor c) {
    switch (c) {
        case ui::Cursor::Inherit:
        case ui::Cursor::Arrow:
            return Cursor::arrow;
        case ui::Cursor::Text:
            return Cursor::text;
        case ui::Cursor::Hand:
            return Cursor::hand;
        case ui::Cursor::ResizeColumn:
            return Cursor::resizeHorizontal;
        case ui::Cursor::ResizeRow:
            return Cursor::resizeVertical;
        case ui::Cursor::Grab:
            return Cursor::grab;
        case ui::Cursor::Grabbing:
            return Cursor::grabbing;
        case ui::Cursor::Move:
            return Cursor::move;
        case ui::Cursor::NotAllowed:
            return Cursor::notAllowed;
    }
    // Covers values outside the enumerators. The switch has no default, so compilers that check
    // enum switches can point out a shape added without a case.
    return Cursor::arrow;
}

}  // namespace tolva::platform::shell
