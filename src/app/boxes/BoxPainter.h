#pragma once
// The drawing operations a box leaves (BoxDrawing.h) painted with a QPainter, and the text
// measurer that gives the box list the widths of the same fonts. Painting and measuring go
// through one font mapping, so a table's decimal points line up on the screen.

#include <QFont>
#include <QImage>
#include <QString>

#include <string_view>

#include "boxes/BoxDrawing.h"

class QPainter;
class QRect;

namespace quorbel {

// A box font as a Qt font: the size in points becomes the pixel height the 96-dpi page uses.
QFont QtFontOf(const TObjFont& font);
// Fonts of the Symbol code page ("SYMBOL", or character set 2).
bool IsSymbolFont(const TObjFont& font);
// Cell bytes of a box text in the font's code page as Unicode.
QString BoxText(std::string_view bytes, const TObjFont& font);

class TQtTextMeasure final : public ITextMeasure {
public:
    TSize TextExtent(const TObjFont& font, std::string_view text) override;
};

// Paints the picture with its top-left at the painter's origin. A transparent box leaves out
// its background colour (the colour the picture was first filled with), so the page shows
// through there. clip, when not null, lets painting skip text that lies outside it.
void PaintBoxPicture(QPainter& p, const TBoxPicture& picture, bool transparent,
                     const QRect* clip = nullptr);

// The picture as an image of its own size; "Copy Bitmap" puts this on the clipboard.
QImage RenderBoxPicture(const TBoxPicture& picture, bool transparent = false);

} // namespace quorbel
