/*
 * Reads a gzip-compressed tar archive as a forward-only stream, without unpacking it to disk. open
 * sets up the file and zlib; next then moves to the following entry and returns its description,
 * or nothing at the end, and read hands out that entry's data until it returns 0. The two share
 * the counters dataLeft and paddingLeft in Stream, which is how next can skip whatever the caller
 * did not read. Extended headers are absorbed inside next and show up only as the name, link or
 * size of the entry they precede.
 */
#include "app/services/update/tar_reader.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace tolva::app::update {
namespace {

// A header fills one block, and data is padded to a whole number of blocks.
constexpr size_t kBlock = 512;
// GNU long names, long link names and pax headers are never this long in a
// real archive; a larger one is refused rather than held in memory.
constexpr uint64_t kMaxExtensionBytes = 1 << 20;

Error broken(std::string_view why) {
    return Error{fmt::format("reading the update archive: {}", why)};
}

std::string field(const char* header, size_t offset, size_t size) {
    // A field that uses its full width has no closing NUL, so the search is bounded by the width.
    const char* start = header + offset;
    return std::string(start, strnlen(start, size));
}

// An octal number, or GNU's base-256 form (high bit of the first byte set).
std::optional<uint64_t> number(const char* header, size_t offset, size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(header + offset);
    if (bytes[0] & 0x80) {
        if (bytes[0] & 0x40) return std::nullopt;  // negative
        // The low six bits of the first byte are the top of the number, and the remaining bytes
        // follow, highest first.
        uint64_t value = bytes[0] & 0x3f;
        for (size_t i = 1; i < size; ++i) {
            // A value already using its top byte would lose bits in the next shift, so it is
            // refused.
            if (value >> 56) return std::nullopt;
            value = value << 8 | bytes[i];
        }
        return value;
    }
    uint64_t value = 0;
    size_t i = 0;
    // Some writers pad on the left with spaces or NULs.
    while (i < size && (bytes[i] == ' ' || bytes[i] == 0))
        ++i;
    bool any = false;
    for (; i < size && bytes[i] >= '0' && bytes[i] <= '7'; ++i) {
        // Stops before the multiplication by 8 could overflow. For a normal field, "0000644" gives
        // 6*64 + 4*8 + 4 = 420.
        if (value >> 60) return std::nullopt;
        value = value * 8 + (bytes[i] - '0');
        any = true;
    }
    // Only padding may follow the digits; an 8 or 9, for example, makes the field unreadable.
    for (; i < size; ++i)
        if (bytes[i] != ' ' && bytes[i] != 0) return std::nullopt;
    // A field holding nothing but padding counts as 0 at the two widths used here.
    if (!any) return size == 12 || size == 8 ? std::optional<uint64_t>(0) : std::nullopt;
    return value;
}

// The checksum is the sum of the header's bytes with its own eight bytes counted as spaces. Those
// spaces alone add 256, so a blank stored checksum, read as 0, cannot match.
bool checksumMatches(const char* header) {
    auto stored = number(header, 148, 8);
    if (!stored) return false;
    uint64_t sum = 0;
    for (size_t i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum == *stored;
}

EntryType typeOf(char flag) {
    switch (flag) {
        case '0':
        // Old tar formats mark a regular file with a NUL.
        case '\0':
            return EntryType::file;
        case '5':
            return EntryType::directory;
        case '2':
            return EntryType::symlink;
        case '1':
            return EntryType::hardLink;
        case '3':
        case '4':
            return EntryType::device;
        case '6':
            return EntryType::fifo;
        default:
            return EntryType::other;
    }
}

}  // namespace

// The gzip stream of the archive file, inflated block by block.
struct TarReader::Stream {
    int fd = -1;
    z_stream z{};
    // Set once inflateInit2 has succeeded; the destructor must not end a stream that was never set
    // up.
    bool zReady = false;
    bool ended = false;  // the last gzip member has ended and no input follows
    std::array<unsigned char, 1 << 16> input{};
    // read lowers this as it hands out data; next skips what remains of both counters before
    // looking for a header.
    uint64_t dataLeft = 0;     // of the current entry
    uint64_t paddingLeft = 0;  // after it, to the next block

    ~Stream() {
        if (zReady) inflateEnd(&z);
        if (fd >= 0) ::close(fd);
    }

