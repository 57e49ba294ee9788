#include "documents/FileRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorbel {

// ---- tags -------------------------------------------------------------------------------

bool TTag::Is(std::string_view name) const {
    if (Bytes[0] != name.size()) return false;
    return std::memcmp(Bytes + 1, name.data(), name.size()) == 0;
}

std::string TTag::Printable() const {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    size_t n = std::min<size_t>(Bytes[0], TagSize - 1);
    if (n == 0) return "\\x00";
    for (size_t i = 1; i <= n; ++i) {
        uint8_t c = Bytes[i];
        if (c > 32 && c < 127 && c != '\\') {
            s += char(c);
            continue;
        }
        s += "\\x";
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s;
}

void PutTag(TBytes& out, std::string_view name) {
    uint8_t tag[TagSize] = {};
    tag[0] = uint8_t(name.size());
    std::memcpy(tag + 1, name.data(), std::min(name.size(), TagSize - 1));
    out.insert(out.end(), tag, tag + TagSize);
}

// ---- numbers and strings ------------------------------------------------------------------

int16_t GetI16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

int64_t GetI64(const uint8_t* p) {
    return int64_t(uint64_t(uint32_t(GetI32(p))) | uint64_t(uint32_t(GetI32(p + 4))) << 32);
}

double GetF64(const uint8_t* p) {
    return std::bit_cast<double>(uint64_t(GetI64(p)));
}

void SetI16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(uint16_t(v) >> 8);
}

