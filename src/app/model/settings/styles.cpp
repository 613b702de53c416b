/*
 * Holds the fixed choices for layout, caret and file icons, and finds a caret style by name. The
 * rows are static constants, so the returned spans and the row reference stay valid for the whole
 * run.
 */
#include "app/model/settings/styles.h"

#include <array>

namespace tolva::app {

std::span<const LayoutStyle> layoutStyleTable() {
    static constexpr std::array rows{
        LayoutStyle{"compact", &Messages::LayoutCompact},
        LayoutStyle{"comfortable", &Messages::LayoutComfortable},
    };
    return rows;
}

std::span<const CursorStyle> cursorStyleTable() {
    using editor::CursorShape;
    // Rows with shape none name a CaretEffect instead; the first three keep the default effect
    // none.
    static constexpr std::array rows{
        CursorStyle{"bar", &Messages::CursorBar, CursorShape::bar},
        CursorStyle{"block", &Messages::CursorBlock, CursorShape::block},
        CursorStyle{"underline", &Messages::CursorUnderline, CursorShape::underline},
        CursorStyle{"glow", &Messages::CursorGlow, CursorShape::none, CaretEffect::glow},
        CursorStyle{"spark", &Messages::CursorSpark, CursorShape::none, CaretEffect::spark},
        CursorStyle{"smooth", &Messages::CursorSmooth, CursorShape::none, CaretEffect::smooth},
    };
    return rows;
}

const CursorStyle& cursorStyle(std::string_view name) {
    const auto rows = cursorStyleTable();
    for (const CursorStyle& row : rows)
        if (row.name == name) return row;
    // Unknown names get the first row, so moving "bar" from the top would change the fallback.
    return rows.front();
}

std::span<const FileIconSet> fileIconSetTable() {
    static constexpr std::array rows{
        FileIconSet{"file-icons", &Messages::FileIconsDefault},
        FileIconSet{"ombry", &Messages::FileIconsOmbry},
    };
    return rows;
}

}  // namespace tolva::app
