/*
 * Holds the colours of the fourteen built-in schemes as constants and hands them out through three
 * accessors, without parsing or checking anything. The position of a row in kBase is the scheme's
 * place in the finished list, and it also selects the token column: rows 0 to 6 belong to the
 * columns of kFirst, rows 7 to 13 to those of kSecond. Names appear only in the base rows, so a
 * base row that is moved, added or removed needs the same change in the token columns, or a scheme
 * silently gets the token colours of another.
 */
#include "app/model/theme/scheme_table.h"

namespace tolva::app::theme::detail {
namespace {

// Used by GitHub Dark, Flexoki Dark and Flexoki Light, whose selections are written as the
// finished opaque colour and so stay at alpha 255. The other rows give a fraction that becomes the
// alpha of their opaque selection literal: 0.2 gives 51, 0.7 gives 179 and 0.08 gives 20. A
// selection that should let the background show through needs such a fraction, since the literal
// itself carries only six digits here.
constexpr float kOpaque = 1.0f;  // no factor: the colour keeps its alpha

// clang-format off
constexpr BaseSource kBase[kSchemeCount] = {
//   name                          dark   bg         fg         caret      sel        factor   accent     activeGuide find      bracket
    {"GitHub Dark",                true,  "#0d1117", "#e6edf3", "#2f81f7", "#264f78", kOpaque, "#2f81f7", "#6e7681", "#9e6a03", "#8b949e"},
    {"GitHub Light",               false, "#ffffff", "#1f2328", "#0969da", "#0969da", 0.2f,    "#0969da", "#8c959f", "#d4a72c", "#6e7781"},
    {"GitHub Dark Dimmed",         true,  "#22272e", "#adbac7", "#539bf5", "#539bf5", 0.2f,    "#539bf5", "#636e7b", "#c69026", "#768390"},
    {"GitHub Dark High Contrast",  true,  "#0a0c10", "#f0f3f6", "#71b7ff", "#ffffff", 0.2f,    "#71b7ff", "#9ea7b3", "#f0b72f", "#bdc4cc"},
    {"GitHub Light High Contrast", false, "#ffffff", "#0e1116", "#0349b4", "#0e1116", 0.2f,    "#0349b4", "#88929d", "#b58407", "#66707b"},
    {"Mariana",                    true,  "#303841", "#d8dee9", "#f9ae58", "#596673", 0.7f,    "#5c99d6", "#5fb4b4", "#fac761", "#f9ae58"},
    {"Monokai",                    true,  "#282923", "#f8f8f2", "#f8f8f0", "#555449", 0.7f,    "#67d8ef", "#9f570f", "#ffe894", "#f8f8f2"},
    {"Breakers",                   false, "#fcfdfd", "#333333", "#5fb4b4", "#d8dcdf", 0.7f,    "#5c99d6", "#5fb4b4", "#fac761", "#f9ae58"},
    {"Celeste",                    false, "#ffffff", "#000000", "#ff4d97", "#333333", 0.08f,   "#f58a3d", "#e46767", "#ffdd33", "#f58a3d"},
    {"Sixteen",                    false, "#ffffff", "#545454", "#383838", "#d6d6d6", 0.7f,    "#3c97dd", "#86c1b9", "#f4c725", "#f09642"},
    {"Flexoki Dark",               true,  "#100f0f", "#cecdc3", "#fffcf0", "#343331", kOpaque, "#4385be", "#575653", "#d0a215", "#879a39"},
    {"Flexoki Light",              false, "#fffcf0", "#100f0f", "#100f0f", "#dad8ce", kOpaque, "#205ea6", "#b7b5ac", "#ad8301", "#66800b"},
    {"Ombry Dark",                 true,  "#0a0a0a", "#fafafa", "#009fff", "#009fff", 0.3f,    "#009fff", "#636363", "#ffca00", "#009fff"},
    {"Ombry Light",                false, "#ffffff", "#0a0a0a", "#009fff", "#009fff", 0.18f,   "#009fff", "#8a8a8a", "#d5a910", "#009fff"},
};

// kind                   GitHub Dark  GitHub Light GitHub Dark Dimmed GitHub Dark High Contrast GitHub Light High Contrast Mariana Monokai
constexpr TokenTable kFirst = {{
    /*  0 text        */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /*  1 keyword     */ {"#ff7b72",   "#cf222e",   "#f47067",   "#ff9492",   "#a0111f",   "#c695c6",    "#f92472"},
    /*  2 type        */ {"#ffa657",   "#953800",   "#f69d50",   "#ffb757",   "#702c00",   "#6699cc/i",  "#67d8ef/i"},
    /*  3 function    */ {"#d2a8ff",   "#8250df",   "#dcbdfb",   "#dbb7ff",   "#622cbc",   "#5fb4b4",    "#a6e22c"},
    /*  4 variable    */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /*  5 property    */ {"#79c0ff",   "#0550ae",   "#6cb6ff",   "#91cbff",   "#023b95",   "-",          "-"},
    /*  6 constant    */ {"#79c0ff",   "#0550ae",   "#6cb6ff",   "#91cbff",   "#023b95",   "#ec5f66/i",  "#ac80ff"},
    /*  7 number      */ {"#79c0ff",   "#0550ae",   "#6cb6ff",   "#91cbff",   "#023b95",   "#f9ae58",    "#ac80ff"},
    /*  8 string      */ {"#a5d6ff",   "#0a3069",   "#96d0ff",   "#addcff",   "#032563",   "#99c794",    "#e7db74"},
    /*  9 escape      */ {"#79c0ff",   "#0550ae",   "#6cb6ff",   "#91cbff",   "#023b95",   "#c695c6",    "#ac80ff"},
    /* 10 regexp      */ {"#7ee787",   "#116329",   "#8ddb8c",   "#72f088",   "#024c1a",   "#99c794",    "#e7db74"},
    /* 11 comment     */ {"#8b949e",   "#6e7781",   "#768390",   "#bdc4cc",   "#66707b",   "#a6acb9",    "#74705d"},
    /* 12 operator    */ {"#ff7b72",   "#cf222e",   "#f47067",   "#ff9492",   "#a0111f",   "#f97b58",    "#f92472"},
    /* 13 punctuation */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /* 14 tag         */ {"#7ee787",   "#116329",   "#8ddb8c",   "#72f088",   "#024c1a",   "#ec5f66",    "#f92472"},
    /* 15 attribute   */ {"#79c0ff",   "#0550ae",   "#6cb6ff",   "#91cbff",   "#023b95",   "#c695c6",    "#a6e22c"},
    /* 16 meta        */ {"#d2a8ff",   "#8250df",   "#dcbdfb",   "#dbb7ff",   "#622cbc",   "#6699cc",    "#67d8ef"},
    /* 17 heading     */ {"#79c0ff/b", "#0550ae/b", "#6cb6ff/b", "#91cbff/b", "#023b95/b", "#f97b58/b",  "#a6e22c/b"},
    /* 18 emphasis    */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /* 19 strong      */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /* 20 link / code */ {"#a5d6ff",   "#0a3069",   "#96d0ff",   "#addcff",   "#032563",   "#6699cc",    "#67d8ef"},
    /* 21 code block  */ {"#a5d6ff",   "#0a3069",   "#96d0ff",   "#addcff",   "#032563",   "-",          "-"},
    /* 22 inserted    */ {"#7ee787",   "#1a7f37",   "#8ddb8c",   "#72f088",   "#024c1a",   "#99c794",    "#a6e22c"},
    /* 23 deleted     */ {"#ffa198",   "#cf222e",   "#ff938a",   "#ffb1af",   "#a0111f",   "#ec5f66",    "#f92472"},
    /* 24 invalid     */ {"#f85149",   "#d1242f",   "#f47067",   "#ff9492",   "#a0111f",   "-",          "-"},
}};

// kind                   Breakers     Celeste      Sixteen      Flexoki Dark Flexoki Light Ombry Dark  Ombry Light
constexpr TokenTable kSecond = {{
    /*  0 text        */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /*  1 keyword     */ {"#c695c6",   "#000000/i", "#ba8caf",   "#879a39",   "#66800b",   "#ff678d",    "#d32a61"},
    /*  2 type        */ {"#6699cc/i", "#000000/i", "#545454/i", "#da702c",   "#bc5215",   "#d568ea",    "#a631be"},
    /*  3 function    */ {"#5fb4b4",   "#f58a3d",   "#3c97dd",   "#da702c",   "#bc5215",   "#9d6afb",    "#693acf"},
    /*  4 variable    */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /*  5 property    */ {"-",         "-",         "-",         "-",         "-",         "#ffa359",    "#d47628"},
    /*  6 constant    */ {"#ec5f66/i", "#000000/i", "#f09642",   "#d0a215",   "#ad8301",   "#ffd452",    "#d5a910"},
    /*  7 number      */ {"#f9ae58",   "#e46767",   "#f09642",   "#8b7ec8",   "#5e409d",   "#68cdf2",    "#1ca1c7"},
    /*  8 string      */ {"#80b979",   "#957350",   "#9dbf40",   "#3aa99f",   "#24837b",   "#5ecc71",    "#199f43"},
    /*  9 escape      */ {"#c695c6",   "#f55c3d",   "#86c1b9",   "#d14d41",   "#af3029",   "#61d5c0",    "#16a994"},
    /* 10 regexp      */ {"#80b979",   "#957350",   "#86c1b9",   "#3aa99f",   "#24837b",   "#64d1db",    "#17a5af"},
    /* 11 comment     */ {"#999999",   "#888888/i", "#b8b8b8",   "#575653",   "#b7b5ac",   "#737373",    "#737373"},
    /* 12 operator    */ {"#f97b58",   "#666666",   "#86c1b9",   "#878580",   "#6f6e69",   "#08c0ef",    "#08c0ef"},
    /* 13 punctuation */ {"-",         "#666666",   "#999999",   "#878580",   "#6f6e69",   "#636363",    "#636363"},
    /* 14 tag         */ {"#ec5f66",   "#228ec3",   "#d2322d",   "#4385be",   "#205ea6",   "#ff855e",    "#d5512f"},
    /* 15 attribute   */ {"#c695c6",   "#22c3a8",   "#f09642",   "#da702c",   "#bc5215",   "#60d199",    "#18a46c"},
    /* 16 meta        */ {"#6699cc",   "-",         "#d2322d",   "#d0a215",   "#ad8301",   "#69b1ff",    "#1a85d4"},
    /* 17 heading     */ {"#f97b58/b", "#f58a3d/b", "#3c97dd/b", "#575653/b", "#b7b5ac/b", "#ff855e/b",  "#d5512f/b"},
    /* 18 emphasis    */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /* 19 strong      */ {"-",         "-",         "-",         "-",         "-",         "-",          "-"},
    /* 20 link / code */ {"#6699cc",   "#228ec3",   "#3c97dd",   "#3aa99f",   "#24837b",   "#009fff",    "#009fff"},
    /* 21 code block  */ {"-",         "-",         "-",         "-",         "-",         "#5ecc71",    "#199f43"},
    /* 22 inserted    */ {"#80b979",   "#22c3a8",   "#9dbf40",   "#879a39",   "#66800b",   "#07c480",    "#18a46c"},
    /* 23 deleted     */ {"#ec5f66",   "#e46767",   "#d2322d",   "#d14d41",   "#af3029",   "#ff2e3f",    "#d52c36"},
    /* 24 invalid     */ {"-",         "-",         "-",         "-",         "-",         "#ff2e3f",    "#d52c36"},
}};
// clang-format on

}  // namespace

// The span refers to a constant with static storage, so it and the string views in it stay valid
// for the whole run, and schemes can keep their names as views. The row count is part of the
// return type and must match kBase. One row too many does not compile, but one too few does: the
// last entry is then value-initialised with empty strings, and parseColor stops the program when
// the list is built. Row order is also the display order.
std::span<const BaseSource, kSchemeCount> baseSources() {
    return kBase;
}

// Indexed by token kind first and scheme second: firstTokenTable()[2][5] is "#6699cc/i", the
// italic type colour of Mariana. Rows are matched to kinds purely by position, and the numbers in
// the row comments are the values of editor::TokenKind, so a kind inserted in the middle of that
// enumeration needs a row at the same place here. Its columns follow base rows 0 to 6, from GitHub
// Dark to Monokai.
const TokenTable& firstTokenTable() {
    return kFirst;
}

// The column is the scheme's list position minus seven: Celeste is scheme 8 and reads column 1,
// where row 16 holds "-", so it has no meta style. Flexoki Dark is scheme 10 and reads column 3,
// where row 17 holds "#575653/b", a bold heading. A cell left out at the end of a row is not the
// same as "-": it becomes an empty string, which columnStyles passes on and tokens() rejects by
// stopping the program.
const TokenTable& secondTokenTable() {
    return kSecond;
}

}  // namespace tolva::app::theme::detail
