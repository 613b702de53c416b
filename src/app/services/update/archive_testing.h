/*
 * Turns a list of member descriptions into tar bytes and then into a gzip stream, wholly in
 * memory. Each member becomes a 512-byte header and its data padded to whole blocks, and a name in
 * GNU or pax form travels ahead in a member of its own. Names, types, links and stated sizes are
 * written unchecked, so a header can disagree with the data behind it.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Builds gzip-compressed tar archives in tests, well-formed or hostile.
namespace tolva::app::update::testing {

enum class NameForm { header, gnuLongName, pax };

struct TarMember {
    std::string name;
    char type = '0';
    std::string data = {};
    std::string link = {};
    uint32_t mode = 0644;
    NameForm form = NameForm::header;
    // The size the header states; the data's size when negative.
    long long statedSize = -1;
};

namespace detail {

// Fills digits from the right over zeros: 0644 in width 8 becomes "0000644", and the block's own
// zero byte ends the field. Digits beyond width - 1 are dropped from the top.
inline void putOctal(std::string& block, size_t offset, size_t width, uint64_t value) {
    std::string digits(width - 1, '0');
    for (size_t i = width - 1; i-- > 0 && value > 0; value /= 8)
        digits[i] = static_cast<char>('0' + value % 8);
    std::memcpy(block.data() + offset, digits.data(), digits.size());
}

inline std::string header(std::string_view name, char type, uint64_t size, std::string_view link,
                          uint32_t mode) {
    std::string block(512, '\0');
    std::memcpy(block.data(), name.data(), std::min<size_t>(name.size(), 100));
    putOctal(block, 100, 8, mode);
    putOctal(block, 108, 8, 0);
    putOctal(block, 116, 8, 0);
    putOctal(block, 124, 12, size);
    putOctal(block, 136, 12, 0);
    block[156] = type;
    std::memcpy(block.data() + 157, link.data(), std::min<size_t>(link.size(), 100));
    std::memcpy(block.data() + 257,
                "ustar\0"
                "00",
                8);
    // The checksum counts its own field as eight spaces, so the field is blanked first, and all
    // other fields must be set by now.
    std::memset(block.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : block)
        sum += c;
    std::string check(6, '0');
    for (size_t i = 6; i-- > 0; sum /= 8)
        check[i] = static_cast<char>('0' + sum % 8);
    std::memcpy(block.data() + 148, check.data(), 6);
    block[154] = '\0';
    return block;
}

inline void appendData(std::string& out, std::string_view data) {
    out += data;
    // 10 bytes of data get 502 zeros; the outer modulo gives none to empty data or an exact
    // multiple of 512.
    out.append((512 - data.size() % 512) % 512, '\0');
}

}  // namespace detail

// The members as an uncompressed tar stream with its two-block end.
inline std::string tarBytes(const std::vector<TarMember>& members) {
    std::string out;
    for (const auto& m : members) {
        if (m.form == NameForm::gnuLongName) {
            out += detail::header("././@LongLink", 'L', m.name.size() + 1, "", 0644);
            detail::appendData(out, m.name + '\0');
        } else if (m.form == NameForm::pax) {
            std::string record = " path=" + m.name + "\n";
            // The length counts itself.
            size_t length = record.size() + 1;
            // For the name "abc" the record is 10 bytes: 11 fails because 2 + 10 is 12, and 12
            // fits, giving "12 path=abc".
            while (std::to_string(length).size() + record.size() != length)
                ++length;
            record = std::to_string(length) + record;
            out += detail::header("PaxHeader", 'x', record.size(), "", 0644);
            detail::appendData(out, record);
        }
        const uint64_t size =
            m.statedSize >= 0 ? static_cast<uint64_t>(m.statedSize) : m.data.size();
        out += detail::header(m.form == NameForm::header ? m.name : "placeholder", m.type, size,
                              m.link, m.mode);
        detail::appendData(out, m.data);
    }
    out.append(1024, '\0');
    return out;
}

inline std::string gzipBytes(std::string_view data) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case up front lets a single Z_FINISH call complete the stream.
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

inline std::string tarGz(const std::vector<TarMember>& members) {
    return gzipBytes(tarBytes(members));
}

}  // namespace tolva::app::update::testing
