/*
 * Chooses a two-tone icon for a path and prepares its drawing and colours. A path is first reduced
 * to an icon name through the table of whole file names and then the table of endings; the name
 * leads to a row that says which drawing to use and how to colour it for a dark or light theme.
 * The result carries the drawing for a single colour and, where the row gives its back layer a
 * colour, a second version with that fill. The three tables are built on first use and not changed
 * afterwards, and the "file-duo" entry is the fallback at each stage, so its row and its drawing
 * must both exist.
 */
#include "app/ui/fileicons/ombry.h"

#include <algorithm>
#include <cmath>

#include "app/ui/fileicons/drawings.h"
#include "platform/gfx/color.h"
#include "platform/unicode/casing.h"

namespace tolva::app::fileicons {

namespace {

namespace gfx = platform::gfx;

// An empty or unreadable text gives no colour rather than black, which lets callers keep their
// default. The alpha is set to 255 here; a row's opacity is applied later by ombryIconNamed.
std::optional<ui::Color> parseColor(std::string_view hex) {
    if (hex.empty()) return std::nullopt;
    const auto c = gfx::parseHex(hex);
    if (!c) return std::nullopt;
    return ui::Color{c->r, c->g, c->b, 255};
}

}  // namespace

const std::unordered_map<std::string_view, OmbryIconRow>& ombryIconRows() {
    // A local static is initialised once even when several threads arrive together. Keys and
    // fields are views of string literals, so they stay valid for the whole program; a view of a
    // temporary string would dangle here.
    static const std::unordered_map<std::string_view, OmbryIconRow> rows = [] {
        // The fields are positional and mostly of one type, so swapping two colours still
        // compiles. Reading "lang-python" in a dark theme gives #69b1ff for the icon and #ffd452
        // for its back layer; in a light one #1a85d4 and #d5a910. The key need not equal the
        // drawing: "lang-cpp", "lang-csharp" and "lang-objc" all draw "lang-c", the last two in
        // colours of their own.
        std::unordered_map<std::string_view, OmbryIconRow> m{
            {"astro", {"astro", "#d568ea", "#a631be", "#ff678d", "#d32a61", 0}},
            {"babel", {"babel", "#ffd452", "#d5a910", "", "", 0}},
            {"bash-duo", {"bash-duo", "#adadb1", "#84848A", "", "", 0}},
            {"biome", {"biome", "#69b1ff", "#1a85d4", "", "", 0}},
            {"bootstrap-duo", {"bootstrap-duo", "#9d6afb", "#693acf", "", "", 0}},
            {"browserslist-duo", {"browserslist-duo", "#ffd452", "#d5a910", "", "", 0}},
            {"bun-duo", {"bun-duo", "#c3987b", "#956b4f", "", "", 0}},
            {"claude", {"claude", "#ffa359", "#d47628", "", "", 0}},
            {"docker", {"docker", "#69b1ff", "#1a85d4", "", "", 0}},
            {"eslint", {"eslint", "#9d6afb", "#693acf", "", "", 0}},
            {"git", {"git", "#ff8c5b", "#d5512f", "", "", 0}},
            {"graphql", {"graphql", "#ff678d", "#d32a61", "", "", 0}},
            {"lang-c", {"lang-c", "#69b1ff", "#1a85d4", "", "", 0}},
            {"lang-cpp", {"lang-c", "#69b1ff", "#1a85d4", "", "", 0}},
            {"lang-csharp", {"lang-c", "#d568ea", "#a631be", "", "", 0}},
            {"lang-css-duo", {"lang-css-duo", "#9d6afb", "#693acf", "", "", 0}},
            {"lang-go", {"lang-go", "#68cdf2", "#1ca1c7", "", "", 0}},
            {"lang-html-duo", {"lang-html-duo", "#ffa359", "#d47628", "", "", 0}},
            {"lang-javascript-duo", {"lang-javascript-duo", "#ffd452", "#d5a910", "", "", 0}},
            {"lang-objc", {"lang-c", "#ff8c5b", "#d5512f", "", "", 0}},
            {"lang-python", {"lang-python", "#69b1ff", "#1a85d4", "#ffd452", "#d5a910", 0}},
            {"lang-ruby", {"lang-ruby", "#ff6762", "#d52c36", "", "", 0.75}},
            {"lang-rust", {"lang-rust", "#ffa359", "#d47628", "", "", 0}},
            {"lang-swift", {"lang-swift", "#ffa359", "#d47628", "", "", 0}},
            {"lang-typescript-duo", {"lang-typescript-duo", "#69b1ff", "#1a85d4", "", "", 0}},
            {"npm", {"npm", "#ff6762", "#d52c36", "", "", 0.75}},
            {"oxc", {"oxc", "#68cdf2", "#1ca1c7", "", "", 0}},
            {"postcss", {"postcss", "#ff6762", "#d52c36", "", "", 0}},
            {"prettier", {"prettier", "#64d1db", "#17a5af", "", "", 0}},
            {"react", {"react", "#68cdf2", "#1ca1c7", "", "", 0}},
            {"sass", {"sass", "#ff678d", "#d32a61", "", "", 0}},
            {"svelte", {"svelte", "#ff6762", "#d52c36", "", "", 0}},
            {"svg-2", {"svg-2", "#ffa359", "#d47628", "", "", 0.75}},
            {"svgo", {"svgo", "#5ecc71", "#199f43", "", "", 0}},
            {"tailwind", {"tailwind", "#68cdf2", "#1ca1c7", "", "", 0}},
            {"terraform", {"terraform", "#9d6afb", "#693acf", "", "", 0}},
            {"vite", {"vite", "#d568ea", "#a631be", "", "", 0.75}},
            {"vscode", {"vscode", "#69b1ff", "#1a85d4", "", "", 0}},
            {"vue", {"vue", "#5ecc71", "#199f43", "", "", 0}},
            {"wasm-duo", {"wasm-duo", "#9d6afb", "#693acf", "", "", 0}},
            {"webpack", {"webpack", "#69b1ff", "#1a85d4", "#68cdf2", "#1ca1c7", 0}},
            {"yml", {"yml", "#ff6762", "#d52c36", "", "", 0}},
            {"zig", {"zig", "#ffa359", "#d47628", "", "", 0}},
        };
        // The ones drawn in the caller's colour.
        for (std::string_view plain :
             {"braces", "file-duo", "file-table-duo", "file-text-duo", "file-zip-duo", "folder-duo",
              "folder-open-duo", "font", "image-duo", "lang-markdown", "nextjs", "server-duo",
              "stylelint"})
            m.emplace(plain, OmbryIconRow{plain, "", "", "", "", 0});
        // The rows just added have empty colours, so parseColor finds none and ombryIconNamed
        // leaves the icon's colour at its default. As emplace does not overwrite, a name listed in
        // both places would keep its coloured row.
        return m;
    }();
    return rows;
}

// Keys must be lower case, because matchOmbryIcon lower-cases the name before looking here; a key
// with a capital would not be found. A leading dot belongs to the key, as the whole file name is
// compared.
const std::unordered_map<std::string_view, std::string_view>& ombryIconNames() {
    static const std::unordered_map<std::string_view, std::string_view> names = [] {
        std::unordered_map<std::string_view, std::string_view> m;
        // Turns the lists round, from an icon with its keys to a key with its icon. The first
        // entry for a key wins: emplace ignores a repeat, so adding a key that is already listed
        // further up has no effect.
        const auto add = [&](std::string_view icon, std::initializer_list<std::string_view> keys) {
            for (std::string_view k : keys)
                m.emplace(k, icon);
        };
        add("babel", {".babelrc", ".babelrc.json", "babel.config.cjs", "babel.config.js",
                      "babel.config.json", "babel.config.mjs"});
        add("bash-duo", {".bash_profile", ".bashrc", ".zprofile", ".zshenv", ".zshrc"});
        add("biome", {"biome.json", "biome.jsonc"});
        add("bootstrap-duo", {"bootstrap.bundle.js", "bootstrap.bundle.min.js", "bootstrap.css",
                              "bootstrap.js", "bootstrap.min.css", "bootstrap.min.js"});
        add("browserslist-duo", {".browserslistrc"});
        add("bun-duo", {"bun.lock", "bun.lockb", "bunfig.toml"});
        // Whole names are tried before endings, which is what makes this entry count: without it
        // "claude.md" would reach "md" and get the Markdown icon.
        add("claude", {"claude.md"});
        add("docker",
            {".dockerignore", "compose.yaml", "compose.yml", "docker-compose.override.yml",
             "docker-compose.yaml", "docker-compose.yml", "dockerfile"});
        add("eslint",
            {".eslintignore", ".eslintrc", ".eslintrc.cjs", ".eslintrc.js", ".eslintrc.json",
             ".eslintrc.yaml", ".eslintrc.yml", "eslint.config.cjs", "eslint.config.js",
             "eslint.config.mjs", "eslint.config.mts", "eslint.config.ts"});
        // These have no dot, so the endings table cannot catch them as bare names. "license" is
        // found here, while "license.md" is not and goes on to its ending "md".
        add("file-text-duo", {"authors", "changelog", "contributors", "license"});
        add("git", {".gitattributes", ".gitignore", ".gitkeep", ".gitmodules"});
        add("lang-ruby", {"gemfile", "rakefile"});
        add("nextjs", {"next.config.js", "next.config.mjs", "next.config.mts", "next.config.ts"});
        // The two JSON files here would otherwise fall through to the "json" ending and its braces
        // icon.
        add("npm", {".npmignore", ".npmrc", "package-lock.json", "package.json"});
        add("oxc", {".oxlintrc.json"});
        add("postcss",
            {".postcssrc", ".postcssrc.json", ".postcssrc.yaml", ".postcssrc.yml",
             "postcss.config.cjs", "postcss.config.js", "postcss.config.mjs", "postcss.config.ts"});
        add("prettier", {".prettierignore", ".prettierrc", ".prettierrc.cjs", ".prettierrc.js",
                         ".prettierrc.json", ".prettierrc.mjs", ".prettierrc.toml",
                         ".prettierrc.yaml", ".prettierrc.yml", "prettier.config.cjs",
                         "prettier.config.js", "prettier.config.mjs"});
        add("stylelint",
            {".stylelintignore", ".stylelintrc", ".stylelintrc.cjs", ".stylelintrc.js",
             ".stylelintrc.json", ".stylelintrc.mjs", ".stylelintrc.yaml", ".stylelintrc.yml",
             "stylelint.config.cjs", "stylelint.config.js", "stylelint.config.mjs"});
        add("svgo", {"svgo.config.cjs", "svgo.config.js", "svgo.config.mjs", "svgo.config.ts"});
        add("tailwind", {"tailwind.config.cjs", "tailwind.config.js", "tailwind.config.mjs",
                         "tailwind.config.ts"});
        add("terraform", {".terraform.lock.hcl"});
        add("vite", {"vite.config.js", "vite.config.mjs", "vite.config.mts", "vite.config.ts"});
        add("webpack", {"webpack.config.babel.js", "webpack.config.cjs", "webpack.config.js",
                        "webpack.config.mjs", "webpack.config.ts"});
        return m;
    }();
    return names;
}

// Keys are what follows a dot, in lower case, and may contain dots themselves. The dot before the
// ending is left out, since matchOmbryIcon removes it before each lookup; a key that starts with
// one would be found only after two dots in a row.
const std::unordered_map<std::string_view, std::string_view>& ombryIconExtensions() {
    static const std::unordered_map<std::string_view, std::string_view> exts = [] {
        std::unordered_map<std::string_view, std::string_view> m;
        const auto add = [&](std::string_view icon, std::initializer_list<std::string_view> keys) {
            for (std::string_view k : keys)
                m.emplace(k, icon);
        };
        add("astro", {"astro"});
        add("bash-duo", {"bash", "csh", "fish", "ksh", "sh", "zsh"});
        add("braces", {"json", "json5", "jsonc", "jsonl"});
        add("file-table-duo", {"csv", "ods", "tsv", "xls", "xlsx"});
        // A dotfile's name is also its ending: for ".env.local" the text after the first dot is
        // "env.local", which is found at once. Without that key the search would go on to "local"
        // and end at the generic file.
        add("file-text-duo", {"authors", "cfg", "changelog", "conf", "contributors", "editorconfig",
                              "env", "env.development", "env.local", "env.production", "ini",
                              "license", "log", "rst", "rtf", "txt"});
        add("file-zip-duo", {"7z", "bz2", "gz", "jar", "rar", "tar", "tgz", "war", "xz", "zip"});
        add("font", {"eot", "otf", "ttf", "woff", "woff2"});
        add("graphql", {"gql", "graphql"});
        add("image-duo",
            {"avif", "bmp", "gif", "icns", "ico", "jpeg", "jpg", "png", "tif", "tiff", "webp"});
        add("lang-c", {"c", "h"});
        add("lang-cpp", {"cc", "cpp", "cxx", "hh", "hpp", "hxx", "inl"});
        add("lang-csharp", {"cs"});
        add("lang-css-duo", {"css", "less", "postcss", "styl"});
        add("lang-go", {"go"});
        add("lang-html-duo", {"htm", "html", "xhtml"});
        add("lang-javascript-duo", {"cjs", "js", "mjs"});
        add("lang-markdown", {"markdown", "md", "mdx"});
        add("lang-objc", {"m", "mm"});
        add("lang-python", {"py", "pyi", "pyw", "pyx"});
        add("lang-ruby", {"erb", "gemspec", "rake", "rb"});
        add("lang-rust", {"rs"});
        add("lang-swift", {"swift"});
        add("lang-typescript-duo", {"cts", "mts", "ts"});
        // Endings are compared whole, so "tsx" and "jsx" need their own entry and are not covered
        // by "ts" or "js".
        add("react", {"jsx", "tsx"});
        add("sass", {"sass", "scss"});
        add("server-duo", {"db", "sql", "sqlite", "sqlite3"});
        add("svelte", {"svelte"});
        add("svg-2", {"svg"});
        add("terraform", {"tf", "tfstate", "tfvars"});
        add("vscode", {"code-workspace"});
        add("vue", {"vue"});
        add("wasm-duo", {"wasm", "wast", "wat"});
        add("yml", {"yaml", "yml"});
        add("zig", {"zig"});
        return m;
    }();
    return exts;
}

// Turns a path into a key of ombryIconRows(). For "Src\App.Test.TSX" the name becomes
// "app.test.tsx"; it is not a listed name, "test.tsx" is not a listed ending, and "tsx" gives
// "react".
std::string matchOmbryIcon(std::string_view path) {
    if (path.empty()) return "file-duo";
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // Trailing separators are dropped so that "a/b/" is looked up as "b" and not as an empty name.
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    // A path of separators alone is empty by now and becomes "/", which has no dot and so ends at
    // the generic file. Without any separator rfind gives npos, and npos + 1 wraps to 0, which
    // takes the whole path.
    std::string name = p.empty() ? "/" : p.substr(p.rfind('/') + 1);
    name = platform::unicode::toLower(name);
    const auto& names = ombryIconNames();
    if (auto it = names.find(name); it != names.end()) return std::string(it->second);
    const auto& exts = ombryIconExtensions();
    // A view into `name`, which therefore must not change while the loop runs.
    std::string_view rest = name;
    for (;;) {
        const std::size_t dot = rest.find('.');
        // Ends the search when no dot is left or when the dot is the last character: "a.ts." tries
        // "ts." and then stops without trying an empty ending. Every other pass removes at least
        // one character, so the loop finishes.
        if (dot == std::string_view::npos || dot + 1 == rest.size()) return "file-duo";
        rest.remove_prefix(dot + 1);
        if (auto it = exts.find(rest); it != exts.end()) return std::string(it->second);
    }
}

RowIcon ombryFileIcon(std::string_view path, bool dark) {
    return ombryIconNamed(matchOmbryIcon(path), dark);
}

RowIcon ombryIconNamed(std::string_view name, bool dark) {
    const auto& rows = ombryIconRows();
    auto it = rows.find(name);
    // The result is used without a further check, so the "file-duo" row must stay in the table.
    if (it == rows.end()) it = rows.find("file-duo");
    const OmbryIconRow& row = it->second;
    RowIcon out;
    // This version is filled in even when a duo follows, because RowIcon::view falls back to it
    // when the icon is tinted in another hue.
    out.svg = IconSvg{ombrySvg(row.svg, "").text, std::nullopt};
    if (const auto c = parseColor(dark ? row.dark : row.light)) {
        out.color = *c;
        // An opacity of 0 means "not given" and leaves the alpha alone. With 0.75 the alpha
        // becomes round(255 * 0.75) = round(191.25) = 191.
        if (row.opacity > 0 && row.opacity < 1)
            out.color.a = std::uint8_t(
                std::clamp(std::round(255 * (out.color.a / 255.0) * row.opacity), 0.0, 255.0));
    }
    const std::string_view bg = dark ? row.bgDark : row.bgLight;
    // Without a back-layer colour for this theme `duo` stays empty, and the icon is drawn from
    // `svg` in a single tint.
    if (!bg.empty()) {
        const OmbrySvg d = ombrySvg(row.svg, bg);
        out.duo = IconSvg{d.text, d.background};
    }
    return out;
}

RowIcon ombryFolderIcon(bool open, ui::Color accent) {
    RowIcon out;
    out.svg = IconSvg{ombrySvg(open ? "folder-open-duo" : "folder-duo", "").text, std::nullopt};
    // Only the open folder takes the accent; a closed one keeps the default colour of RowIcon.
    if (open) out.color = accent;
    return out;
}

// The argument of value_or is evaluated even when the name has a drawing, so "file-duo" is looked
// up and dereferenced on each call and must have a drawing. An empty background becomes no colour,
// which leaves the layer its own fill.
OmbrySvg ombrySvg(std::string_view name, std::string_view background) {
    // Every name the tables give is drawn and parses (tested); anything else
    // gets the generic file.
    return {ombryDrawing(name).value_or(*ombryDrawing("file-duo")), parseColor(background)};
}

}  // namespace tolva::app::fileicons
