#pragma once
// Builds worksheet streams byte by byte, with the offsets of each record spelled out in the
// tests, so that the codec is checked against the layouts and not against itself.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "documents/WorksheetModel.h"

namespace quorbel::test {

using TByteList = std::vector<uint8_t>;

// One fixed-size record, zero-filled, written at explicit offsets.
class TRec {
public:
    explicit TRec(size_t size) : b(size, 0) {}
    TRec& U8(size_t at, uint8_t v) {
        b.at(at) = v;
        return *this;
    }
    TRec& I16(size_t at, int16_t v) {
        for (int i = 0; i < 2; ++i)
            b.at(at + i) = uint8_t(uint16_t(v) >> (8 * i));
        return *this;
    }
    TRec& I32(size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.at(at + i) = uint8_t(uint32_t(v) >> (8 * i));
        return *this;
    }
    TRec& I64(size_t at, int64_t v) {
        for (int i = 0; i < 8; ++i)
            b.at(at + i) = uint8_t(uint64_t(v) >> (8 * i));
        return *this;
    }
    TRec& F64(size_t at, double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        return I64(at, int64_t(u));
    }
    // A short string: length byte, then the characters.
    TRec& Str(size_t at, std::string_view s) {
        b.at(at) = uint8_t(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            b.at(at + 1 + i) = uint8_t(s[i]);
        return *this;
    }
    TRec& Raw(size_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t v : bytes)
            b.at(at++) = v;
        return *this;
    }
    TByteList b;
};

class TFile {
public:
    TFile& Tag(std::string_view name) {
        uint8_t t[8] = {};
        t[0] = uint8_t(name.size());
        std::memcpy(t + 1, name.data(), name.size());
        b.insert(b.end(), t, t + 8);
        return *this;
    }
    TFile& I32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    TFile& Bytes(const TByteList& bytes) {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TFile& Text(std::string_view s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A record whose payload length is the record's own size.
    TFile& Record(std::string_view tag, const TRec& r) {
        return Tag(tag).I32(int32_t(r.b.size())).Bytes(r.b);
    }
    TFile& Flag(std::string_view tag, uint8_t v) { return Record(tag, TRec(1).U8(0, v)); }
    TFile& Number(std::string_view tag, int32_t v) { return Record(tag, TRec(4).I32(0, v)); }
    TFile& Version(std::string_view text) { return Record("VERSION", TRec(16).Str(0, text)); }
    TByteList b;
};

inline TByteList Zlib(const TByteList& data, int level) {
    uLongf size = compressBound(uLong(data.size()));
    TByteList out(size);
    compress2(out.data(), &size, data.data(), uLong(data.size()), level);
    out.resize(size);
    return out;
}

// A cell-list entry: int32 column, int32 row, the plane-1 cell, the plane-2 cell.
inline void AddEntry(TByteList& list, int32_t col, int32_t row, std::initializer_list<uint8_t> cell,
                     std::initializer_list<uint8_t> overlay) {
    TRec e(24);
    e.I32(0, col).I32(4, row).Raw(8, cell).Raw(16, overlay);
    list.insert(list.end(), e.b.begin(), e.b.end());
}

// A box reference naming the cells of name, each with the given flags.
inline TReference Ref(std::string_view name, uint32_t flags = 0) {
    TReference r{};
    for (size_t i = 0; i < name.size() && i < r.size(); ++i) {
        r[i].Ch = uint8_t(name[i]);
        r[i].SetFlags(flags);
    }
    return r;
}

} // namespace quorbel::test
