/*
 * Records the drawing operations of a box picture as plain data and prints that list as text. Each
 * recording method fills one TDrawOp with the fields its kind uses and appends it to Ops, so the
 * order of the calls is the paint order. DumpPicture walks Ops in that same order after a header
 * line with the picture size, and prints colours as six hex digits and quoted text with its
 * non-printable bytes escaped.
 */
#include "boxes/BoxDrawing.h"

#include <cstdio>

namespace quorbel {

void TBoxPicture::Fill(const TPixelRect& r, uint32_t color) {
    TDrawOp op;
    op.Kind = TDrawKind::Fill;
    op.Rect = r;
    op.Color = color;
    Ops.push_back(std::move(op));
}

void TBoxPicture::Rectangle(const TPixelRect& r, uint32_t pen, uint32_t brush) {
    TDrawOp op;
    op.Kind = TDrawKind::Rectangle;
    op.Rect = r;
    op.Color = pen;
    op.Brush = brush;
    Ops.push_back(std::move(op));
}

void TBoxPicture::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    TDrawOp op;
    op.Kind = TDrawKind::Line;
    // A line keeps its two end points in Rect, (x1,y1) as Left,Top and (x2,y2) as Right,Bottom, so
    // here Left may exceed Right.
    op.Rect = {x1, y1, x2, y2};
    op.Color = color;
    Ops.push_back(std::move(op));
}

void TBoxPicture::Text(int32_t x, int32_t y, std::string_view text, const TObjFont& font,
                       int32_t escapement) {
    TDrawOp op;
    op.Kind = TDrawKind::Text;
    // Text has only a start point, stored as an empty rectangle at (x,y); its colour is copied
    // from the font so the painter and the dump both read Color.
    op.Rect = {x, y, x, y};
    op.Color = font.Color;
    op.Text.assign(text);
    op.Font = font;
    op.Escapement = escapement;
    Ops.push_back(std::move(op));
}

namespace {

std::string Hex6(uint32_t color) {
    char buf[16];
    // Only the low 24 bits are printed, always six digits with leading zeros; e.g. 0x01FF0000
    // prints as FF0000 and 0xFF as 0000FF.
    std::snprintf(buf, sizeof buf, "%06X", unsigned(color & 0xFFFFFF));
    return buf;
}

std::string Quoted(std::string_view text) {
    std::string s = "\"";
    for (unsigned char c : text) {
        // Control bytes and every byte from 0x7F up, Windows-1252 letters included, become \xHH,
        // so byte 0xE9 prints as \xE9.
        if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(c));
            s += buf;
        } else {
            s += char(c);
        }
    }
    return s + "\"";
}

} // namespace

std::string DumpPicture(const TBoxPicture& picture) {
    std::string out =
        "picture " + std::to_string(picture.Width) + "x" + std::to_string(picture.Height) + "\n";
    for (const TDrawOp& op : picture.Ops) {
        const TPixelRect& r = op.Rect;
        const std::string box = std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" +
                                std::to_string(r.Right) + "," + std::to_string(r.Bottom);
        switch (op.Kind) {
        case TDrawKind::Fill:
            out += "fill " + box + " " + Hex6(op.Color);
            break;
        case TDrawKind::Rectangle:
            out += "rect " + box + " pen " + Hex6(op.Color) + " brush " + Hex6(op.Brush);
            break;
        case TDrawKind::Line:
            out += "line " + box + " " + Hex6(op.Color);
            break;
        case TDrawKind::Text:
            // A text line shows only its start point, then the font name and size; bold and italic
            // are written, underline and strike-out are not, and the angle only when it is not
            // zero.
            out += "text " + std::to_string(r.Left) + "," + std::to_string(r.Top) + " " +
                   Quoted(op.Text) + " " + op.Font.Name + " " + std::to_string(op.Font.Size);
            if (op.Font.Style & FS::Bold) out += " bold";
            if (op.Font.Style & FS::Italic) out += " italic";
            out += " " + Hex6(op.Color);
            if (op.Escapement != 0) out += " angle " + std::to_string(op.Escapement);
            break;
        }
        out += "\n";
    }
    return out;
}

} // namespace quorbel
