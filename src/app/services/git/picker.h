#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the git pickers and prompts hand to the window's quick panel: the
// fields of its panel and row records that they fill. The window copies them
// into its own panel when it opens one (`BranchHost::openPanel`).
namespace tolva::app::git {

// One row.
struct Item {
    std::string label = {};
    // A second text the scorer matches; never shown.
    std::string alias = {};
    // The line under the label.
    std::string detail = {};
    // The short text at the right end of the label line.
    std::string hint = {};
    // Runs when the row is chosen; a row without one cannot be chosen.
    std::function<void()> pick = {};
};

// A picker (with `list`) or a prompt (with `submit`).
struct Panel {
    // The input's initial text.
    std::string query = {};
    std::string placeholder = {};
    // The rows for a query; none when it cannot list at all.
    std::function<std::optional<std::vector<Item>>(std::string_view query)> list = {};
    // The caption of a prompt, and what Enter hands the text to.
    std::string prompt = {};
    std::function<void(std::string_view text)> submit = {};
    // Lists at once on the next frame.
    bool stale = false;
};

// The best 100 of `items` against `query` by label, best first; all of them
// in order for an empty query.
std::vector<Item> rankItems(const std::vector<Item>& items, std::string_view query);

}  // namespace tolva::app::git
