#pragma once

#include <cstdint>
#include <span>

// One fuzz target. Each harness file defines `fuzzOne`; the replay driver and the
// AFL++ driver call it once per input. It must return for any bytes, keep no state
// from one call to the next, and stop the process through TOLVA_FUZZ_CHECK (or a
// sanitizer report) when a property fails.
void fuzzOne(std::span<const uint8_t> data);

namespace tolva::fuzz {

// Prints the failed property and aborts, so that the fuzzer sees a crash.
[[noreturn]] void failed(const char* what, const char* file, int line);

}  // namespace tolva::fuzz

// Checked in every build, unlike TOLVA_ASSERT: a fuzzer only learns of a fault
// that stops the process.
#define TOLVA_FUZZ_CHECK(cond) \
    ((cond) ? static_cast<void>(0) : ::tolva::fuzz::failed(#cond, __FILE__, __LINE__))
