#pragma once

// Xlib's own handler of an X protocol error ends the program. Errors come
// from races inside the libraries too: SDL wakes its loop with an event that
// another thread sends, on a connection of its own, to a window the loop may
// have closed meanwhile. Each is a line on standard error instead.
namespace tolva::platform::shell {

// For every X connection of the process; the handler a library sets for a
// while is put back when it is done.
void reportXErrorsAndGoOn();

// The errors reported so far.
int xErrorsReported();

}  // namespace tolva::platform::shell
