#pragma once

#include <span>
#include <string_view>

#include "base/error.h"

// The process-wide tables built from data compiled into the program, made once
// at the very start of `main`, before anything reads a file or the settings.
// Nothing is built by static constructors; values that wait for their first
// use are function-local statics.
namespace tolva::app {

// One numbered step; `run` empty means the step has nothing to build on this
// platform or build. A step that fails is a programming error: the program
// stops with its message.
struct PackageStep {
    int number;
    std::string_view what;
    Result<void> (*run)() = nullptr;
};

// The twenty-five steps in number order.
std::span<const PackageStep> packageSteps();

// Runs every step once, in number order; a second call does nothing. A
// failing step stops the program with its message before any later step.
void initPackage();

namespace detail {
// Runs `steps` in their order, stopping the program at the first failure
// with its message (tests give their own lists).
void runSteps(std::span<const PackageStep> steps);
}  // namespace detail

}  // namespace tolva::app
