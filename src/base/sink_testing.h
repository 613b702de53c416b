#pragma once

// A sink for tests that accepts, shortens or fails each write as scripted.

#include <string>
#include <vector>

#include "base/sink.h"

namespace tolva {

class ScriptedSink final : public ByteSink {
public:
    struct Step {
        int64_t accept;  // bytes taken; -1 for all
        bool fail;
    };
    // Writes past the script accept everything.
    explicit ScriptedSink(std::vector<Step> steps = {}) : steps_(std::move(steps)) {}

    WriteResult write(std::string_view bytes) override {
        Step step = calls < steps_.size() ? steps_[calls] : Step{-1, false};
        ++calls;
        int64_t n = step.accept < 0 ? static_cast<int64_t>(bytes.size()) : step.accept;
        out.append(bytes.substr(0, static_cast<size_t>(n)));
        if (step.fail) return {n, Error{"disk full"}};
        return {n, std::nullopt};
    }

    std::string out;
    size_t calls = 0;

private:
    std::vector<Step> steps_;
};

}  // namespace tolva
