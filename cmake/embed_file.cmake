# Writes OUTPUT, a C++ file whose NAMESPACE::FUNCTION() returns the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
# The name alone, so the file reads the same in every clone.
cmake_path(GET INPUT FILENAME name)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Keeps lines short for editors and diagnostics.
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${name}; do not edit.
#include <string_view>

namespace ${NAMESPACE} {
namespace {
// One byte more than the file, so that an empty file still makes an array.
constexpr unsigned char kBytes[] = {
${bytes}0x00};
}  // namespace

std::string_view ${FUNCTION}() {
    return {reinterpret_cast<const char*>(kBytes), ${size}};
}

}  // namespace ${NAMESPACE}
")
