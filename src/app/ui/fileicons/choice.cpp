/*
 * Routes each icon request by set name: exactly "ombry" gets the two-tone drawings, while any
 * other name, even an empty one, falls back to the glyph set.
 */
#include "app/ui/fileicons/choice.h"

#include "app/ui/fileicons/ombry.h"

namespace tolva::app::fileicons {

RowIcon fileIcon(std::string_view path, const IconChoice& choice, IconFonts* fonts) {
    // The fonts and remembered matches go unused on this path.
    if (choice.set == "ombry") return ombryFileIcon(path, choice.dark);
    return fileIcon(path, choice.dark, fonts, choice.matches);
}

RowIcon folderIcon(bool open, const IconChoice& choice) {
    if (choice.set == "ombry") return ombryFolderIcon(open, choice.accent);
    return folderIcon(open, choice.accent);
}

}  // namespace tolva::app::fileicons
