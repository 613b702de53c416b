/*
 * Builds the Fonts page: a family field and a size stepper for each group of settings, then a
 * sample in a read-only editor. `fontsPage` describes each group as a `FontSection`, so the same
 * functions draw them all and reach the right setting through a member pointer or a setter. A
 * family edit is noticed by comparing the field's text with what it held before; a size changes in
 * the stepper's callback. The family lists and the sample's editor state are built once and kept
 * outside the page.
 */
#include <array>
#include <charconv>
#include <memory>

#include "app/model/theme/derive.h"
#include "app/services/commands/doc_commands.h"
#include "app/services/commands/window_ops.h"
#include "app/services/settings/settings_ops.h"
#include "app/ui/settings_dialog/controls.h"
#include "app/ui/settings_dialog/pages.h"
#include "editor/document/buffer.h"
#include "editor/syntax/languages.h"
#include "editor/view/widget.h"
#include "platform/ui/widgets/select.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

constexpr std::string_view kSample =
    "// saveSettings keeps the settings in settings.json.\n"
    "func (l *tolva) saveSettings() {\n"
    "\tb, err := json.MarshalIndent(l.set, \"\", \"\\t\")\n"
    "\tif err != nil {\n"
    "\t\treturn\n"
    "\t}\n"
    "\tos.WriteFile(path, b, 0o644)\n"
    "}\n";

// One section of the page: which settings it edits and how it is labelled.
struct FontSection {
    // Also part of the keys of the family field and the stepper, so it must differ between
    // sections or they would share state.
    std::string_view key;
    std::string heading;
    // A pointer to member, so `fontChoice` can read and store whichever family setting the section
    // stands for.
    std::string Settings::*family;
    std::string familyLabel;
    float size;
    std::string defaultLabel;
    bool monoFirst;
    std::string smaller;
    std::string larger;
    void (*setter)(SettingsOps&, float);
};

// The family field: a combo box over the listed families whose text follows
// the setting while it is not focused; a chosen or typed name is stored (the
// default label as the empty text) and saved.
ui::El fontChoice(const DialogEnv& e, ui::Context& c, const FontSection& s) {
    std::vector<std::string> names = fontNames(e.tolva, c.textSystem(), s.monoFirst);
    // The first entry is the empty name that `fontNames` puts in front. `names` is a copy, so the
    // label does not reach the list kept on the application.
    if (!names.empty()) names.front() = s.defaultLabel;
    struct Field {
        std::string text;
        // The text as last synchronised with the setting; a difference from `text` means the user
        // has edited the field.
        std::string shown;
    };
    const ui::Key key = ui::Key("settings font") / s.key;
    Field& f = c.state<Field>(key / "text");
    // This must run before the refresh below: when a choice also takes the focus away, refreshing
    // first would overwrite the new text with the old setting.
    if (f.text != f.shown) {
        const std::string stored = f.text == s.defaultLabel ? std::string() : f.text;
        // Picking the family already in use, or the default label while the setting is empty,
        // saves nothing.
        if (stored != (*e.tolva.set).*s.family)
            e.change([&](Settings& st) { st.*s.family = stored; });
        f.shown = f.text;
    }
    // While the field has focus its text is left alone, so the stored value does not replace what
    // is being typed.
    if (!c.hasFocus(key)) {
        const std::string& stored = (*e.tolva.set).*s.family;
        f.text = f.shown = stored.empty() ? s.defaultLabel : stored;
    }
    return widgets::comboBox(c, key, f.text, names, {.label = s.familyLabel, .width = 200})
        .el.shrink(0);
}

ui::El fontSection(const DialogEnv& e, ui::Context& c, const FontSection& s) {
    // The size is captured by value from this frame: at 13, a step of +1 passes 14 to the setter.
    // The weak pointer makes a late click do nothing once the application is gone.
    auto step = [w = e.app.weak_from_this(), size = s.size, setter = s.setter](int by) {
        if (auto a = w.lock()) setter(*opsOf(*a).settings, size + float(by));
    };
    const ui::El rows[] = {
        settingsRow(e, e.m.SettingsFontFamily(), {}, fontChoice(e, c, s)),
        settingsRow(e, e.m.SettingsFontSize(), {},
                    stepper(e, c, ui::Key("settings font size") / s.key, sizeText(s.size),
                            s.smaller, s.larger, ui::Fn<void(int)>::make(c.arena(), step)))};
    return ui::column()
        .key(s.key)
        .fillWidth()
        .gap(10)
        .child(heading(e, s.heading, false))
        .child(settingsGroup(e, rows));
}

