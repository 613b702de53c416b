#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "editor/document/change.h"

namespace tolva::platform::ui {
class Context;
class El;
}  // namespace tolva::platform::ui

namespace tolva::editor {

enum class Severity : uint8_t { error = 0, warning = 1, info = 2, hint = 3 };

// A problem the host reports over a byte range.
struct Diagnostic {
    int64_t Start = 0;
    // An end not above the start is taken as start + 1.
    int64_t End = 0;
    tolva::editor::Severity Severity = tolva::editor::Severity::error;
    std::string Message;
    std::string Source;
};

struct HoverRequest {
    int64_t Offset = 0;
    uint64_t Version = 0;
};

// The hover card and its timers.
struct HoverState {
    bool shown = false;
    int64_t start = 0, end = 0;
    // The host's widget builder for the card, filling the element it is
    // given; none without one.
    std::function<void(platform::ui::Context&, platform::ui::El)> build;
    std::string text;
    // The offset the host was last asked about; -1 none.
    int64_t asked = -1;
    Clock::Duration restAt{0};
    // The offset under the resting pointer; -1 none.
    int64_t restOff = -1;
    bool pending = false;
    std::vector<Diagnostic> diags;
    bool over = false;
    bool byPointer = false;
    // When the card closes; zero none.
    Clock::Duration hideAt{0};
    bool focused = false;

    void close();
};

// Whether the diagnostic covers the offset, both ends included.
bool covers(const Diagnostic& d, int64_t offset);

// Carries the diagnostics through changes: starts after, ends before text
// inserted at them.
void moveDiagnostics(std::vector<Diagnostic>& diags, const std::vector<AppliedChange>& changes);

}  // namespace tolva::editor
