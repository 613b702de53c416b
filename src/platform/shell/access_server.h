#pragma once

#include <systemd/sd-bus.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/shell/access_bridge.h"
#include "platform/shell/access_text.h"

namespace tolva::platform::shell::detail {

// The application's accessible objects on a connection to the accessibility
// bus: the application's root, a frame per window, an object per node of its
// tree. Calls are answered from the trees handed in; `update` tells readers
// what changed. The bridge's thread only.
class AccessServer {
public:
    AccessServer(sd_bus* bus, std::string appName);
    ~AccessServer();
    AccessServer(const AccessServer&) = delete;
    AccessServer& operator=(const AccessServer&) = delete;

    // Adds the objects and asks the registry to embed the root; < 0 on failure.
    int start();
    void update(WindowId id, AccessWindow w, std::shared_ptr<const ui::AccessTree> tree);
    void remove(WindowId id);

    struct Win {
        AccessWindow window;
        std::shared_ptr<const ui::AccessTree> tree;
        std::unordered_map<std::uint64_t, int> byId;
        std::map<int, atspi::TextIndex> texts;  // made when first asked for
    };
    // What an object path names: the root (no window), a frame (index 0) or
    // a node.
    struct Target {
        WindowId id = 0;
        Win* win = nullptr;
        int index = -1;
        const ui::AccessNode& node() const { return win->tree->nodes[std::size_t(index)]; }
    };
    std::optional<Target> resolve(std::string_view path);
    std::string pathOf(WindowId id, const Win& w, int index) const;
    const std::string& uniqueName() const { return unique_; }
    const std::string& appName() const { return appName_; }
    const std::map<WindowId, Win>& windows() const { return windows_; }
    const atspi::TextIndex& textOf(const Target& t);
    // The registry's root, our root's parent, once the registry answered.
    std::string registryName, registryPath;
    int appId = 0;

    // Sends an AT-SPI event from the object at `path`: `value` appends the
    // any-data variant's content of type `type` (none: an int 0).
    void emit(const std::string& path, const char* iface, const char* member, const char* detail,
              int d1, int d2, const char* type = nullptr,
              const std::function<int(sd_bus_message*)>& value = nullptr);

private:
    void tell(WindowId id, const Win& w, const ui::AccessTree& before);

    sd_bus* bus_;
    std::string appName_;
    std::string unique_;
    std::map<WindowId, Win> windows_;
    sd_bus_slot* slots_[6] = {};
    sd_bus_slot* embed_ = nullptr;
};

}  // namespace tolva::platform::shell::detail