// The read-only sample, made once per window.
editor::State& previewOf(SettingsPrefs& p) {
    // The state lives in the dialog's preferences rather than the frame, so the buffer and its
    // language are set up only once.
    if (!p.preview) {
        p.preview = std::make_unique<editor::State>();
        editor::State& st = *p.preview;
        st.Document = editor::NewBuffer(std::string(kSample));
        // Only the name is used, to pick the language; no such file is opened.
        st.Document->SetLanguage(editor::LanguageFor("main.go"));
        st.ReadOnly = true;
        st.NoFolding = true;
        st.NoActiveLine = true;
        st.LineNumbers = editor::LineNumbers::none;
    }
    return *p.preview;
}

ui::El preview(const DialogEnv& e, ui::Context& c) {
    editor::State& st = previewOf(e.prefs);
    const Settings& set = *e.tolva.set;
    // Colours, font and line height are set again on each call, because the kept state would
    // otherwise go on showing the old ones after a change.
    st.Colors = theme::editorTheme(e.scheme);
    st.Font = set.font();
    st.LineHeight = set.lineHeight();
    ui::El frame = ui::column()
                       .fillWidth()
                       .height(150)
                       .padding(8, 0, 8, 0)
                       .radius(8)
                       .border(1, e.ch.line)
                       .background(e.scheme.bg)
                       .clip()
                       .child(ui::box().key("preview").grow().fillWidth().minHeight(0).child(
                           editor::View(c, st).grow().fillWidth().minHeight(0)));
    return ui::column()
        .fillWidth()
        .gap(10)
        .child(heading(e, e.m.SettingsPreview(), false))
        .child(frame);
}

}  // namespace

const std::vector<std::string>& fontNames(Tolva& t, platform::text::TextSystem& text,
                                          bool monoFirst) {
    if (!t.fonts) {
        auto lists = std::make_shared<FontLists>();
        // Both lists open with an empty name, the slot for the default; `fontChoice` relies on it
        // when it relabels the first entry.
        lists->all.emplace_back();
        lists->monoFirst.emplace_back();
        // Collects the proportional families so they can follow the monospaced ones. If the system
        // lists A, B and C and only B is monospaced, `all` holds "", A, B, C and `monoFirst` holds
        // "", B, A, C.
        std::vector<std::string> others;
        for (const auto& family : text.installedFamilies()) {
            lists->all.push_back(family.name);
            (family.monospace ? lists->monoFirst : others).push_back(family.name);
        }
        lists->monoFirst.insert(lists->monoFirst.end(), others.begin(), others.end());
        t.fonts = std::move(lists);
    }
    return monoFirst ? t.fonts->monoFirst : t.fonts->all;
}

std::string sizeText(float size) {
    std::array<char, 32> buf{};
    // Without a precision argument `to_chars` picks the shortest text that round-trips. It writes
    // no terminator, so the string is cut at `end`.
    const auto [end, err] = std::to_chars(buf.data(), buf.data() + buf.size(), size);
    return err == std::errc() ? std::string(buf.data(), end) : std::string();
}

void fontsPage(const DialogEnv& e, ui::Context& c, ui::El column) {
    const Settings* set = e.tolva.set.get();
    // Rebuilt on each call, so the labels and the sizes the steppers start from are current.
    const FontSection sections[] = {
        {"ui", e.m.SettingsFontUI(), &Settings::UIFont, e.m.SettingsUIFont(), uiFontSize(set),
         e.m.SettingsSystemDefault(), false, e.m.SettingsUIFontSmaller(),
         e.m.SettingsUIFontLarger(), setUIFontSize},
        {"content", e.m.SettingsFontContent(), &Settings::ContentFont, e.m.SettingsContentFont(),
         fontSize(set), e.m.SettingsSystemMono(), true, e.m.SettingsContentFontSmaller(),
         e.m.SettingsContentFontLarger(), setFontSize},
        {"terminal", e.m.SettingsFontTerminal(), &Settings::TerminalFont,
         e.m.SettingsTerminalFont(), terminalFontSize(set), e.m.SettingsSystemMono(), true,
         e.m.SettingsTerminalFontSmaller(), e.m.SettingsTerminalFontLarger(), setTerminalFontSize}};
    for (const FontSection& s : sections)
        column.child(fontSection(e, c, s));
    column.child(preview(e, c));
}

}  // namespace tolva::app