void SetI64(uint8_t* p, int64_t v) {
    uint64_t u = uint64_t(v);
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

void SetF64(uint8_t* p, double v) {
    SetI64(p, int64_t(std::bit_cast<uint64_t>(v)));
}

void PutI32(TBytes& out, int32_t v) {
    uint8_t b[4];
    SetI32(b, v);
    out.insert(out.end(), b, b + 4);
}

std::string GetShortString(const uint8_t* p, size_t cap) {
    size_t n = std::min<size_t>(p[0], cap);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void SetShortString(uint8_t* p, size_t cap, std::string_view s) {
    size_t n = std::min(s.size(), cap);
    p[0] = uint8_t(n);
    std::memcpy(p + 1, s.data(), n);
    std::memset(p + 1 + n, 0, cap - n);
}

TReference GetReference(const uint8_t* p) {
    TReference r;
    for (int i = 0; i < ReferenceCells; ++i)
        r[i] = GetCell(p + 8 * i);
    return r;
}

void SetReference(uint8_t* p, const TReference& r) {
    for (int i = 0; i < ReferenceCells; ++i)
        SetCell(p + 8 * i, r[i]);
}

// ---- fixed records ------------------------------------------------------------------------

void EncodePageHeader(uint8_t* p, const TProgramPage& page) {
    SetShortString(p + PageHeaderAt::Name, 32, page.Name);
    SetI32(p + PageHeaderAt::TextSize, int32_t(page.Text.size()));
}

int32_t DecodePageHeader(const uint8_t* p, TProgramPage& page) {
    page.Name = GetShortString(p + PageHeaderAt::Name, 32);
    return GetI32(p + PageHeaderAt::TextSize);
}

void EncodeBoxHeader(uint8_t* p, const TBoxRecord& box, uint8_t contentKind, int32_t contentSize) {
    using namespace BoxHeaderAt;
    SetI32(p + AnchorCol, box.AnchorCol);
    SetI32(p + AnchorRow, box.AnchorRow);
    SetI32(p + AnchorDX, box.AnchorDX);
    SetI32(p + AnchorDY, box.AnchorDY);
    SetI32(p + Left, box.Left);
    SetI32(p + Top, box.Top);
    SetI32(p + DragX, box.DragX);
    SetI32(p + DragY, box.DragY);
    SetI32(p + Width, box.Width);
    SetI32(p + Height, box.Height);
    p[ContentKind] = contentKind;
    SetI32(p + ContentSize, contentSize);
}

void DecodeBoxHeader(const uint8_t* p, TBoxRecord& box) {
    using namespace BoxHeaderAt;
    box.AnchorCol = GetI32(p + AnchorCol);
    box.AnchorRow = GetI32(p + AnchorRow);
    box.AnchorDX = GetI32(p + AnchorDX);
    box.AnchorDY = GetI32(p + AnchorDY);
    box.Left = GetI32(p + Left);
    box.Top = GetI32(p + Top);
    box.DragX = GetI32(p + DragX);
    box.DragY = GetI32(p + DragY);
    box.Width = GetI32(p + Width);
    box.Height = GetI32(p + Height);
}

void EncodeSlider(uint8_t* p, const TBoxRecord& box) {
    SetShortString(p + SliderAt::Name, 32, box.SliderName);
    SetReference(p + SliderAt::Reference, box.Reference);
    SetFlag16(p + SliderAt::SentToBack, box.SentToBack);
    SetFlag16(p + SliderAt::BroughtToFront, box.BroughtToFront);
    SetI16(p + SliderAt::Position, box.TrackPosition);
}

void DecodeSlider(const uint8_t* p, TBoxRecord& box) {
    box.SliderName = GetShortString(p + SliderAt::Name, 32);
    box.Reference = GetReference(p + SliderAt::Reference);
    box.SentToBack = GetFlag16(p + SliderAt::SentToBack);
    box.BroughtToFront = GetFlag16(p + SliderAt::BroughtToFront);
    box.TrackPosition = GetI16(p + SliderAt::Position);
}

void EncodeResultExt(uint8_t* p, const TBoxRecord& box) {
    using namespace ResultAt;
    SetI64(p + Id, box.Id);
    SetI64(p + ParentId, box.ParentId);
    SetReference(p + Reference, box.Reference);
    SetShortString(p + Format, 32, box.Format);
    p[SyncMode] = box.SyncMode;
    SetI32(p + BackColor, box.BackColor);
    SetFlag8(p + Transparent, box.Transparent);
    SetI32(p + Angle, box.Angle);
    SetShortString(p + FontName, 40, box.BoxFont.Name);
    SetI32(p + FontCharset, box.BoxFont.Charset);
    SetI32(p + FontSize, box.BoxFont.Size);
    p[FontStyle] = box.BoxFont.Style;
    SetI32(p + FontColor, box.BoxFont.Color);
    SetI32(p + ParentDX, box.ParentDX);
    SetI32(p + ParentDY, box.ParentDY);
    SetFlag8(p + SentToBack, box.SentToBack);
    // A box that was never stacked comes back in front of the page, as a new one would be.
    SetFlag8(p + BroughtToFront, box.BroughtToFront || !box.SentToBack);
    SetShortString(p + Text, 64, box.Text);
    SetI32(p + Options, int32_t(box.Options));
}

void DecodeResultExt(const uint8_t* p, TBoxRecord& box) {
    using namespace ResultAt;
    box.Id = GetI64(p + Id);
    box.ParentId = GetI64(p + ParentId);
    box.Reference = GetReference(p + Reference);
    box.Format = GetShortString(p + Format, 32);
    box.SyncMode = p[SyncMode];
    box.BackColor = GetI32(p + BackColor);
    box.Transparent = GetFlag8(p + Transparent);
    box.Angle = GetI32(p + Angle);
    box.BoxFont.Name = GetShortString(p + FontName, 40);
    box.BoxFont.Charset = GetI32(p + FontCharset);
    box.BoxFont.Size = GetI32(p + FontSize);
    box.BoxFont.Style = p[FontStyle];
    box.BoxFont.Color = GetI32(p + FontColor);
    box.ParentDX = GetI32(p + ParentDX);
    box.ParentDY = GetI32(p + ParentDY);
    box.SentToBack = GetFlag8(p + SentToBack);
    box.BroughtToFront = GetFlag8(p + BroughtToFront);
    box.Text = GetShortString(p + Text, 64);
    box.Options = uint32_t(GetI32(p + Options));
}

void EncodeObjExtd(uint8_t* p, const TBoxRecord& box) {
    SetI32(p + ObjExtdAt::Id, int32_t(uint32_t(uint64_t(box.Id))));
    SetFlag16(p + ObjExtdAt::SentToBack, box.SentToBack);
    SetFlag16(p + ObjExtdAt::BroughtToFront, box.BroughtToFront);
}

void DecodeObjExtd(const uint8_t* p, TBoxRecord& box) {
    box.Id = int64_t(uint32_t(GetI32(p + ObjExtdAt::Id)));
    box.SentToBack = GetFlag16(p + ObjExtdAt::SentToBack);
    box.BroughtToFront = GetFlag16(p + ObjExtdAt::BroughtToFront);
}

void EncodeTextOptions(uint8_t* p, const TTextBoxOptions& o) {
    SetFlag8(p + TextOptionsAt::WordWrap, o.WordWrap);
    SetFlag8(p + TextOptionsAt::ReadOnly, o.ReadOnly);
    p[TextOptionsAt::ScrollBars] = o.ScrollBars;
}

TTextBoxOptions DecodeTextOptions(const uint8_t* p) {
    TTextBoxOptions o;
    o.WordWrap = GetFlag8(p + TextOptionsAt::WordWrap);
    o.ReadOnly = GetFlag8(p + TextOptionsAt::ReadOnly);
    o.ScrollBars = p[TextOptionsAt::ScrollBars];
    return o;
}

void EncodeLegendCtrl(uint8_t* p, const TLegend& legend) {
    using namespace LegendCtrlAt;
    SetI32(p + LastIndex, int32_t(legend.Entries.size()) - 1);
    p[Align] = legend.Align;
    SetShortString(p + FontName, 40, legend.Font.Name);
    p[FontCharset] = uint8_t(legend.Font.Charset);
    SetI32(p + FontSize, legend.Font.Size);
    p[FontStyle] = legend.Font.Style;
    SetI32(p + FontColor, legend.Font.Color);
}

int64_t DecodeLegendCtrl(const uint8_t* p, TLegend& legend) {
    using namespace LegendCtrlAt;
    legend.Align = p[Align];
    legend.Font.Name = GetShortString(p + FontName, 40);
    legend.Font.Charset = p[FontCharset];
    legend.Font.Size = GetI32(p + FontSize);
    legend.Font.Style = p[FontStyle];
    legend.Font.Color = GetI32(p + FontColor);
    legend.Entries.clear();
    return std::max<int64_t>(int64_t(GetI32(p + LastIndex)) + 1, 0);
}

void EncodeLegendEntry(uint8_t* p, const TLegendEntry& e) {
    SetShortString(p + LegendEntryAt::Text, 24, e.Text);
    SetI32(p + LegendEntryAt::Color, e.Color);
}

TLegendEntry DecodeLegendEntry(const uint8_t* p) {
    return {GetShortString(p + LegendEntryAt::Text, 24), GetI32(p + LegendEntryAt::Color)};
}

void EncodeAxisBlock(uint8_t* p, const TAxisBlock& a) {
    using namespace AxisAt;
    SetI32(p + Flags, a.AxisFlags);
    std::memcpy(p + Reserved4, a.Reserved4.data(), a.Reserved4.size());
    SetF64(p + XPercent, a.XAxisPercent);
    SetF64(p + YPercent, a.YAxisPercent);
    std::memcpy(p + Reserved24, a.Reserved24.data(), a.Reserved24.size());
    SetReference(p + XReference, a.XAxisReference);
    std::memcpy(p + Reserved360, a.Reserved360.data(), a.Reserved360.size());
}

TAxisBlock DecodeAxisBlock(const uint8_t* p) {
    using namespace AxisAt;
    TAxisBlock a;
    a.AxisFlags = GetI32(p + Flags);
    std::memcpy(a.Reserved4.data(), p + Reserved4, a.Reserved4.size());
    a.XAxisPercent = GetF64(p + XPercent);
    a.YAxisPercent = GetF64(p + YPercent);
    std::memcpy(a.Reserved24.data(), p + Reserved24, a.Reserved24.size());
    a.XAxisReference = GetReference(p + XReference);
    std::memcpy(a.Reserved360.data(), p + Reserved360, a.Reserved360.size());
    return a;
}

// ---- zlib ---------------------------------------------------------------------------------

bool Deflate(TByteView data, int level, TBytes& out) {
    uLongf bound = compressBound(uLong(data.size()));
    size_t start = out.size();
    out.resize(start + bound);
    int rc = compress2(out.data() + start, &bound, data.data(), uLong(data.size()), level);
    if (rc != Z_OK) {
        out.resize(start);
        return false;
    }
    out.resize(start + bound);
    return true;
}

uint32_t Adler32(TByteView data, uint32_t adler) {
    constexpr uint32_t Base = 65521;
    // 32 bytes a step; a block is as many steps as the sums take before they must be reduced
    // (5552 bytes from sums below Base keep the second sum within 32 bits).
    constexpr size_t Step = 32;
    constexpr size_t Block = 5552 / Step * Step;
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    const uint8_t* p = data.data();
    size_t n = data.size();
    while (n > 0) {
        size_t len = std::min(n, Block);
        n -= len;
#if defined(__SSE2__)
        // Over a step, a grows by the sum of its bytes and b by 32 times a as it was before the
        // step plus each byte weighted by 32 down to 1. The byte sums come from psadbw, the
        // weighted ones from pmaddwd; the sums of a before each step are kept apart and
        // multiplied by 32 at the end of the block.
        if (const size_t steps = len / Step) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i w0 = _mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25);
            const __m128i w1 = _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17);
            const __m128i w2 = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i w3 = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sum = zero, before = zero, weighted = zero;
            for (size_t k = 0; k < steps; ++k, p += Step) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
                before = _mm_add_epi32(before, sum);
                sum =
                    _mm_add_epi32(sum, _mm_add_epi32(_mm_sad_epu8(x, zero), _mm_sad_epu8(y, zero)));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), w0));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), w1));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(y, zero), w2));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(y, zero), w3));
            }
            const auto lanes = [](__m128i v) {
                alignas(16) uint32_t l[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(l), v);
                return l[0] + l[1] + l[2] + l[3];
            };
            b += uint32_t(steps * Step) * a + uint32_t(Step) * lanes(before) + lanes(weighted);
            a += lanes(sum);
            len -= steps * Step;
        }