    // Fills `out` completely; fewer bytes means the archive was cut short.
    Result<size_t> inflateSome(char* out, size_t size) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = static_cast<uInt>(size);
        while (z.avail_out > 0 && !ended) {
            // Input left from an earlier call is used up first, since z keeps its place between
            // calls.
            if (z.avail_in == 0) {
                const ssize_t n = ::read(fd, input.data(), input.size());
                if (n < 0) return std::unexpected(broken(std::strerror(errno)));
                // The file ended inside a gzip member. The short count tells the caller, which
                // decides whether that is an error.
                if (n == 0) break;
                z.next_in = input.data();
                z.avail_in = static_cast<uInt>(n);
            }
            // Z_BUF_ERROR means no progress was possible. With the input used up the loop just
            // reads more; with input left it is treated as damage.
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                // Concatenated gzip members read as one stream, as gzip does.
                if (z.avail_in == 0) {
                    // The member may end exactly where the buffer does, so only another read shows
                    // whether more follows.
                    const ssize_t n = ::read(fd, input.data(), input.size());
                    if (n < 0) return std::unexpected(broken(std::strerror(errno)));
                    if (n == 0) {
                        ended = true;
                        break;
                    }
                    z.next_in = input.data();
                    z.avail_in = static_cast<uInt>(n);
                }
                // Keeps the input and output positions, so decoding goes on with the next member's
                // header.
                inflateReset(&z);
            } else if (status != Z_OK && status != Z_BUF_ERROR) {
                return std::unexpected(broken(z.msg != nullptr ? z.msg : "bad gzip data"));
            } else if (status == Z_BUF_ERROR && z.avail_in > 0) {
                return std::unexpected(broken("bad gzip data"));
            }
        }
        return size - z.avail_out;
    }

    // For bytes the format has promised: a short count becomes an error here.
    Result<void> exact(char* out, size_t size) {
        auto got = inflateSome(out, size);
        if (!got) return std::unexpected(got.error());
        if (*got != size) return std::unexpected(broken("the archive ends early"));
        return {};
    }

    Result<void> skip(uint64_t size) {
        // A compressed stream cannot seek, so skipped data is still inflated and then thrown away.
        // This also finds an archive cut short inside it.
        std::array<char, 8192> sink{};
        while (size > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(size, sink.size()));
            if (auto ok = exact(sink.data(), n); !ok) return ok;
            size -= n;
        }
        return {};
    }

    // Returns the data of an extended header and consumes its padding, leaving the stream at the
    // next header. The length is checked before memory is allocated for it.
    Result<std::string> extension(uint64_t size) {
        if (size > kMaxExtensionBytes)
            return std::unexpected(broken("an extended header is too long"));
        std::string data(static_cast<size_t>(size), '\0');
        if (auto ok = exact(data.data(), data.size()); !ok) return std::unexpected(ok.error());
        // A size of 700 leaves 188 bytes in its last block, so 324 are skipped; the outer
        // remainder turns a full 512 into 0 for sizes that already fit.
        if (auto ok = skip((kBlock - size % kBlock) % kBlock); !ok)
            return std::unexpected(ok.error());
        return data;
    }
};

