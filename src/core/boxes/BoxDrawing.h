#pragma once
// What a box shows, as plain data: fonts, a text measurer the window supplies, and the list of
// drawing operations a box leaves for its control to paint. Colours are 0x00BBGGRR; text is
// Windows-1252 (or the Symbol font's code page when the font is "SYMBOL").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

constexpr uint32_t ColorBlack = 0x000000;
constexpr uint32_t ColorWhite = 0xFFFFFF;
constexpr uint32_t ColorBlue = 0xFF0000;
constexpr uint32_t ColorLightYellow = 0xCFFFFF; // stripes of long tables
constexpr uint32_t ColorLightGrey = 0xE0E0E0;
constexpr uint32_t ColorHeader = 0xECDBCF; // header panels of the table window

// Font style bits, as the worksheet file stores them.
namespace FS {
constexpr uint8_t Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8;
}

constexpr int32_t SymbolCharset = 2;
constexpr uint8_t InfinityChar = 0xA5; // in the Symbol font

struct TObjFont {
    std::string Name;
    int32_t Charset = 0;
    int32_t Size = 0; // points
    uint8_t Style = 0;
    uint32_t Color = ColorBlack;
    friend bool operator==(const TObjFont&, const TObjFont&) = default;
};

struct TPoint {
    int32_t X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int32_t Width = 0, Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A pixel rectangle; Right and Bottom are one past the last pixel, as the drawing API has it.
struct TPixelRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TPixelRect&, const TPixelRect&) = default;
};

// Text extents come from the real fonts of the window; tests use a fixed pitch.
class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    virtual TSize TextExtent(const TObjFont& font, std::string_view text) = 0;
};

enum class TDrawKind : uint8_t {
    Fill,      // Rect filled with Color
    Rectangle, // Rect outlined with Color (the pen) and filled with Brush
    Line,      // From Rect.Left,Top to Rect.Right,Bottom in Color
    Text,      // Text at Rect.Left,Top in Font, turned by Escapement tenths of a degree
};

struct TDrawOp {
    TDrawKind Kind = TDrawKind::Fill;
    TPixelRect Rect;
    uint32_t Color = ColorBlack;
    uint32_t Brush = ColorWhite;
    std::string Text;
    TObjFont Font;
    int32_t Escapement = 0;
    friend bool operator==(const TDrawOp&, const TDrawOp&) = default;
};

// The picture of a box: its size and the operations that paint it, in order.
struct TBoxPicture {
    int32_t Width = 0, Height = 0;
    std::vector<TDrawOp> Ops;

    void Reset(int32_t width, int32_t height) {
        Width = width;
        Height = height;
        Ops.clear();
    }
    void Fill(const TPixelRect& r, uint32_t color);
    void Rectangle(const TPixelRect& r, uint32_t pen, uint32_t brush);
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
    void Text(int32_t x, int32_t y, std::string_view text, const TObjFont& font,
              int32_t escapement = 0);
};

// One line per operation, for golden tests and bug reports.
std::string DumpPicture(const TBoxPicture& picture);

} // namespace quorbel
