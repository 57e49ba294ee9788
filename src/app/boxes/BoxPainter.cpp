/*
 * Turns box fonts and cell bytes into Qt fonts and strings, measures texts for the box list, and
 * replays a TBoxPicture's draw operations (fills, outlined rectangles, lines and texts) onto a
 * QPainter or a new image. In transparent painting, every fill and rectangle brush in the colour
 * of the picture's first fill is left out, when that fill starts at the top-left corner.
 */
#include "app/boxes/BoxPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>

#include "app/PageDraw.h"
#include "app/dialogs/FrameDialog.h"
#include "worksheet/CharMap.h"

namespace quorbel {

bool IsSymbolFont(const TObjFont& font) {
    // Symbol is recognised by charset or by name, in any letter case.
    return font.Charset == SymbolCharset || QString::fromStdString(font.Name).toUpper() == "SYMBOL";
}

QFont QtFontOf(const TObjFont& font) {
    // The Symbol code page is drawn as Unicode look-alikes, the way the page draws its
    // Symbol-font cells.
    QFont f(IsSymbolFont(font)
                ? QStringLiteral("DejaVu Sans")
                : QString::fromLatin1(font.Name.data(), qsizetype(font.Name.size())));
    // A size of 0 or less is taken as 10, and the pixel height is at least 1.
    f.setPixelSize(std::max(1, FontPixelHeight(font.Size > 0 ? font.Size : 10)));
    f.setBold(font.Style & FS::Bold);
    f.setItalic(font.Style & FS::Italic);
    f.setUnderline(font.Style & FS::Underline);
    f.setStrikeOut(font.Style & FS::StrikeOut);
    return f;
}

QString BoxText(std::string_view bytes, const TObjFont& font) {
    const bool symbol = IsSymbolFont(font);
    QString s;
    s.reserve(qsizetype(bytes.size()));
    for (char c : bytes) {
        // Each byte maps through the cell character map, with the Symbol table when the font is
        // Symbol; bytes mapping to 0 are dropped.
        const char32_t u = CellToUnicode(uint8_t(c), symbol);
        if (u == 0) continue;
        s += QString::fromUcs4(&u, 1);
    }
    return s;
}

TSize TQtTextMeasure::TextExtent(const TObjFont& font, std::string_view text) {
    const QFontMetrics fm(QtFontOf(font));
    return {fm.horizontalAdvance(BoxText(text, font)), fm.height()};
}

namespace {

QRect ToQRect(const TPixelRect& r) {
    // Right and Bottom are exclusive, so Left 10 and Right 30 give width 20.
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// The colour a transparent picture leaves out: what it was filled with first.
bool BackgroundKey(const TBoxPicture& picture, uint32_t& key) {
    for (const TDrawOp& op : picture.Ops) {
        if (op.Kind != TDrawKind::Fill) continue;
        // Only the first fill counts: if it does not start at the top-left corner, there is no
        // key.
        if (op.Rect.Left > 0 || op.Rect.Top > 0) return false;
        key = op.Color;
        return true;
    }
    return false;
}

void PaintText(QPainter& p, const TDrawOp& op, const QRect* clip) {
    const QFont font = QtFontOf(op.Font);
    const QFontMetrics fm(font);
    const int x = op.Rect.Left, y = op.Rect.Top;
    // Long tables are thousands of texts: those far outside the repaint are skipped.
    if (clip != nullptr && op.Escapement == 0 &&
        (y > clip->bottom() + 1 || y + fm.height() < clip->top() || x > clip->right() + 1))
        return;
    p.setFont(font);
    p.setPen(ColorFromBgr(op.Color));
    if (op.Escapement == 0) {
        p.drawText(QPoint(x, y + fm.ascent()), BoxText(op.Text, op.Font));
        return;
    }
    // Turned text turns about its top-left corner, counter-clockwise for a positive angle.
    p.save();
    p.translate(x, y);
    // Escapement is in tenths of a degree: 900 turns the text 90 degrees counter-clockwise, so
    // Qt's clockwise rotate gets -90.
    p.rotate(-op.Escapement / 10.0);
    p.drawText(QPoint(0, fm.ascent()), BoxText(op.Text, op.Font));
    p.restore();
}

} // namespace

void PaintBoxPicture(QPainter& p, const TBoxPicture& picture, bool transparent, const QRect* clip) {
    uint32_t key = 0;
    const bool leaveOut = transparent && BackgroundKey(picture, key);
    p.save();
    // Nothing draws outside the picture's own size.
    p.setClipRect(QRect(0, 0, picture.Width, picture.Height), Qt::IntersectClip);
    for (const TDrawOp& op : picture.Ops) {
        switch (op.Kind) {
        case TDrawKind::Fill:
            // Every fill in the key colour is left out, not only the first.
            if (leaveOut && op.Color == key) break;
            p.fillRect(ToQRect(op.Rect), ColorFromBgr(op.Color));
            break;
        case TDrawKind::Rectangle: {
            // The outline runs along the inside of the rectangle, as the drawing API draws it.
            const QRect r(op.Rect.Left, op.Rect.Top, op.Rect.Right - op.Rect.Left - 1,
                          op.Rect.Bottom - op.Rect.Top - 1);
            p.setPen(QPen(ColorFromBgr(op.Color), 1));
            if (leaveOut && op.Brush == key)
                p.setBrush(Qt::NoBrush);
            else
                p.setBrush(ColorFromBgr(op.Brush));
            p.drawRect(r);
            break;
        }
        case TDrawKind::Line:
            p.setPen(QPen(ColorFromBgr(op.Color), 1));
            p.drawLine(op.Rect.Left, op.Rect.Top, op.Rect.Right, op.Rect.Bottom);
            break;
        case TDrawKind::Text:
            PaintText(p, op, clip);
            break;
        }
    }
    p.restore();
}

QImage RenderBoxPicture(const TBoxPicture& picture, bool transparent) {
    QImage image(std::max(1, picture.Width), std::max(1, picture.Height),
                 QImage::Format_ARGB32_Premultiplied);
    // A transparent image starts fully transparent, any other starts white.
    image.fill(transparent ? Qt::transparent : Qt::white);
    QPainter p(&image);
    // No clip is passed, so every text is drawn.
    PaintBoxPicture(p, picture, transparent);
    return image;
}

} // namespace quorbel
