#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

struct Tab {
    std::string name;
};

// Tabs in a row, each a 20-pixel close button and a label, so that closing
// the first moves the next one's button under the pointer. Handlers capture
// the tab itself, which closing frees.
struct TabStrip {
    std::vector<std::unique_ptr<Tab>> tabs;
    std::vector<std::string> log;
    int builds = 0;

    TabStrip() {
        for (const char* n : {"a", "b", "c"})
            tabs.push_back(std::make_unique<Tab>(Tab{n}));
    }
    void close(Tab* t) {
        log.push_back("close " + t->name);
        std::erase_if(tabs, [t](const auto& p) { return p.get() == t; });
    }
    El build(Context& c) {
        ++builds;
        El bar = row().key("tabs").size(300, 20);
        for (auto& owned : tabs) {
            Tab* tab = owned.get();
            bar.child(row().key(tab->name).width(60).child(
                box()
                    .size(20, 20)
                    .onClick([this, tab](int) { close(tab); })
                    .onInput([this, tab](const Event& e, const Rect&) {
                        if (std::holds_alternative<PointerMove>(e))
                            log.push_back("move over " + tab->name);
                        return false;
                    })));
        }
        if (!tabs.empty()) {
            Tab* first = tabs.front().get();
            c.shortcut(mods::Ctrl, keys::W, [this, first] { close(first); });
        }
        bar.child(box().key("rest").grow().onInput([this](const Event& e, const Rect&) {
            if (std::holds_alternative<PointerMove>(e)) log.push_back("move over the rest");
            return false;
        }));
        return column().child(bar);
    }
};

// Events that arrive together are routed with no frame between them; each
// must meet the tree its predecessors' handlers left the model in, or the
// closures of the tabs they closed run on freed tabs (AddressSanitizer
// reports it in the sanitizer build).
TEST(Batches, EveryEventMeetsTheTreeOfTheModelAsItsPredecessorsLeftIt) {
    TabStrip s;
    Harness h([&](Context& c) { return s.build(c); });
    Window& w = h.window();
    const Point close{10, 10};
    int framesBefore = s.builds;
    w.dispatch(PointerDown{close});
    w.dispatch(PointerUp{close});
    w.dispatch(PointerDown{close});
    w.dispatch(PointerUp{close});
    w.dispatch(KeyDown{keys::W, keys::W, mods::Ctrl});
    w.dispatch(PointerMove{close});
    EXPECT_EQ(s.log,
              (std::vector<std::string>{"close a", "close b", "close c", "move over the rest"}));
    EXPECT_TRUE(s.tabs.empty());
    // Every event asks for a rebuild: the tree was built before each of the
    // five that followed the first, and not painted.
    EXPECT_EQ(s.builds - framesBefore, 5);
    EXPECT_TRUE(w.needsFrame());
    h.frame();
    EXPECT_EQ(h.find("a"), nullptr);
    EXPECT_NE(h.find("rest"), nullptr);
}

// A handler that dispatches (a menu's edit role) runs inside the tree that
// holds its own closure: that tree stays until the outer event is done.
TEST(Batches, AHandlerDispatchingKeepsItsOwnTree) {
    std::vector<std::string> log;
    Window* win = nullptr;
    int builds = 0;
    Harness h([&](Context&) {
        std::string label = "a label long enough for the heap, build " + std::to_string(++builds);
        return column()
            .child(box().key("field").size(100, 20).focusable().onInput(
                [&log, label](const Event& e, const Rect&) {
                    if (auto* a = std::get_if<EditAction>(&e)) log.push_back(label + " " + a->name);
                    return true;
                }))
            .child(
                box().key("menu item").size(100, 20).keepFocus().onClick([&log, &win, label](int) {
                    win->dispatch(EditAction{"copy"});
                    log.push_back("after " + label);
                }));
    });
    win = &h.window();
    h.click("field");
    h.window().dispatch(PointerDown{centerOf(h.rect("menu item"))});
    // The release meets a tree built after the press; the copy and the rest
    // of the click handler run in it.
    int release = builds + 1;
    h.window().dispatch(PointerUp{centerOf(h.rect("menu item"))});
    EXPECT_EQ(builds, release);
    std::string tree = "a label long enough for the heap, build " + std::to_string(release);
    EXPECT_EQ(log, (std::vector<std::string>{tree + " copy", "after " + tree}));
}

// A builder may act on the model as it builds (a field's Enter read after
// the tabs were built closes one): the frame shown is built again from what
// the action left, so no painter of the closed tab runs.
TEST(RebuildWhileBuilding, AnActionTakenWhileBuildingIsShownInItsOwnFrame) {
    std::vector<std::unique_ptr<Tab>> tabs;
    for (const char* n : {"a", "b"})
        tabs.push_back(std::make_unique<Tab>(Tab{n}));
    bool entered = false;
    int builds = 0;
    std::vector<std::string> painted;
    Harness h([&](Context& c) {
        ++builds;
        El strip = row();
        for (auto& owned : tabs) {
            const Tab* tab = owned.get();
            strip.child(
                box().size(20, 20).child(painter([&painted, tab](Painter&, const PaintArgs&) {
                                             painted.push_back(tab->name);
                                         }).grow()));
        }
        if (std::exchange(entered, false)) {
            tabs.erase(tabs.begin());
            c.rebuild();
        }
        return strip;
    });
    painted.clear();
    entered = true;
    const int before = builds;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(painted, std::vector<std::string>{"b"});
    EXPECT_EQ(builds, before + 2);
    EXPECT_FALSE(h.window().needsBuild()) << "nothing is left for the next frame";
}

}  // namespace
}  // namespace tolva::platform::ui
