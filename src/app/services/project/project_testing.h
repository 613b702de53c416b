/*
 * Lets tests drive project code and then check what it did. A RecordingSlots puts callbacks into
 * the project slots of a Services; code under test calls them, and the test reads back what they
 * stored. The callbacks hold a pointer to the RecordingSlots, so it must stay alive and in place
 * while the slots can be called.
 */
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/workspace_testing.h"
#include "app/services/project/folders.h"
#include "app/services/project/project_slots.h"
#include "app/services/slots/services.h"

// A project host that records what it was asked, slots that keep one per
// window and record the boxes shown, and a temporary folder.
namespace tolva::app::project::fake {

class Host : public ProjectHost {
public:
    Project& project() override { return proj; }
    platform::shell::Poster poster() const override { return {}; }
    ExcludeSettings excludeSettings() const override { return {}; }
    void showFilesWhenNoSide() override { log.push_back("side"); }
    void markQuickPanelStale() override {}
    void addRecentFolders(const std::vector<std::string>& folders) override {
        for (const auto& f : folders)
            log.push_back("recent " + f);
    }
    void readMarks() override { log.push_back("marks"); }
    void pickFolders(platform::shell::Picked) override {}

    Project proj;
    std::vector<std::string> log;
};

// A box asked for, with its answer to give.
struct Asked {
    platform::ui::widgets::MessageBox box;
    std::move_only_function<void(int)> answer;
};

// Fills the project slots of `services` with recording ones.
class RecordingSlots {
public:
    explicit RecordingSlots(Services& services) : services_(services) {
        ProjectSlots& h = services.project;
        h.host = [this](const App& a) {
            // Keyed by the address of the App: the first request makes the host and later ones get
            // the same one, so its project and log carry over.
            auto& host = hosts[&a];
            if (!host) host = std::make_shared<Host>();
            return host;
        };
        h.showError = [this](App&, std::string title, std::string detail) {
            errors.push_back(title + " | " + detail);
        };
        h.askMessage = [this](App&, platform::ui::widgets::MessageBox box,
                              std::move_only_function<void(int)> answer) {
            // The answer is kept, not called, so the test decides when to give it and with which
            // number.
            asked.push_back({std::move(box), std::move(answer)});
        };
        h.open = [this](App&, const std::vector<std::string>& paths) {
            opened.insert(opened.end(), paths.begin(), paths.end());
        };
    }
    // Goes through the slot, so it makes the host when there is none yet. The cast holds only
    // while the slot is the one installed above.
    Host& host(const App& a) { return static_cast<Host&>(*services_.project.host(a)); }

    std::map<const App*, std::shared_ptr<Host>> hosts;
    std::vector<std::string> errors;
    std::vector<Asked> asked;
    std::vector<std::string> opened;

private:
    Services& services_;
};

// A temporary folder removed with the value.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tolva-proj-XXXXXX").string();
        // mkdtemp rewrites the X's in place; path stays empty when it fails.
        if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path, ec);
    }
    // Writes `bytes` to `rel`, making its folders.
    std::string write(const std::string& rel, const std::string& bytes = "x") const {
        const std::string p = path + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        // The unnamed stream closes at the end of the statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string mkdir(const std::string& rel) const {
        std::filesystem::create_directories(path + "/" + rel);
        return path + "/" + rel;
    }
    std::string at(const std::string& rel) const { return path + "/" + rel; }

    std::string path;
};

inline std::string readAll(const std::string& path) {
    // A file that cannot be opened reads as "", the same as an empty one.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool exists(const std::string& path) {
    struct stat st {};
    // lstat looks at the entry itself, so a link whose target is gone still exists here.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace tolva::app::project::fake
