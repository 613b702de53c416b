/*
 * Each accessor returns a span over its own function-local constexpr array, so callers read the
 * rows in the order written here, without a copy.
 */
#include "app/commands/styles.h"

#include <array>

namespace tolva::app {

std::span<const LayoutStyle> layoutStyleTable() {
    // Static storage keeps the returned span valid after the call; an automatic array would leave
    // it dangling.
    static constexpr std::array rows{
        LayoutStyle{"compact", &Messages::LayoutCompact},
        LayoutStyle{"comfortable", &Messages::LayoutComfortable},
    };
    return rows;
}

std::span<const CursorStyle> cursorStyleTable() {
    using editor::CursorShape;
    // The last three rows share CursorShape::none, so shape alone can't tell them apart; the name
    // can.
    static constexpr std::array rows{
        CursorStyle{"bar", &Messages::CursorBar, CursorShape::bar},
        CursorStyle{"block", &Messages::CursorBlock, CursorShape::block},
        CursorStyle{"underline", &Messages::CursorUnderline, CursorShape::underline},
        CursorStyle{"glow", &Messages::CursorGlow, CursorShape::none},
        CursorStyle{"spark", &Messages::CursorSpark, CursorShape::none},
        CursorStyle{"smooth", &Messages::CursorSmooth, CursorShape::none},
    };
    return rows;
}

std::span<const FileIconSet> fileIconSetTable() {
    // Labels are pointers to Messages methods, not text, so one row serves any locale.
    static constexpr std::array rows{
        FileIconSet{"file-icons", &Messages::FileIconsDefault},
        FileIconSet{"ombry", &Messages::FileIconsOmbry},
    };
    return rows;
}

}  // namespace tolva::app
