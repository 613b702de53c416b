/*
 * Builds the General page: the interface language, the fallback encoding and a button that opens
 * the settings file. The two selects work by option index, and their handlers rebuild or fetch the
 * same list to turn an index back into a tag or a name, so option order and list order must agree.
 * Handlers hold weak pointers and do nothing once the application has gone. The lookup functions
 * at the end turn stored settings into the option or text to show.
 */
#include <unicode/locdspnm.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/catalog.h"
#include "app/model/files/encodings.h"
#include "app/services/opening/open.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/settings_dialog/controls.h"
#include "app/ui/settings_dialog/pages.h"
#include "platform/msgfmt/tags.h"
#include "platform/ui/widgets/select.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

// The language's name in its own language, from the platform's locale data;
// dialect names, so that a script reads as one name ("简体中文").
std::string autonymOf(const std::string& tag) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    // A tag that ICU cannot parse is shown as it stands, so the option still has a label.
    if (U_FAILURE(status)) return tag;
    const std::unique_ptr<icu::LocaleDisplayNames> names(
        icu::LocaleDisplayNames::createInstance(locale, ULDN_DIALECT_NAMES));
    if (!names) return tag;
    icu::UnicodeString name;
    names->localeDisplayName(locale, name);
    std::string out;
    name.toUTF8String(out);
    return out.empty() ? tag : out;
}

// The encodings a fallback may be: those with a converter and no mark.
std::vector<const FileEncoding*> offeredEncodings() {
    // The pointers refer to entries of `encodingTable()`, which must outlive them.
    std::vector<const FileEncoding*> out;
    for (const FileEncoding& enc : encodingTable())
        if (enc.charset && enc.bom.empty()) out.push_back(&enc);
    return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Folds only ASCII letters, independent of the locale; names of different length never match.
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

ui::El languageRow(const DialogEnv& e, ui::Context& c) {
    const auto languages = interfaceLanguages();
    // Follow System takes option 0, which shifts each language by one: `languages[0]` is option 1.
    std::vector<std::string> options = {e.m.SettingsFollowSystem()};
    for (const auto& l : languages)
        options.push_back(l.autonym);
    // `languageOption` returns at most `languages.size()`, so the index always falls inside
    // `options`.
    const std::string shown = options[languageOption(e.tolva.set->Language, languages)];
    const std::string label = e.m.SettingsLanguage();
    auto chosen = [t = e.tolva.weak_from_this()](std::size_t i) {
        const auto all = interfaceLanguages();
        auto tolva = t.lock();
        if (!tolva) return;
        // Undoes the shift: option 2 stores the tag of `all[1]`, while 0 or an index past the end
        // stores "system".
        setLanguage(*tolva, i >= 1 && i <= all.size() ? all[i - 1].tag : "system");
    };
    return settingsRow(e, label, e.m.SettingsLanguageDesc(),
                       widgets::select(c, "settings language", options, shown, chosen,
                                       {.label = label, .width = 200}));
}

ui::El encodingRow(const DialogEnv& e, ui::Context& c) {
    std::vector<std::string> options;
    for (const FileEncoding* enc : offeredEncodings())
        options.push_back(enc->title(e.m));
    const std::string label = e.m.SettingsFallbackEncoding();
    auto chosen = [t = e.tolva.weak_from_this()](std::size_t i) {
        // The same filter that filled the options, so index `i` means the same encoding here.
        const auto offered = offeredEncodings();
        auto tolva = t.lock();
        if (!tolva || i >= offered.size()) return;
        const std::string name(offered[i]->name);
        // An exact comparison, unlike the one in `fallbackShown`: a name stored in another case is
        // rewritten in the table's spelling when its option is chosen.
        if (tolva->set->FallbackEncoding == name) return;
        changeSettings(*tolva, [&](Settings& s) { s.FallbackEncoding = name; });
    };
    return settingsRow(e, label, {},
                       widgets::select(c, "settings fallback encoding", options,
                                       fallbackShown(e.m, e.tolva.set->FallbackEncoding), chosen,
                                       {.label = label, .width = 200}));
}

ui::El settingsFileRow(const DialogEnv& e, ui::Context& c) {
    auto openFile = [w = e.app.weak_from_this(), p = &e.prefs] {
        auto a = w.lock();
        auto t = a ? a->tolva.lock() : nullptr;
        if (!t) return;
        p->open = false;
        // Saving comes before opening, so whatever it writes is in the file by the time it is
        // opened.
        saveSettings(*t);
        open(*a, {settingsPath(t->dir)});
    };
    const std::string label = e.m.SettingsOpenFile();
    return settingsRow(e, e.m.SettingsFile(), e.m.SettingsFileDesc(),
                       button(e, c, label, ui::ActionFn::make(c.arena(), openFile)));
}

}  // namespace

std::span<const InterfaceLanguage> interfaceLanguages() {
    // Built on the first call and never changed afterwards, so the returned span stays valid for
    // the rest of the run.
    static const std::vector<InterfaceLanguage> languages = [] {
        std::vector<InterfaceLanguage> out;
        for (const std::string& tag : catalog().languages())
            out.push_back({tag, autonymOf(tag)});
        return out;
    }();
    return languages;
}

std::size_t languageOption(std::string_view language,
                           std::span<const InterfaceLanguage> languages) {
    if (language == "system") return 0;
    // Both sides must be in canonical form for the comparison below. A match at `languages[1]`
    // returns 2, and a tag that does not parse falls back to 0.
    const auto tag = platform::msgfmt::canonicalTag(language);
    if (!tag) return 0;
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i].tag == *tag) return i + 1;
    return 0;
}

std::string fallbackShown(const Messages& m, std::string_view name) {
    // Searches the whole table, not just the offered encodings, so a stored name that is not among
    // the options still shows its own title.
    for (const FileEncoding& enc : encodingTable())
        if (equalIgnoringCase(enc.name, name)) return enc.title(m);
    const FileEncoding* western = encodingNamed("Western (Windows 1252)");
    return western ? western->title(m) : std::string("Western (Windows 1252)");
}

void generalPage(const DialogEnv& e, ui::Context& c, ui::El column) {
    const ui::El rows[] = {languageRow(e, c), encodingRow(e, c)};
    column.child(settingsGroup(e, rows));
    // Without a settings directory there is no file to open, so the row is left out.
    if (e.tolva.dir.empty()) return;
    const ui::El file[] = {settingsFileRow(e, c)};
    column.child(settingsGroup(e, file));
}

}  // namespace tolva::app
