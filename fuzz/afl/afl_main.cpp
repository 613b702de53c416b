// The AFL++ driver: persistent mode, the input read from shared memory. Built
// only with afl-g++-fast, which defines the __AFL_ macros.

#include <unistd.h>

#include "fuzz/harness.h"

__AFL_FUZZ_INIT();

int main() {
    __AFL_INIT();
    const unsigned char* buffer = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(10000)) {
        const auto length = static_cast<size_t>(__AFL_FUZZ_TESTCASE_LEN);
        fuzzOne({buffer, length});
    }
    return 0;
}
