/*
 * Fills a model with fixed, repeatable strings and turns it into the element tree of one large
 * window. The constructor makes the data once; the build function reads it to lay out a side tree
 * and a work area over a status bar, with heavier extras when the model's desktop flag is set.
 * Handlers and the painter refer back to the model, so it has to outlive them.
 */
#include "platform/ui/widgets/sample_app.h"

#include "platform/ui/virtual_list.h"
#include "platform/ui/widgets/select.h"

namespace tolva::platform::ui::widgets {

SampleApp::SampleApp(text::TextSystem& t, bool d) : text(t), desktop(d) {
    for (int i = 0; i < 300; ++i)
        titles.push_back("file_" + std::to_string(i) + ".cpp");
    for (int i = 0; i < 500; ++i)
        paths.push_back("folder/entry_" + std::to_string(i));
    for (int i = 0; i < 60; ++i)
        lines.push_back("result line " + std::to_string(i));
    for (int i = 0; i < 150; ++i)
        commands.push_back("workbench.action.command_" + std::to_string(i));
    for (int i = 0; i < 20; ++i)
        choices.push_back("choice number " + std::to_string(i));
    codeStyle.family = "a monospace family with a long name";
    codeStyle.size = 13;
    for (int i = 0; i < 30; ++i)
        code.push_back("for (auto& item : items_" + std::to_string(i) +
                       ") { total += item.width(); }");
    // Runs a few bytes apart, as tokens of a line of code are.
    for (std::uint32_t at = 0; at < 48; at += 5)
        codeRuns.push_back({at, Color::rgb(0x404040 + at * 0x030201)});
}

El buildSampleApp(Context& c, SampleApp& m) {
    const Theme& t = c.theme();
    El tabs = row().key("tabs").height(32).clipHorizontal().background(t.surface);
    for (std::size_t i = 0; i < m.titles.size(); ++i) {
        tabs.child(row()
                       .key(std::uint64_t(1000 + i))
                       .gap(6)
                       .padding(0, 6, 0, 14)
                       .align(Align::Center)
                       .borderRight(1, t.border)
                       .onClick([](int) {})
                       .dragSource("tab", i)
                       .child(box().size(14, 14).radius(3).background(t.accent))
                       .child(text(m.titles[i]).maxLines(1))
                       .child(box().size(6, 6).radius(3).background(t.mutedText))
                       .child(box().size(16, 16).radius(4).onClick([](int) {})));
    }

    ListRows tree;
    tree.count = m.paths.size();
    // The overscan below, 22 * 500 = 11000 pixels, is the height of all the rows together, so it
    // has to follow the row height here and the number of paths.
    tree.rowHeight = 22;
    tree.overscan = 22 * 500;  // build every row: the benchmark wants them all
    auto treeRow = [&](std::size_t i) {
        return row()
            .gap(4)
            .padding(0, 8)
            .align(Align::Center)
            .onClick([](int) {})
            .child(box().width(float(i % 5) * 12))
            .child(box().size(16, 16).background(t.accent))
            .child(text(m.paths[i]))
            .child(box().grow());
    };
    tree.build = treeRow;
    El side = column().child(virtualList("tree", tree).grow().minHeight(0));

    El list = column().key("results").gap(0);
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        list.child(row()
                       .height(20)
                       .padding(0, 8)
                       .gap(8)
                       .align(Align::Center)
                       .child(text(std::to_string(i + 1)).width(40))
                       .child(text(m.lines[i]).grow())
                       .child(box().size(8, 8).radius(4).background(t.danger)));
    }
    El work = column().child(tabs).child(scroll().grow().minHeight(0).child(list));

    El status = row().key("status").height(24).padding(0, 8).gap(12).align(Align::Center);
    for (int i = 0; i < 10; ++i)
        status.child(text(i % 2 ? "Ln 12, Col 4" : "UTF-8")).child(box().width(1).height(12));

    if (m.desktop) {
        for (std::size_t i = 0; i < m.commands.size(); ++i) {
            // The shortcut keeps a pointer into the commands, not a copy, so the vector must not
            // be resized while the shortcut is registered.
            const std::string* command = &m.commands[i];
            // The letters repeat after 26 commands: commands 0, 26 and 52 share Ctrl+Alt+A. With
            // 150 commands, A to T are registered six times and U to Z five times.
            c.shortcut(mods::Ctrl | mods::Alt, KeyCode(keys::A + i % 26),
                       [&m, command] { m.commandsRun += command->empty() ? 0 : 1; });
        }
        // The pick is written back to the model, where the next build reads it; chosen must stay
        // below the number of choices.
        status.child(select(c, "encoding", m.choices, m.choices[m.chosen],
                            [&m](std::size_t i) { m.chosen = i; }));
        status.child(
            text("a status text in the long family").font({m.codeStyle.family, 12, 0, false}));
        work.child(painter([&m](Painter& p, const PaintArgs& a) {
                       for (std::size_t i = 0; i < m.code.size(); ++i) {
                           // Shaping takes its size from codeStyle and drawing uses the 13 given
                           // below, so the two must stay equal.
                           text::LayoutRef line = m.text.shape(m.code[i], m.codeStyle);
                           // Lines lie 18 apart from 14 down, so the last of the 30 is at 14 + 29
                           // * 18 = 536, inside the painter's height of 540; more lines need a
                           // greater height.
                           Point at{a.box.x + 8, a.box.y + 14 + float(i) * 18};
                           p.text(at, line, {m.codeStyle.family, 13, 0, false}, m.codeRuns,
                                  {a.visible.x, a.visible.right()});
                       }
                   }).height(540));
    }

    return column()
        .background(t.background)
        .child(splitPixels(Axis::Horizontal, m.sideWidth, side, work).grow().minHeight(0))
        .child(status);
}

}  // namespace tolva::platform::ui::widgets
