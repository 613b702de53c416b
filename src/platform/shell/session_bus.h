#pragma once

#include <systemd/sd-bus.h>

#include <memory>

namespace tolva::platform::shell::detail {

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;

// A new connection to the user's session bus, or null when there is none.
Bus openSessionBus();

}  // namespace tolva::platform::shell::detail
