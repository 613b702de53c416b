#include "app/services/update/unpack.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <set>

#include "app/services/update/tar_reader.h"

namespace tolva::app::update {
namespace {

using Components = std::vector<std::string>;

Error refused(std::string_view why) {
    return Error{fmt::format("unpacking the update: {}", why)};
}

std::string joined(const Components& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out;
}

// The elements of an entry name, "." and empty ones dropped; fails on an
// absolute name, a ".." element or a NUL byte.
Result<Components> cleanName(std::string_view name) {
    if (name.starts_with('/'))
        return std::unexpected(refused(fmt::format("\"{}\" is absolute", name)));
    if (name.find('\0') != name.npos) return std::unexpected(refused("a name holds a NUL byte"));
    Components parts;
    size_t at = 0;
    while (at <= name.size()) {
        size_t end = std::min(name.find('/', at), name.size());
        std::string_view part = name.substr(at, end - at);
        if (part == "..")
            return std::unexpected(refused(fmt::format("\"{}\" leads out of the folder", name)));
        if (!part.empty() && part != ".") parts.emplace_back(part);
        at = end + 1;
    }
    return parts;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Makes the archive's tree beneath the staging folder.
class Unpacker {
public:
    Unpacker(int root, uint64_t maxBytes) : root_(root), maxBytes_(maxBytes) {}

    Result<void> take(TarReader& reader, const TarEntry& entry) {
        auto parts = cleanName(entry.name);
        if (!parts) return std::unexpected(parts.error());
        if (parts->empty()) {
            // The archive's own top folder, "./".
            if (entry.type == EntryType::directory && entry.size == 0) return {};
            return std::unexpected(refused("an entry without a name"));
        }
        const std::string path = joined(*parts, parts->size());
        switch (entry.type) {
            case EntryType::hardLink:
                return std::unexpected(refused(fmt::format("\"{}\" is a hard link", path)));
            case EntryType::device:
                return std::unexpected(refused(fmt::format("\"{}\" is a device", path)));
            case EntryType::fifo:
                return std::unexpected(refused(fmt::format("\"{}\" is a FIFO", path)));
            case EntryType::other:
                return std::unexpected(refused(fmt::format("\"{}\" has an unknown type", path)));
            default:
                break;
        }
        if (entry.type != EntryType::file && entry.size != 0)
            return std::unexpected(
                refused(fmt::format("\"{}\" carries data it cannot hold", path)));
        for (size_t i = 1; i < parts->size(); ++i)
            if (links_.contains(joined(*parts, i)))
                return std::unexpected(refused(fmt::format("\"{}\" passes through a link", path)));

        auto parent = openParent(*parts, path);
        if (!parent) return std::unexpected(parent.error());
        const std::string& leaf = parts->back();
        switch (entry.type) {
            case EntryType::directory: {
                if (::mkdirat(parent->get(), leaf.c_str(), 0755) != 0 && errno != EEXIST)
                    return std::unexpected(systemError(path));
                struct stat st {};
                if (::fstatat(parent->get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                    !S_ISDIR(st.st_mode))
                    return std::unexpected(refused(fmt::format("\"{}\" is already there", path)));
                return {};
            }
            case EntryType::symlink: {
                if (entry.linkName.empty() || entry.linkName.starts_with('/') ||
                    entry.linkName.find('\0') != std::string::npos)
                    return std::unexpected(
                        refused(fmt::format("the link \"{}\" leads outside", path)));
                if (::symlinkat(entry.linkName.c_str(), parent->get(), leaf.c_str()) != 0)
                    return std::unexpected(
                        errno == EEXIST ? refused(fmt::format("\"{}\" is already there", path))
                                        : systemError(path));
                links_.insert(path);
                linkTargets_.emplace_back(*parts, entry.linkName);
                made_.push_back(path);
                return {};
            }
            default:
                return writeFile(reader, entry, *parent, leaf, path);
        }
    }

    // Links are checked once the whole tree is known, since a link's target
    // may pass through a link that comes later in the archive.
    Result<std::vector<std::string>> finish() {
        for (const auto& [parts, target] : linkTargets_) {
            Components stack(parts.begin(), parts.end() - 1);
            size_t at = 0;
            while (at <= target.size()) {
                const size_t end = std::min(target.find('/', at), target.size());
                std::string_view part = std::string_view(target).substr(at, end - at);
                at = end + 1;
                if (part.empty() || part == ".") continue;
                if (part != "..") {
                    stack.emplace_back(part);
                    continue;
                }
                // Going up from a link would leave from where the link
                // points, not where it sits: refused like leaving the folder.
                if (stack.empty() || links_.contains(joined(stack, stack.size())))
                    return std::unexpected(refused(
                        fmt::format("the link \"{}\" leads outside", joined(parts, parts.size()))));
                stack.pop_back();
            }
        }
        return std::move(made_);
    }

private:
    static Error systemError(std::string_view path) {
        return refused(fmt::format("\"{}\": {}", path, std::strerror(errno)));
    }

    // The folder that holds the entry, its missing folders made; no step
    // follows a link.
    Result<Fd> openParent(const Components& parts, const std::string& path) {
        Fd current(::dup(root_));
        if (current.get() < 0) return std::unexpected(systemError(path));
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            if (::mkdirat(current.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST)
                return std::unexpected(systemError(path));
            Fd next(::openat(current.get(), parts[i].c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.get() < 0)
                return std::unexpected(
                    errno == ELOOP || errno == ENOTDIR
                        ? refused(fmt::format("\"{}\" passes through a link", path))
                        : systemError(path));
            current = std::move(next);
        }
        return current;
    }

    Result<void> writeFile(TarReader& reader, const TarEntry& entry, const Fd& parent,
                           const std::string& leaf, const std::string& path) {
        if (entry.size > maxBytes_ - std::min(total_, maxBytes_))
            return std::unexpected(
                refused(fmt::format("it unpacks to more than {} bytes", maxBytes_)));
        total_ += entry.size;
        const mode_t mode = (entry.mode & 0111) != 0 ? 0755 : 0644;
        Fd out(::openat(parent.get(), leaf.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (out.get() < 0)
            return std::unexpected(errno == EEXIST
                                       ? refused(fmt::format("\"{}\" is already there", path))
                                       : systemError(path));
        std::array<char, 1 << 16> buffer{};
        for (;;) {
            auto n = reader.read(buffer.data(), buffer.size());
            if (!n) return std::unexpected(n.error());
            if (*n == 0) break;
            for (size_t at = 0; at < *n;) {
                const ssize_t written = ::write(out.get(), buffer.data() + at, *n - at);
                if (written <= 0) return std::unexpected(systemError(path));
                at += static_cast<size_t>(written);
            }
        }
        if (::fchmod(out.get(), mode) != 0) return std::unexpected(systemError(path));
        made_.push_back(path);
        return {};
    }

    int root_;
    uint64_t maxBytes_;
    uint64_t total_ = 0;
    std::set<std::string> links_;
    std::vector<std::pair<Components, std::string>> linkTargets_;
    std::vector<std::string> made_;
};

Result<std::vector<std::string>> unpackInto(const std::filesystem::path& archive, int root,
                                            uint64_t maxBytes) {
    auto reader = TarReader::open(archive);
    if (!reader) return std::unexpected(reader.error());
    Unpacker unpacker(root, maxBytes);
    for (;;) {
        auto entry = reader->next();
        if (!entry) return std::unexpected(entry.error());
        if (!*entry) break;
        if (auto ok = unpacker.take(*reader, **entry); !ok) return std::unexpected(ok.error());
    }
    return unpacker.finish();
}

}  // namespace

Result<std::vector<std::string>> unpackArchive(const std::filesystem::path& archive,
                                               const std::filesystem::path& staging,
                                               uint64_t maxBytes) {
    if (::mkdir(staging.c_str(), 0755) != 0)
        return fail(fmt::format("making {}: {}", staging.string(), std::strerror(errno)));
    Fd root(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Result<std::vector<std::string>> made =
        root.get() < 0 ? fail(fmt::format("opening {}: {}", staging.string(), std::strerror(errno)))
                       : unpackInto(archive, root.get(), maxBytes);
    if (!made) {
        std::error_code ec;
        std::filesystem::remove_all(staging, ec);
    }
    return made;
}

}  // namespace tolva::app::update
