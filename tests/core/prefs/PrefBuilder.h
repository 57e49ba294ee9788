#pragma once
// Builds settings files byte by byte, with each record's offsets spelled out here, so that the
// codec is checked against the layout and not against itself.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quorbel::test {

using TByteList = std::vector<uint8_t>;

class TPrefFile {
public:
    TPrefFile& I16(int16_t v) {
        for (int i = 0; i < 2; ++i)
            b.push_back(uint8_t(uint16_t(v) >> (8 * i)));
        return *this;
    }
    TPrefFile& I32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    TPrefFile& F64(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i)
            b.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    TPrefFile& Zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    TPrefFile& Bytes(const TByteList& bytes) {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TPrefFile& Chars(std::string_view s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }

    // Value records: int32 id, then the value at offset 4, 8 and 16.
    TPrefFile& Flag(int id, bool v) { return I32(id).I16(v ? -1 : 0).Zeros(18); }
    TPrefFile& Int(int id, int32_t v) { return I32(id).I32(v).Zeros(16); }
    TPrefFile& Pair(int id, int16_t a, int16_t c) { return I32(id).I16(a).I16(c).Zeros(16); }
    TPrefFile& Margins(int id, int32_t m0, int32_t m1, int32_t m2, int32_t m3) {
        return I32(id).I32(m0).I32(m1).I32(m2).I32(m3).Zeros(4);
    }
    TPrefFile& Real(int id, double v) { return I32(id).Zeros(4).F64(v).Zeros(8); }
    // A text record and its byte block: a zero byte, then the characters.
    TPrefFile& Text(int id, std::string_view s) {
        I32(id).I32(int32_t(s.size() + 1)).Zeros(16);
        b.push_back(0);
        return Chars(s);
    }

    TByteList b;
};

// The fixed part of a connection group: the record 41 with the block size, then the 56-byte
// block of counts and flags.
struct TConnBlock {
    int32_t Access = 0, Name = 1, Database = 1, Driver = 1, Extentions = 1, FileToken = 1,
            Options = 1, Port = 1, Server = 1;
    bool FileCheck = false, LoginCheck = false, SQLStyle = false, HideConnection = false,
         HidePassword = false;

    void WriteTo(TPrefFile& f, int32_t blockSize = 56) const {
        f.Int(41, blockSize);
        f.I32(Access).I32(Name).I32(Database).I32(Driver).I32(Extentions);
        f.I16(FileCheck ? -1 : 0).Zeros(2).I32(FileToken);
        f.I16(LoginCheck ? -1 : 0).Zeros(2).I32(Options).I32(Port).I32(Server);
        f.I16(SQLStyle ? -1 : 0).Zeros(2).I16(HideConnection ? -1 : 0);
        f.I16(HidePassword ? -1 : 0).Zeros(4);
    }
};

} // namespace quorbel::test
