/*
 * Sets up a session keeper whose writer tasks run at a moment the test picks. The fixture's slots
 * push those tasks into a shared queue and keep the recent lists in a shared record. A test can
 * thus trigger an autosave, look at the queue, run it and read the resulting file.
 */
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/session/session.h"
#include "app/services/slots/services.h"
#include "platform/shell/test_dir.h"

// Builders for session tests: an application over a fresh data folder and a
// writer task that runs only when told.
namespace tolva::app::session::testing {

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeAll(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Writer tasks queued until `runAll`.
struct HeldWriter {
    std::vector<std::function<void()>> tasks;

    void runAll() {
        // Taken out before running, so a task queued by a running one waits for the next call
        // instead of growing the vector under the loop.
        auto now = std::move(tasks);
        tasks.clear();
        for (auto& t : now)
            t();
    }
};

// Initialisers build on earlier members, data giving dir and dir going to tolva, so the
// declaration order must stay.
struct SessionFixture {
    platform::shell::TestDir data;
    std::string dir = data.path().string() + "/data";
    std::shared_ptr<HeldWriter> writer = std::make_shared<HeldWriter>();
    std::shared_ptr<RecentList> recent = std::make_shared<RecentList>();
    std::shared_ptr<Tolva> tolva = newTolva(dir, Settings{});

    SessionSlots slots() const {
        SessionSlots h;
        // Captured by value, so the queue lives as long as the slot does.
        h.startWriter = [w = writer](std::function<void()> task) {
            w->tasks.push_back(std::move(task));
        };
        h.recent = [r = recent] { return *r; };
        h.setRecent = [r = recent](RecentList l) { *r = std::move(l); };
        return h;
    }
    std::shared_ptr<SessionKeeper> keeper(SessionSlots h) const {
        return SessionKeeper::make(tolva, std::move(h));
    }
    std::shared_ptr<SessionKeeper> keeper() const { return keeper(slots()); }

    std::string file() const { return dir + "/session.json"; }
    std::string folder(std::string_view name) const {
        return data.path().string() + "/" + std::string(name);
    }
};

}  // namespace tolva::app::session::testing