TarReader::TarReader(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
// Defined here because deleting or moving the owned Stream needs its full definition. A moved-from
// reader must not be used, as next and read dereference the stream unchecked.
TarReader::~TarReader() = default;
TarReader::TarReader(TarReader&&) noexcept = default;
TarReader& TarReader::operator=(TarReader&&) noexcept = default;

Result<TarReader> TarReader::open(const std::filesystem::path& archive) {
    auto stream = std::make_unique<Stream>();
    stream->fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    // On this and the next failure the Stream's destructor releases whatever was already acquired.
    if (stream->fd < 0)
        return fail(fmt::format("opening {}: {}", archive.string(), std::strerror(errno)));
    // 16 + window bits: gzip only, so a plain tar is not taken by accident.
    if (inflateInit2(&stream->z, 16 + MAX_WBITS) != Z_OK) return fail("zlib is not available");
    stream->zReady = true;
    return TarReader(std::move(stream));
}

Result<std::optional<TarEntry>> TarReader::next() {
    Stream& s = *stream_;
    // Brings the stream to a block boundary where a header is due. Nothing has to be skipped on
    // the first call.
    if (auto ok = s.skip(s.dataLeft + s.paddingLeft); !ok) return std::unexpected(ok.error());
    s.dataLeft = s.paddingLeft = 0;

    // Gathered from extended headers until an ordinary one arrives. Being local, they apply to
    // that one entry and do not leak into the next call.
    std::optional<std::string> longName, longLink, paxPath, paxLink;
    std::optional<uint64_t> paxSize;
    for (;;) {
        std::array<char, kBlock> header{};
        auto got = s.inflateSome(header.data(), header.size());
        if (!got) return std::unexpected(got.error());
        // If an extended header is pending, the entry it describes is missing, so the end of input
        // falls through to the error below.
        if (*got == 0 && !longName && !longLink && !paxPath && !paxLink && !paxSize)
            return std::optional<TarEntry>{};  // no end marker, but nothing cut short
        if (*got != kBlock) return std::unexpected(broken("the archive ends early"));
        // One zero block is enough to end the archive; the usual second one is not looked for.
        if (std::all_of(header.begin(), header.end(), [](char c) { return c == 0; }))
            return std::optional<TarEntry>{};
        // Checked before other fields are used, so a damaged size is not trusted to position the
        // stream.
        if (!checksumMatches(header.data()))
            return std::unexpected(broken("a header's checksum is wrong"));
        auto size = number(header.data(), 124, 12);
        if (!size) return std::unexpected(broken("a header's size is unreadable"));
        const char flag = header[156];

        if (flag == 'L' || flag == 'K') {
            // The text normally ends with a NUL, which is cut off; without one the whole text is
            // kept.
            auto data = s.extension(*size);
            if (!data) return std::unexpected(data.error());
            (flag == 'L' ? longName : longLink) = data->substr(0, data->find('\0'));
            continue;
        }
        if (flag == 'x' || flag == 'g') {
            // The data has to be consumed for global headers as well, or the next block read would
            // not be a header.
            auto data = s.extension(*size);
            if (!data) return std::unexpected(data.error());
            if (flag == 'g') continue;  // global defaults: nothing we use
            // Records: "<length> <key>=<value>\n", the length counting the whole record.
            std::string_view rest = *data;
            while (!rest.empty()) {
                const size_t space = rest.find(' ');
                // Without this bound a long run of digits would be taken as a length.
                if (space == rest.npos || space == 0 || space > 20)
                    return std::unexpected(broken("a bad pax record"));
                uint64_t length = 0;
                for (char c : rest.substr(0, space)) {
                    if (c < '0' || c > '9') return std::unexpected(broken("a bad pax record"));
                    length = length * 10 + static_cast<uint64_t>(c - '0');
                }
                // The length must reach past the space and include the newline; this also keeps
                // the subtraction below from wrapping.
                if (length <= space + 1 || length > rest.size() || rest[length - 1] != '\n')
                    return std::unexpected(broken("a bad pax record"));
                // In "16 path=a/b.txt\n" the space is at 2, so the record is the 12 characters
                // from 3 on, without the newline.
                std::string_view record = rest.substr(space + 1, length - space - 2);
                rest.remove_prefix(length);
                // Splits at the first equals sign, so a value may contain more of them.
                const size_t equals = record.find('=');
                if (equals == record.npos) return std::unexpected(broken("a bad pax record"));
                const std::string_view key = record.substr(0, equals),
                                       value = record.substr(equals + 1);
                // A repeated key overrides the earlier one, and keys other than these three are
                // ignored.
                if (key == "path")
                    paxPath = std::string(value);
                else if (key == "linkpath")
                    paxLink = std::string(value);
                else if (key == "size") {
                    uint64_t n = 0;
                    // Nineteen digits always fit in 64 bits, so the sum below cannot overflow.
                    if (value.empty() || value.size() > 19)
                        return std::unexpected(broken("a bad pax size"));
                    for (char c : value) {
                        if (c < '0' || c > '9') return std::unexpected(broken("a bad pax size"));
                        n = n * 10 + static_cast<uint64_t>(c - '0');
                    }
                    paxSize = n;
                }
            }
            continue;
        }

        TarEntry entry;
        entry.type = typeOf(flag);
        // Refused rather than skipped. Links, devices and fifos do have a type and are returned
        // like other entries.
        if (entry.type == EntryType::other)
            return std::unexpected(broken(fmt::format("an entry of unsupported type '{}'", flag)));
        // A pax size replaces the one in the header and so also decides how much data is skipped.
        entry.size = paxSize.value_or(*size);
        // An unreadable mode becomes 0; the mask keeps the permission, set-id and sticky bits.
        entry.mode = static_cast<uint32_t>(number(header.data(), 100, 8).value_or(0) & 07777);
        const std::string magic = field(header.data(), 257, 6);
        std::string name = field(header.data(), 0, 100);
        // POSIX ustar splits long names into a prefix; GNU's "ustar  " uses
        // those bytes for other things.
        if (magic == "ustar" && std::memcmp(header.data() + 257, "ustar\0", 6) == 0) {
            // A prefix of "a/b" and a name of "c" give "a/b/c".
            std::string prefix = field(header.data(), 345, 155);
            if (!prefix.empty()) name = prefix + "/" + name;
        }
        // The pax value wins over the GNU long name, which wins over the header's own field of at
        // most 100 bytes.
        entry.name = paxPath ? *paxPath : longName ? *longName : name;
        entry.linkName = paxLink ? *paxLink : longLink ? *longLink : field(header.data(), 157, 100);
        // Sets up read and the next skip: 1000 bytes of data are followed by 24 of padding.
        s.dataLeft = entry.size;
        s.paddingLeft = (kBlock - entry.size % kBlock) % kBlock;
        return std::optional<TarEntry>(std::move(entry));
    }
}

Result<size_t> TarReader::read(char* buffer, size_t size) {
    Stream& s = *stream_;
    // Limited to the current entry, so a large buffer never runs into the padding or the next
    // header.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size, s.dataLeft));
    // Reached at the end of the data, for entries without data and for a zero-sized buffer.
    if (n == 0) return 0;
    // Fills all n bytes or fails, so a count below `size` means the entry's data is used up.
    if (auto ok = s.exact(buffer, n); !ok) return std::unexpected(ok.error());
    s.dataLeft -= n;
    return n;
}

}  // namespace tolva::app::update
