#pragma once
// The pieces a worksheet file is built of: tags, little-endian numbers, short strings, the
// fixed-size records with their offsets, and the zlib streams. The reader and the writer both
// go through these, so a layout is written down once.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/WorksheetModel.h"

namespace quorbel {

using TBytes = std::vector<uint8_t>;
using TByteView = std::span<const uint8_t>;

// ---- tags -------------------------------------------------------------------------------

constexpr size_t TagSize = 8;

// A tag is its length byte and up to 7 characters, zero-padded to 8 bytes.
struct TTag {
    uint8_t Bytes[TagSize] = {};
    // Only the length byte and the characters count; pad bytes may hold anything.
    bool Is(std::string_view name) const;
    // The characters, with anything unprintable as \xNN, for dumps.
    std::string Printable() const;
};

void PutTag(TBytes& out, std::string_view name);

// ---- numbers and strings ------------------------------------------------------------------

int16_t GetI16(const uint8_t* p);
// Inline, as GetCell and GetOverlay: the reader calls them for every cell of a page.
inline int32_t GetI32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}
int64_t GetI64(const uint8_t* p);
double GetF64(const uint8_t* p);
void SetI16(uint8_t* p, int16_t v);
inline void SetI32(uint8_t* p, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}
void SetI64(uint8_t* p, int64_t v);
void SetF64(uint8_t* p, double v);
void PutI32(TBytes& out, int32_t v);

// A short string of capacity cap occupies cap + 1 bytes. A length byte above the capacity
// reads as the full capacity.
std::string GetShortString(const uint8_t* p, size_t cap);
// Writes at most cap characters and leaves the rest of the field zero.
void SetShortString(uint8_t* p, size_t cap, std::string_view s);

// Byte and 16-bit flags: written 0 / all ones, any non-zero value reads as true.
inline bool GetFlag8(const uint8_t* p) {
    return p[0] != 0;
}
inline bool GetFlag16(const uint8_t* p) {
    return p[0] != 0 || p[1] != 0;
}
inline void SetFlag8(uint8_t* p, bool v) {
    p[0] = v ? 0xFF : 0;
}
inline void SetFlag16(uint8_t* p, bool v) {
    p[0] = p[1] = v ? 0xFF : 0;
}

inline TXChar GetCell(const uint8_t* p) {
    TXChar c;
    std::memcpy(&c, p, sizeof c);
    return c;
}
inline TXOverlay GetOverlay(const uint8_t* p) {
    TXOverlay o;
    std::memcpy(&o, p, sizeof o);
    return o;
}
inline void SetCell(uint8_t* p, const TXChar& c) {
    std::memcpy(p, &c, sizeof c);
}
inline void SetOverlay(uint8_t* p, const TXOverlay& o) {
    std::memcpy(p, &o, sizeof o);
}
TReference GetReference(const uint8_t* p);
void SetReference(uint8_t* p, const TReference& r);

// ---- fixed records ------------------------------------------------------------------------

constexpr size_t VersionSize = 16;
constexpr size_t OldGridSize = 32;
constexpr size_t CellEntrySize = 24; // int32 column, int32 row, plane-1 cell, plane-2 cell
constexpr size_t OldCellSize = 16;   // plane-1 cell, plane-2 cell
constexpr size_t PageHeaderSize = 128;
constexpr size_t BoxHeaderSize = 48;
constexpr size_t SliderRecordSize = 304;
constexpr size_t ResultExtSize = 472;
constexpr size_t OldResultExtSize = 400;
constexpr size_t ObjExtdSize = 32;
constexpr size_t TextOptionsSize = 24;
constexpr size_t LegendCtrlSize = 60;
constexpr size_t LegendEntrySize = 32;
constexpr size_t AxisBlockSize = 912;

// Content kinds of the box header.
namespace BoxContent {
constexpr uint8_t Jpeg = 8;
constexpr uint8_t ZlibBitmap = 16;
constexpr uint8_t RichText = 4;
constexpr uint8_t ResultExt = 32;
} // namespace BoxContent

namespace PageHeaderAt {
constexpr size_t Name = 0, TextSize = 36;
}

