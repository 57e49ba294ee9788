/*
 * Colours the editor's text in the program language by running the core scanner over each line and
 * turning its spans into Scintilla styles. It also gives each style its default colour, paper and
 * font. Style 0 is unscanned text, and styles 1 to HlAttrCount map to attribute classes one below
 * them. styleText carries the scanner's state across lines by storing the state after each line in
 * Scintilla's line state, so a restyle that begins further down picks up from the line above.
 * SetFontSize rebuilds every style's font from EditorFont plus the attribute's bold and italic
 * flags.
 */
#include "app/pages/HighLightLexer.h"

#include <QFontDatabase>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <vector>

namespace quorbel {

namespace {

// Shorthand for SendScintilla; returns Scintilla's raw result.
long Sci(QsciScintilla* ed, unsigned msg, unsigned long w = 0, long l = 0) {
    return ed->SendScintilla(msg, w, l);
}

// Only styles 1 to HlAttrCount inclusive map to an attribute; style 0 and anything higher take the
// plain defaults.
bool IsAttrStyle(int style) {
    return style >= 1 && style <= HlAttrCount;
}

// Inverse of StyleOf: style 3 gives attribute index 2.
THlAttr AttrOf(int style) {
    return THlAttr(style - 1);
}

} // namespace

// The low byte is red: 0x0000FF gives red 255, green 0, blue 0.
QColor ColourFromBgr(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QFont EditorFont(int size) {
    const QString Family = QStringLiteral("Courier New");
    QFont font = QFontDatabase::hasFamily(Family)
                     ? QFont(Family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A size of zero or below still gives a valid point size of 1.
    font.setPointSize(std::max(size, 1));
    font.setBold(false);
    font.setItalic(false);
    return font;
}

THighLight::THighLight(QObject* parent) : QsciLexerCustom(parent) {
    // Pushes a font to every style at once, not only the stored size.
    SetFontSize(10);
}

QString THighLight::description(int style) const {
    if (style == 0) return QStringLiteral("Default");
    if (!IsAttrStyle(style)) return {};
    std::string_view name = HlAttribute(AttrOf(style)).Name;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QColor THighLight::defaultColor(int style) const {
    if (!IsAttrStyle(style)) return Qt::black;
    // HlDefaultColour marks an attribute with no colour of its own; such text is drawn black.
    int32_t colour = HlAttribute(AttrOf(style)).Colour;
    return colour == HlDefaultColour ? QColor(Qt::black) : ColourFromBgr(uint32_t(colour));
}

QColor THighLight::defaultPaper(int) const {
    return Qt::white;
}

QFont THighLight::defaultFont(int style) const {
    return FontFor(style, fontSize_);
}

QFont THighLight::FontFor(int style, int size) const {
    QFont font = EditorFont(size);
    // Style 0 and out-of-range styles keep the plain EditorFont.
    if (IsAttrStyle(style)) {
        font.setBold(HlAttribute(AttrOf(style)).Bold);
        font.setItalic(HlAttribute(AttrOf(style)).Italic);
    }
    return font;
}

void THighLight::SetFontSize(int size) {
    fontSize_ = size;
    // Runs from 0 through HlAttrCount inclusive, so style 0 gets a font as well.
    for (int style = 0; style <= HlAttrCount; ++style)
        setFont(FontFor(style, size), style);
    setDefaultFont(FontFor(0, size));
}

void THighLight::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (!ed || end <= start) return;
    // Scintilla asks from where styling stopped, which is always a line start; the state at
    // that start is what the line before left behind.
    long first = Sci(ed, QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)start);
    long last = Sci(ed, QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)end);
    THlState state =
        first > 0
            ? THlState(Sci(ed, QsciScintillaBase::SCI_GETLINESTATE, (unsigned long)(first - 1)))
            : THlState::Neutral;
    long length = Sci(ed, QsciScintillaBase::SCI_GETLENGTH);
    std::vector<THlSpan> spans;
    // Styling begins at the first line's start, and each setStyling call below advances from there
    // in order, so the spans must cover every byte up to the next line.
    startStyling(int(Sci(ed, QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)first)));
    for (long line = first; line <= last; ++line) {
        long from = Sci(ed, QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)line);
        long to = Sci(ed, QsciScintillaBase::SCI_GETLINEENDPOSITION, (unsigned long)line);
        // Start of the following line, or the document length on the last line; the bytes between
        // to and next are the line ending.
        long next = line + 1 < ed->lines() ? Sci(ed, QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                 (unsigned long)(line + 1))
                                           : length;
        QByteArray bytes = ed->bytes(int(from), int(to));
        // The array may carry a terminating zero beyond the range.
        std::string_view text(bytes.constData(),
                              size_t(std::min<qsizetype>(bytes.size(), to - from)));
        // Fills spans for this line's text and returns the state left at its end, for example
        // inside an open comment.
        state = HighlightLine(text, state, spans);
        for (const THlSpan& span : spans)
            setStyling(span.Length, StyleOf(span.Attr));
        // The line ending gets the Space style so the next line's spans begin at its own start:
        // with CR LF, next is to + 2 and two bytes are styled.
        if (next > to) setStyling(int(next - to), StyleOf(THlAttr::Space));
        // Read back as the starting state when a later call begins at the line below.
        Sci(ed, QsciScintillaBase::SCI_SETLINESTATE, (unsigned long)line, long(state));
    }
}

} // namespace quorbel
