#include "platform/shell/session_bus.h"

#include <cstdlib>

namespace tolva::platform::shell::detail {

Bus openSessionBus() {
    // Without an address sd-bus would guess one under the runtime directory;
    // no address means no session.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') return nullptr;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return nullptr;
    return Bus(bus);
}

}  // namespace tolva::platform::shell::detail