namespace BoxHeaderAt {
constexpr size_t AnchorCol = 0, AnchorRow = 4, AnchorDX = 8, AnchorDY = 12, Left = 16, Top = 20,
                 DragX = 24, DragY = 28, Width = 32, Height = 36, ContentKind = 40,
                 ContentSize = 44;
}

namespace SliderAt {
constexpr size_t Name = 0, Reference = 40, SentToBack = 296, BroughtToFront = 298, Position = 300;
}

namespace ResultAt {
constexpr size_t Id = 0, ParentId = 8, Reference = 16, Format = 272, SyncMode = 305,
                 BackColor = 308, Transparent = 312, Angle = 316, FontName = 320, FontCharset = 364,
                 FontSize = 368, FontStyle = 372, FontColor = 376, ParentDX = 380, ParentDY = 384,
                 SentToBack = 388, BroughtToFront = 389, Text = 390, Options = 460;
}

namespace ObjExtdAt {
constexpr size_t Id = 0, SentToBack = 8, BroughtToFront = 10;
}

namespace TextOptionsAt {
constexpr size_t WordWrap = 0, ReadOnly = 1, ScrollBars = 2;
}

namespace LegendCtrlAt {
constexpr size_t LastIndex = 0, Align = 4, FontName = 5, FontCharset = 46, FontSize = 48,
                 FontStyle = 52, FontColor = 56;
}

namespace LegendEntryAt {
constexpr size_t Text = 0, Color = 28;
}

namespace AxisAt {
constexpr size_t Flags = 0, Reserved4 = 4, XPercent = 8, YPercent = 16, Reserved24 = 24,
                 XReference = 104, Reserved360 = 360;
}

// Encoders fill a zeroed buffer of the record's size; decoders read one of at least that size.
void EncodePageHeader(uint8_t* p, const TProgramPage& page);
// Returns T, the number of text bytes that follow the header.
int32_t DecodePageHeader(const uint8_t* p, TProgramPage& page);
void EncodeBoxHeader(uint8_t* p, const TBoxRecord& box, uint8_t contentKind, int32_t contentSize);
void DecodeBoxHeader(const uint8_t* p, TBoxRecord& box);
void EncodeSlider(uint8_t* p, const TBoxRecord& box);
void DecodeSlider(const uint8_t* p, TBoxRecord& box);
void EncodeResultExt(uint8_t* p, const TBoxRecord& box);
void DecodeResultExt(const uint8_t* p, TBoxRecord& box);
void EncodeObjExtd(uint8_t* p, const TBoxRecord& box);
void DecodeObjExtd(const uint8_t* p, TBoxRecord& box);
void EncodeTextOptions(uint8_t* p, const TTextBoxOptions& o);
TTextBoxOptions DecodeTextOptions(const uint8_t* p);
void EncodeLegendCtrl(uint8_t* p, const TLegend& legend);
// Returns the announced number of entries (SeriesLastIndex + 1, 0 when negative).
int64_t DecodeLegendCtrl(const uint8_t* p, TLegend& legend);
void EncodeLegendEntry(uint8_t* p, const TLegendEntry& e);
TLegendEntry DecodeLegendEntry(const uint8_t* p);
void EncodeAxisBlock(uint8_t* p, const TAxisBlock& a);
TAxisBlock DecodeAxisBlock(const uint8_t* p);

// ---- zlib ---------------------------------------------------------------------------------

// The Adler-32 checksum of data (RFC 1950) continued from adler, as zlib's adler32 gives it.
uint32_t Adler32(TByteView data, uint32_t adler = 1);

// Appends a complete zlib stream (header and Adler-32 trailer) of data at the given level.
bool Deflate(TByteView data, int level, TBytes& out);

enum class TInflateResult : uint8_t { Ok, BadStream, WrongSize, Truncated };

// Inflates the zlib stream at the start of in, which must end after exactly size bytes of
// output. Output is allocated as it arrives, so a stream that claims much and delivers
// little costs little, and one that delivers more than size is stopped at size + 1 bytes.
// consumed is the length of the stream in in.
TInflateResult Inflate(TByteView in, size_t size, TBytes& out, size_t& consumed);
// The same into memory of exactly the promised size.
TInflateResult InflateInto(TByteView in, std::span<uint8_t> out, size_t& consumed);

} // namespace quorbel
