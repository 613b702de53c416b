/*
 * Holds the SVG sources of the drawn icons as text compiled into the program and hands them out as
 * views, without parsing or colouring them. The two-tone set sits in one constant table that is
 * searched by name or listed whole, while the two outline folders stand apart and have their own
 * functions. Nothing here changes at run time, so calls need no order and share no mutable state.
 * The literals use the delimiter "svg" because the "react" drawing contains rotate(60 8 8)
 * followed by a quote, which would end a plain raw string early.
 */
#include "app/ui/fileicons/drawings.h"

#include <array>
#include <utility>

namespace tolva::app::fileicons {

namespace {

// Drawn for this program on a 16-unit grid in currentColor. The back layer
// of the two-tone ones has the class "bg" (its colour can be replaced), the
// front one "fg".
constexpr std::
    array<std::pair<std::string_view, std::string_view>, 53>
        kDrawings{
            {
                {"astro",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M6 11.5c0 1.8 1 3 2 3s2-1.2 2-3z" fill="currentColor" opacity=".6"/><path class="fg" d="M5 11.5L7.3 2.5h1.4L11 11.5c-2-1-4-1-6 0z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"babel",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M5 2.5v11M5 2.5h3.5a2.7 2.7 0 0 1 0 5.5H5M5 8h4a2.8 2.8 0 0 1 0 5.5H5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"bash-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 1.5h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z" fill="currentColor" opacity=".25"/><path class="fg" d="M4.5 6l2.5 2-2.5 2M8.5 11h3" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"biome",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M1.5 13.5L6 5l3 5 2-3 3.5 6.5z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"bootstrap-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 1.5h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z" fill="currentColor" opacity=".25"/><path class="fg" d="M6 4.5v7M6 4.5h2.5a1.7 1.7 0 0 1 0 3.5H6M6 8h3a1.8 1.8 0 0 1 0 3.5H6" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"braces",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M6 2.5c-1.5 0-2 .5-2 2v1.5c0 1-.5 2-1.5 2 1 0 1.5 1 1.5 2v1.5c0 1.5.5 2 2 2M10 2.5c1.5 0 2 .5 2 2v1.5c0 1 .5 2 1.5 2-1 0-1.5 1-1.5 2v1.5c0 1.5-.5 2-2 2" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"browserslist-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M8 1.5a6.5 6.5 0 1 1 0 13 6.5 6.5 0 0 1 0-13z" fill="currentColor" opacity=".25"/><path class="fg" d="M8 1.5a6.5 6.5 0 1 1 0 13 6.5 6.5 0 0 1 0-13zM1.5 8h13M8 1.5c-2.5 3-2.5 10 0 13M8 1.5c2.5 3 2.5 10 0 13" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"bun-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M8 3c3.6 0 6.5 2.5 6.5 5.5S11.6 13.5 8 13.5 1.5 11.5 1.5 8.5 4.4 3 8 3z" fill="currentColor" opacity=".3"/><path class="fg" d="M8 3c3.6 0 6.5 2.5 6.5 5.5S11.6 13.5 8 13.5 1.5 11.5 1.5 8.5 4.4 3 8 3zM6 9.5h.01M10 9.5h.01M7 11h2" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"claude",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 1.5v13M1.5 8h13M3.4 3.4l9.2 9.2M12.6 3.4l-9.2 9.2" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"docker",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M1.5 7.5h13v2.5a4 4 0 0 1-4 4h-5a4 4 0 0 1-4-4zM3.5 7.5v-2h3v2M6.5 5.5v-2h3v4M9.5 5.5h3v2" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"eslint", R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M5 2h6l3.5 6-3.5 6H5L1.5 8zM8 5l2.6 1.5v3L8 11l-2.6-1.5v-3z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"file-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M4 1.5h5.5l3 3v10h-8.5z" fill="currentColor" opacity=".3"/><path d="M4 1.5h5.5l3 3v10h-8.5zM9.5 1.5v3h3" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"file-table-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M4 1.5h5.5l3 3v10h-8.5z" fill="currentColor" opacity=".3"/><path d="M4 1.5h5.5l3 3v10h-8.5zM9.5 1.5v3h3" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M6 8h5M6 10.5h5M6 13h5M8.5 8v5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"file-text-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M4 1.5h5.5l3 3v10h-8.5z" fill="currentColor" opacity=".3"/><path d="M4 1.5h5.5l3 3v10h-8.5zM9.5 1.5v3h3" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M6 8h4.5M6 10.5h4.5M6 13h3" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"file-zip-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M4 1.5h5.5l3 3v10h-8.5z" fill="currentColor" opacity=".3"/><path d="M4 1.5h5.5l3 3v10h-8.5zM9.5 1.5v3h3" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M7 3v1M8 5v1M7 7v1M8 9v1M7 11.5h1.5v2H7z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"folder-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M1.5 4a1.5 1.5 0 0 1 1.5-1.5h3l1.5 1.5h5.5a1.5 1.5 0 0 1 1.5 1.5v7a1.5 1.5 0 0 1-1.5 1.5H3A1.5 1.5 0 0 1 1.5 12.5z" fill="currentColor" opacity=".3"/><path class="fg" d="M1.5 4a1.5 1.5 0 0 1 1.5-1.5h3l1.5 1.5h5.5a1.5 1.5 0 0 1 1.5 1.5v7a1.5 1.5 0 0 1-1.5 1.5H3A1.5 1.5 0 0 1 1.5 12.5z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"folder-open-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 7h11l-2 6.5h-11z" fill="currentColor" opacity=".3"/><path class="fg" d="M1.5 13.5V4A1.5 1.5 0 0 1 3 2.5h3L7.5 4H12a1.5 1.5 0 0 1 1.5 1.5V7M1.5 13.5L3.5 7h11l-2 6.5z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"font",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M3.5 13.5l4.5-11 4.5 11M5.2 9.5h5.6" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"git",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M5 3v10M5 9c0-2.5 6-1.5 6-4.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M5 1.5a1.5 1.5 0 1 1 0 3 1.5 1.5 0 0 1 0-3zM5 11.5a1.5 1.5 0 1 1 0 3 1.5 1.5 0 0 1 0-3zM11 2.5a1.5 1.5 0 1 1 0 3 1.5 1.5 0 0 1 0-3z" fill="currentColor"/></svg>)svg"},
                {"graphql",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 1.5l5.6 3.25v6.5L8 14.5l-5.6-3.25v-6.5zM8 1.5l5.6 9.75H2.4z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"image-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 1.5h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z" fill="currentColor" opacity=".25"/><path class="fg" d="M3 12l3.5-4 2.5 2.5 1.5-1.5 2.5 3" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M10.5 4a1.5 1.5 0 1 1 0 3 1.5 1.5 0 0 1 0-3z" fill="currentColor"/></svg>)svg"},
                {"lang-c",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M12 4.5a5 5 0 1 0 0 7" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-css-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 1.5h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z" fill="currentColor" opacity=".25"/><path class="fg" d="M6.5 4.5l-1 7M10.5 4.5l-1 7M4 6.5h8M3.5 9.5h8" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-go",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M12 5a5 5 0 1 0 .5 4h-4" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-html-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 1.5h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z" fill="currentColor" opacity=".25"/><path class="fg" d="M6 5L3.5 8 6 11M10 5l2.5 3L10 11" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-javascript-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 1.5h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z" fill="currentColor" opacity=".25"/><path class="fg" d="M7 5.5v4.5a1.5 1.5 0 0 1-3 0M12.5 6.5c-.5-1-3-1.2-3 .3 0 1.7 3 1 3 2.8 0 1.5-2.6 1.4-3.2.4" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-markdown",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M1.5 4.5h13v7h-13zM3.5 10V6l1.75 2L7 6v4M11 6v4M9.5 8.5L11 10l1.5-1.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-python",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M9 8.5v3a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-1h4.5a.5.5 0 0 0 .5-.5V8.5zM7 7.5h3.5a1.5 1.5 0 0 0 1.5-1.5V4" fill="currentColor" opacity=".8"/><path class="fg" d="M7 7.5V4.5a2 2 0 0 1 2-2h1a2 2 0 0 1 2 2v1.5M7 7.5H4.5A1.5 1.5 0 0 0 3 9v2" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-ruby",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M4 2.5h8l2.5 3.5L8 13.5 1.5 6zM1.5 6h13M6 2.5L5 6l3 7.5L11 6l-1-3.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-rust",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 3a5 5 0 1 1 0 10A5 5 0 0 1 8 3zM8 1.5V3M8 13v1.5M1.5 8H3M13 8h1.5M3.4 3.4l1.1 1.1M11.5 11.5l1.1 1.1M12.6 3.4l-1.1 1.1M4.5 11.5l-1.1 1.1M6.5 10.5V5.5h2a1.3 1.3 0 0 1 0 2.6h-2M8.3 8.1l1.7 2.4" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-swift",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M2 9c3 4 8 5 12 1.5M4 3c2.5 3 5 5 8 6M6 2.5c2 2.5 5 5.5 8 6.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"lang-typescript-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 1.5h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z" fill="currentColor" opacity=".25"/><path class="fg" d="M3.5 6h5M6 6v6M13 6.7c-.6-.9-3-1.1-3 .3 0 1.7 3 1 3 2.8 0 1.5-2.6 1.4-3.2.4" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"nextjs",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 1.5a6.5 6.5 0 1 1 0 13 6.5 6.5 0 0 1 0-13zM5.5 11V5l5 6.5M10.5 5v4" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"npm",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 1.5l6 3v7l-6 3-6-3v-7zM2 4.5l6 3 6-3M8 7.5v7" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"oxc",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M5.5 4.5a3.5 3.5 0 1 1 0 7 3.5 3.5 0 0 1 0-7zM10.5 5.5l3.5 5M14 5.5l-3.5 5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"postcss",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 1.5l6.5 12h-13zM8 6.5a2.5 2.5 0 1 1 0 5 2.5 2.5 0 0 1 0-5z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"prettier",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M2.5 3h4M9 3h4.5M2.5 6h7M11.5 6h2M2.5 9h2.5M7 9h6.5M2.5 12h5.5M10 12h1.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"react",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 5.6c3.6 0 6.5 1.1 6.5 2.4S11.6 10.4 8 10.4 1.5 9.3 1.5 8 4.4 5.6 8 5.6z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M8 5.6c3.6 0 6.5 1.1 6.5 2.4S11.6 10.4 8 10.4 1.5 9.3 1.5 8 4.4 5.6 8 5.6z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round" transform="rotate(60 8 8)"/><path d="M8 5.6c3.6 0 6.5 1.1 6.5 2.4S11.6 10.4 8 10.4 1.5 9.3 1.5 8 4.4 5.6 8 5.6z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round" transform="rotate(-60 8 8)"/><path d="M8 6.8a1.2 1.2 0 1 1 0 2.4 1.2 1.2 0 0 1 0-2.4z" fill="currentColor"/></svg>)svg"},
                {"sass",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M11.5 3.5C9 1.5 3 3 3 5.5s7 2 7 5-5 3.5-6.5 1.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"server-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M2 2.5h12v4.5H2zM2 9h12v4.5H2z" fill="currentColor" opacity=".3"/><path class="fg" d="M2 2.5h12v4.5H2zM2 9h12v4.5H2zM4.5 4.75h.01M4.5 11.25h.01" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"stylelint",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 1.5L14.5 8 8 14.5 1.5 8zM10 6c-.5-1-4-1-4 .8S10 7.5 10 9.5s-3.5 1.5-4 .5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"svelte",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M10.5 2.5c-1.5-1-3.5 0-6 1.8C2.5 5.8 3 8 5 8.5M5.5 13.5c1.5 1 3.5 0 6-1.8 2-1.5 1.5-3.7-.5-4.2M5 8.5l6-1" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"svg-2",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M3.5 12.5C5 5 11 11 12.5 3.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/><path d="M2 11h3v3H2zM11 2h3v3h-3z" fill="currentColor"/></svg>)svg"},
                {"svgo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M8 1.5a6.5 6.5 0 1 1 0 13 6.5 6.5 0 0 1 0-13zM5 8h6M8.5 5.5L11 8l-2.5 2.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"tailwind",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M1.5 7c2-3 4.5-3 6.5 0s4.5 3 6.5 0M1.5 11c2-3 4.5-3 6.5 0s4.5 3 6.5 0" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"terraform",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M2 2v4l3.5 2V4zM6.5 4.5v4l3.5 2v-4zM11 6.5v4l3.5-2v-4zM6.5 9.5v4l3.5 2v-4z" fill="currentColor"/></svg>)svg"},
                {"vite",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M9.5 1.5L4 9h4l-1.5 5.5L12 7H8z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"vscode",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M11 1.5l3.5 1.7v9.6L11 14.5 4.5 8.5 2 10.5 1.5 10V6l.5-.5 2.5 2L11 1.5zM11 5L7.5 8l3.5 3z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"vue",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M1.5 2.5L8 13.5l6.5-11M4.8 2.5L8 8l3.2-5.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"wasm-duo",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M3.5 1.5h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2z" fill="currentColor" opacity=".25"/><path class="fg" d="M3.5 6l1.25 5L6 7l1.25 4L8.5 6M10 11l1.5-5 1.5 5M10.5 9.5h2" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"webpack",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path class="bg" d="M8 4.2l3.3 1.9v3.8L8 11.8 4.7 9.9V6.1z" fill="currentColor" opacity=".6"/><path class="fg" d="M8 1.5l6 3.5v7l-6 3.5-6-3.5V5zM8 8v7.5M8 8l6-3M8 8L2 5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"yml",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M3 4l2.5 3L8 4M5.5 7v5M10 4v8h3.5" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
                {"zig",
                 R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M3.5 3.5h9l-9 9h9" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg"},
            }};

}  // namespace

// The match is on the exact name, including case and any "-duo" ending: "lang-css-duo" is found
// but "lang-css" is not, and "docker" is found but "docker-duo" is not. The ending is no sure sign
// of two layers either, since "astro", "lang-python" and "webpack" have a "bg" layer without it.
// Drawings such as "babel" carry no class at all, so code that replaces the back colour must cope
// with finding no "bg". The view returned points into a string literal, so it stays valid for the
// whole run and nobody has to free it.
std::optional<std::string_view> ombryDrawing(std::string_view name) {
    // A plain scan from the top, at most 53 comparisons, so the alphabetical order of the table is
    // for readers and the search does not depend on it. If a name were entered twice, the first
    // entry would win and the second could never be reached this way. The array's size is written
    // by hand and must follow the entries: one too many fails to compile, but a size left too
    // large fills the spare slots with empty pairs, and an empty name would then match one and
    // return an empty drawing.
    for (const auto& [n, svg] : kDrawings)
        if (n == name) return svg;
    // Reached for every name the table lacks, and for an empty name too, since all 53 slots are
    // filled with named drawings. An empty optional keeps "not drawn" apart from any text a
    // drawing could hold, so the caller must test the result before using it and choose its own
    // substitute.
    return std::nullopt;
}

// Lets a caller walk the whole set, for example to check that each drawing parses, without knowing
// any name beforehand. Entries come in table order, from "astro" to "zig", name first and SVG
// second. The list includes "folder-duo" and "folder-open-duo" but not the outline folders below,
// which are not in the table. A repeated name would show up here twice, although the search by
// name would only ever give its first drawing.
std::span<const std::pair<std::string_view, std::string_view>> ombryDrawings() {
    // The array turns into a span that takes its length from the array type, so adding a drawing
    // needs no change here. The span only refers to the table and copies nothing. That is sound
    // because the table is a namespace-scope constant that lives as long as the program; a table
    // moved into this function as an ordinary local would leave the caller with a dangling span.
    return kDrawings;
}

// Kept out of the table, so no name passed to the search can return it; the two-tone set has its
// own closed folder under "folder-duo". The text names no fixed colour, only currentColor, so
// whoever renders it has to supply one. Unlike "folder-duo" it has a single path and no "bg" or
// "fg" class, which means that replacing a layer colour has nothing to act on here.
std::string_view folderSvg() {
    // The outline starts at (1.75, 4.25), rounds up to the tab at y 2.75, and steps down from
    // (6.05, 2.75) to (7.55, 4.25) before running to the right side at x 14.25 and the bottom at y
    // 13.75. The stroke is 1.3 wide and adds 0.65 on each side, so the ink spans about 1.1 to 14.9
    // across and 2.1 to 14.4 down, inside the 16-unit box. A shape moved closer to the edge than
    // 0.65 would be cut off. The root's fill="none" matters as well, because SVG fills shapes with
    // black by default.
    return R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M1.75 4.25a1.5 1.5 0 0 1 1.5-1.5h2.8l1.5 1.5h5.2a1.5 1.5 0 0 1 1.5 1.5v6.5a1.5 1.5 0 0 1-1.5 1.5h-9.5a1.5 1.5 0 0 1-1.5-1.5z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg";
}

// The partner of the closed outline, meant to replace it in the same place when a folder opens.
// Both use the same 16-unit box, the same stroke width and the same left edge, tab and slope, and
// both reach x 14.25 on the right, so the icon does not jump sideways when the two are swapped. A
// change to the size, stroke or tab of one has to be made in the other to keep that true.
std::string_view folderOpenSvg() {
    // One path in two parts. The first is the back of the folder: up from (1.75, 12.75), over the
    // tab and down the right side to (13.25, 7.25), left open at the end. The second is the front
    // flap, a closed slanted shape through (3.75, 7.25), (14.25, 7.25) and (12.25, 12.75). The
    // back ends exactly on the flap's top edge at y 7.25, and both parts share their starting
    // corner, so the lines join without a gap. Moving the flap's top therefore means changing the
    // final v1.5 of the back too.
    return R"svg(<svg width="16" height="16" fill="none" viewBox="0 0 16 16" xmlns="http://www.w3.org/2000/svg"><path d="M1.75 12.75v-8.5a1.5 1.5 0 0 1 1.5-1.5h2.8l1.5 1.5h4.2a1.5 1.5 0 0 1 1.5 1.5v1.5M1.75 12.75l2-5.5h10.5l-2 5.5z" stroke="currentColor" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)svg";
}

}  // namespace tolva::app::fileicons
