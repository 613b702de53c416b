/*
 * Connects a window's two paint slots to the rampage and caret effects. At each paint a slot reads
 * the current settings and scheme, looks up the effect state of the document being painted and
 * passes them on, so a changed setting shows at the next paint.
 */
#include "app/ui/effects/install.h"

#include <memory>

#include "app/model/settings/settings.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/ui/effects/doc_fx.h"
#include "app/ui/effects/rampage.h"
#include "base/random.h"

namespace tolva::app::effects {

Unit systemUnit() {
    // Copies of the returned source share one generator.
    return [r = std::make_shared<Random>(Random::system())] { return r->unit(); };
}

void installEffects(window::WindowSlots& slots, window::WindowView& view, Unit unit) {
    auto shared = std::make_shared<Unit>(std::move(unit));
    // The memory of the documents this window paints, dropped with them.
    auto docs = std::make_shared<WindowFx>();
    // Holds a plain pointer to the view, which must outlive the slots. Without a scheme the slot
    // paints nothing.
    slots.drawRampage = [v = &view, shared, docs](ui::Painter& p, const ui::PaintArgs& args,
                                                  Doc& d) {
        const Settings& set = *v->app().set;
        if (!v->scheme) return;
        drawRampage(docs->of(v->app(), d).rampage, p, args, d.state, set.TypingMode,
                    {v->scheme->caret, v->scheme->accent}, *shared);
    };
    slots.drawCarets = [v = &view, shared, docs](ui::Painter& p, const ui::PaintArgs& args,
                                                 Doc& d) {
        const Settings& set = *v->app().set;
        if (!v->scheme) return;
        drawCarets(docs->of(v->app(), d).caret, p, args, d.state, set.CursorStyle, v->scheme->caret,
                   *shared);
    };
}

}  // namespace tolva::app::effects
