#pragma once

#include <memory>
#include <string_view>

#include "app/services/git/branch_host.h"

namespace tolva::app::git {

// The part of a window's git host the window model answers: the window
// itself and its notices. What the program's git side knows is left to the
// subclass. UI thread.
class WindowGitHost : public BranchHost {
public:
    explicit WindowGitHost(std::weak_ptr<App> window) : window_(std::move(window)) {}

    std::shared_ptr<App> app() const override { return window_.lock(); }
    // Both go to the window's status bar.
    void notify(std::string_view text) override;
    void notifyError(std::string_view text) override;

protected:
    const std::weak_ptr<App>& window() const { return window_; }

private:
    std::weak_ptr<App> window_;
};

}  // namespace tolva::app::git