#endif
        for (; len > 0; --len) {
            a += *p++;
            b += a;
        }
        a %= Base;
        b %= Base;
    }
    return b << 16 | a;
}

namespace {

// Inflates the zlib stream at the start of in. room(produced) gives where the next output
// goes; an empty span stops the run. The stream must end after exactly size bytes, and room
// offers one byte more than that, so that a stream that fills it is known to be too long.
template <class TRoom>
TInflateResult RunInflate(TByteView in, size_t size, size_t& consumed, size_t& produced,
                          TRoom room) {
    consumed = 0;
    produced = 0;
    // The zlib wrapper (RFC 1950) is read here and the data inflated raw, so that the Adler-32
    // of the output is computed by Adler32, which is several times faster than zlib's own.
    // Its checks are zlib's, in zlib's order, with zlib's outcome.
    constexpr size_t HeaderSize = 2, DictionarySize = 4, TrailerSize = 4;
    if (in.size() < HeaderSize) return TInflateResult::Truncated;
    const unsigned cmf = in[0], flg = in[1];
    if ((cmf * 256 + flg) % 31 != 0 || (cmf & 0x0F) != Z_DEFLATED || (cmf >> 4) + 8 > MAX_WBITS)
        return TInflateResult::BadStream;
    // A preset dictionary, which this format never uses.
    if (flg & 0x20)
        return in.size() < HeaderSize + DictionarySize ? TInflateResult::Truncated
                                                       : TInflateResult::BadStream;
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return TInflateResult::BadStream;
    zs.next_in = const_cast<Bytef*>(in.data() + HeaderSize);
    size_t inLeft = in.size() - HeaderSize;
    uint32_t check = 1;
    int rc = Z_OK;
    for (;;) {
        const std::span<uint8_t> to = room(produced);
        if (to.empty()) break;
        // The input may be larger than a uInt can say; feed it in slices.
        if (zs.avail_in == 0 && inLeft > 0) {
            zs.avail_in = uInt(std::min<size_t>(inLeft, 1u << 30));
            inLeft -= zs.avail_in;
        }
        const size_t slice = std::min<size_t>(to.size(), 1u << 30);
        zs.next_out = to.data();
        zs.avail_out = uInt(slice);
        const uLong before = zs.total_in;
        // Z_FINISH: when the stream ends within this call, inflate writes straight into the
        // output and keeps no window (no 32 KB allocated and copied); when it does not, inflate
        // goes on from where it stopped, as with Z_NO_FLUSH.
        rc = inflate(&zs, Z_FINISH);
        check = Adler32(to.first(slice - zs.avail_out), check);
        produced += slice - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        // Neither input taken nor output made: the stream cannot go on.
        if (zs.total_in == before && zs.avail_out == slice) break;
    }
    consumed = HeaderSize + size_t(zs.total_in);
    inflateEnd(&zs);
    if (rc == Z_STREAM_END) {
        // The Adler-32 of the output, most significant byte first.
        if (in.size() - consumed < TrailerSize) {
            rc = Z_BUF_ERROR;
        } else {
            const uint8_t* t = in.data() + consumed;
            const uint32_t stored =
                uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | uint32_t(t[3]);
            if (stored != check) rc = Z_DATA_ERROR;
            consumed += TrailerSize;
        }
    }

    if (produced > size) return TInflateResult::WrongSize;
    if (rc == Z_STREAM_END)
        return produced == size ? TInflateResult::Ok : TInflateResult::WrongSize;
    if (rc == Z_OK || rc == Z_BUF_ERROR) return TInflateResult::Truncated;
    return TInflateResult::BadStream;
}

} // namespace

TInflateResult Inflate(TByteView in, size_t size, TBytes& out, size_t& consumed) {
    // A claim up to a whole page's cell list gets its room at once (growing it would copy the
    // page twice); a larger claim grows as the data comes, so a false one spends little memory.
    const size_t limit = size + 1;
    out.clear();
    out.resize(std::min<size_t>(limit, size_t(PageCells) * CellEntrySize + 1));
    size_t produced = 0;
    const TInflateResult result =
        RunInflate(in, size, consumed, produced, [&](size_t done) -> std::span<uint8_t> {
            if (done == out.size()) {
                if (out.size() == limit) return {};
                out.resize(std::min(limit, out.size() * 2));
            }
            return std::span<uint8_t>(out).subspan(done);
        });
    out.resize(produced);
    return result;
}

TInflateResult InflateInto(TByteView in, std::span<uint8_t> out, size_t& consumed) {
    uint8_t beyond = 0;
    size_t produced = 0;
    return RunInflate(in, out.size(), consumed, produced, [&](size_t done) -> std::span<uint8_t> {
        if (done < out.size()) return out.subspan(done);
        if (done == out.size()) return {&beyond, 1};
        return {};
    });
}

} // namespace quorbel
