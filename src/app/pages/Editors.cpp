/*
 * Provides the source editors on QScintilla. TQBEditor holds what both kinds share. It converts
 * between the editor's Unicode text and the program's one-byte font encoding, and reads and writes
 * plain or compressed files. It places the caret from a 1-based character position. It keeps an
 * error-line mark that the next key press removes. TEditor adds the program's own highlighting
 * lexer and TPhpEditor adds the HTML lexer with PHP colours; each one keeps its lexer's font in
 * step with the editor's size.
 */
#include "app/pages/Editors.h"

#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QSaveFile>
#include <QTabWidget>
#include <Qsci/qscilexerhtml.h>

#include <algorithm>

#include "app/pages/HighLightLexer.h"
#include "pages/ModuleText.h"
#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

long Sci(const QsciScintilla* ed, unsigned msg, unsigned long w = 0, long l = 0) {
    return ed->SendScintilla(msg, w, l);
}

// The tab widget a page's sheet sits in, if any.
QTabWidget* OwningTabs(QWidget* sheet) {
    // Walks up from the sheet's parent and returns the nearest QTabWidget ancestor. This finds the
    // tab widget even though it keeps its pages inside its own stacked widget.
    for (QWidget* w = sheet ? sheet->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs;
    return nullptr;
}

bool WriteFile(const QString& path, const std::string& bytes, QString* error) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit replaces the target only when everything
    // was written. The chain stops at the first failure, so a short write never reaches commit and
    // the old file stays.
    bool ok = file.open(QIODevice::WriteOnly) &&
              file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) &&
              file.commit();
    if (!ok && error) *error = file.errorString();
    return ok;
}

bool ReadFile(const QString& path, QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    return true;
}

} // namespace

std::string AnsiFromQString(const QString& s) {
    std::string out;
    out.reserve(size_t(s.size()));
    for (char32_t u : s.toUcs4()) {
        uint8_t ch = '?';
        // ASCII passes through unchanged. Other code points go through UnicodeToFontCell and
        // become '?' when it has no cell for them. toUcs4 keeps a surrogate pair as one code
        // point, so the pair yields a single byte.
        if (u < 0x80)
            ch = uint8_t(u);
        else if (!UnicodeToFontCell(u, false, ch))
            ch = '?';
        out += char(ch);
    }
    return out;
}

QString QStringFromAnsi(std::string_view s) {
    QString out;
    out.reserve(qsizetype(s.size()));
    for (char c : s) {
        auto b = uint8_t(c);
        // Bytes below 0x80 are ASCII. A higher byte with no mapping (CellToUnicode returns 0)
        // becomes '?', while a real NUL byte stays 0.
        char32_t u = b < 0x80 ? b : CellToUnicode(b, false);
        if (u == 0 && b != 0) u = U'?';
        out += QString::fromUcs4(&u, 1);
    }
    return out;
}

TQBEditor::TQBEditor(QWidget* parent) : QsciScintilla(parent) {
    setUtf8(true);
    setEolMode(EolUnix);
    setWrapMode(WrapNone);
    setTabWidth(2);
    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setFocusPolicy(Qt::StrongFocus);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    // Only margin 0, the line numbers, is kept; every other margin gets width zero.
    for (int margin = 1; margin < margins(); ++margin)
        setMarginWidth(margin, 0);
    markerDefine(Background, MarkNumber);
    setMarkerBackgroundColor(ColourFromBgr(MarkColour), MarkNumber);
    indicatorDefine(TextColorIndicator, MarkTextIndicator);
    setIndicatorForegroundColor(Qt::white, MarkTextIndicator);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFont(EditorFont(fontSize_));
    UpdateGutter();
}

void TQBEditor::SetFontSize(int size) {
    fontSize_ = std::max(size, 1);
    setFont(EditorFont(fontSize_));
    UpdateGutter();
}

void TQBEditor::SetPanelColour(uint32_t bgr) {
    panelColour_ = bgr;
    UpdateGutter();
}

void TQBEditor::UpdateGutter() {
    QFont font = EditorFont(fontSize_);
    setMarginsFont(font);
    // The gutter runs from the panel colour + 0x101820 to + 0x101010; one colour has to do.
    setMarginsBackgroundColor(ColourFromBgr((panelColour_ + 0x101820) & 0xFFFFFF));
    setMarginsForegroundColor(Qt::black);
    // Wide enough for four digits plus 12 pixels of padding.
    setMarginWidth(0, QFontMetrics(font).horizontalAdvance(QStringLiteral("0000")) + 12);
}

std::string TQBEditor::SaveCompressed() const {
    return CompressPageText(Text());
}

bool TQBEditor::LoadCompressed(std::string_view data) {
    std::string text;
    if (!InflatePageText(data, text)) return false;
    SetText(text);
    // Freshly loaded text counts as unmodified.
    setModified(false);
    return true;
}

bool TQBEditor::SaveCompressedFile(const QString& path, QString* error) const {
    return WriteFile(path, SaveCompressed(), error);
}

bool TQBEditor::LoadCompressedFile(const QString& path, QString* error) {
    QByteArray bytes;
    if (!ReadFile(path, bytes, error)) return false;
    if (LoadCompressed(std::string_view(bytes.constData(), size_t(bytes.size())))) return true;
    // A read failure reports the file's own error, while data that cannot be inflated reports the
    // ErrFreeText error text instead.
    if (error) *error = Errors().ErrorText(ErrFreeText).c_str();
    return false;
}

bool TQBEditor::SavePlainFile(const QString& path, QString* error) const {
    return WriteFile(path, Text(), error);
}

bool TQBEditor::LoadPlainFile(const QString& path, QString* error) {
    QByteArray bytes;
    if (!ReadFile(path, bytes, error)) return false;
    SetText(std::string_view(bytes.constData(), size_t(bytes.size())));
    setModified(false);
    return true;
}

std::string TQBEditor::Text() const {
    QString all = text();
    // Line ends are unified before splitting, so CRLF, CR and LF each end a line exactly once.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = all.split(QLatin1Char('\n'));
    // Scintilla always has a line after the last line end; it holds nothing.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    std::string out;
    for (QString& line : lines) {
        // Trailing spaces are stripped, and every line, the last one included, ends in CRLF. For
        // example, "ab  \ncd" becomes "ab\r\ncd\r\n", and an empty editor gives an empty string.
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == QLatin1Char(' '))
            --end;
        line.truncate(end);
        out += AnsiFromQString(line);
        out += "\r\n";
    }
    return out;
}

void TQBEditor::SetText(std::string_view text) {
    QString s = QStringFromAnsi(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The error mark is cleared along with the text change, so a mark never outlives the text it
    // was set for.
    SetErrorLine(0);
    setText(s);
}

int TQBEditor::PlaceCaret(int charPos) {
    std::string t = Text();
    // Positions count from 1, as the compiler reports them.
    size_t target = size_t(std::clamp(charPos - 1, 0, int(t.size())));
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < target; ++i) {
        if (t[i] != '\n') continue;
        ++line;
        lineStart = i + 1;
    }
    // Clamped to the editor's line count, and never below 1.
    line = std::min(line, std::max(lines(), 1));
    auto sciLine = (unsigned long)(line - 1);
    long from = Sci(this, SCI_POSITIONFROMLINE, sciLine);
    long lineEnd = Sci(this, SCI_GETLINEENDPOSITION, sciLine);
    // SCI_POSITIONRELATIVE counts characters rather than bytes, so each multi-byte UTF-8 character
    // moves the caret by one. A result that falls outside the line is moved to the line's end.
    long pos = Sci(this, SCI_POSITIONRELATIVE, (unsigned long)from, long(target - lineStart));
    if (pos < from || pos > lineEnd) pos = lineEnd;
    Sci(this, SCI_GOTOPOS, (unsigned long)pos);
    return line;
}

void TQBEditor::SetErrorLine(int line) {
    // The marker and the text indicator are both cleared over the whole document first, so a line
    // of 0 or past the last line just removes the mark.
    markerDeleteAll(MarkNumber);
    Sci(this, SCI_SETINDICATORCURRENT, MarkTextIndicator);
    Sci(this, SCI_INDICATORCLEARRANGE, 0, Sci(this, SCI_GETLENGTH));
    errorLine_ = std::max(line, 0);
    if (errorLine_ == 0 || errorLine_ > lines()) return;
    auto sciLine = (unsigned long)(errorLine_ - 1);
    markerAdd(int(sciLine), MarkNumber);
    long from = Sci(this, SCI_POSITIONFROMLINE, sciLine);
    long to = Sci(this, SCI_GETLINEENDPOSITION, sciLine);
    // The indicator covers the line's text without its line end.
    Sci(this, SCI_INDICATORFILLRANGE, (unsigned long)from, to - from);
}

bool TQBEditor::IsActivePage() const {
    QTabWidget* tabs = OwningTabs(sheet_);
    // A sheet that is not inside any tab widget counts as active.
    return !tabs || tabs->currentWidget() == sheet_;
}

void TQBEditor::BringToFront() {
    if (QTabWidget* tabs = OwningTabs(sheet_)) tabs->setCurrentWidget(sheet_);
}

void TQBEditor::TakeFocus() {
    // Focus is requested only when the editor can actually take it.
    if (isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
}

void TQBEditor::Repaint() {
    viewport()->update();
}

void TQBEditor::keyPressEvent(QKeyEvent* event) {
    // Any key clears the error mark before the key is handled, and KeyPressed is emitted before
    // Scintilla changes the text.
    if (errorLine_ != 0) SetErrorLine(0);
    emit KeyPressed();
    QsciScintilla::keyPressEvent(event);
}

TEditor::TEditor(QWidget* parent) : TQBEditor(parent), highLight_(new THighLight(this)) {
    setLexer(highLight_);
    SetFontSize(DefaultFontSize);
}

void TEditor::SetFontSize(int size) {
    TQBEditor::SetFontSize(size);
    // The highlighter gets the clamped size from FontSize() rather than the raw argument, so a
    // size of 0 reaches it as 1.
    highLight_->SetFontSize(FontSize());
}

TPhpEditor::TPhpEditor(QWidget* parent) : TQBEditor(parent), lexer_(new QsciLexerHTML(this)) {
    struct Colour {
        int Style;
        uint32_t Bgr;
    } colours[] = {
        {QsciLexerHTML::PHPKeyword, 0x800000},
        {QsciLexerHTML::PHPComment, 0x008000},
        {QsciLexerHTML::PHPCommentLine, 0x008000},
        {QsciLexerHTML::PHPDefault, 0x808080},
        {QsciLexerHTML::PHPDoubleQuotedString, 0xFF0000},
        {QsciLexerHTML::PHPSingleQuotedString, 0xFF0000},
        {QsciLexerHTML::PHPNumber, 0xFF0000},
        {QsciLexerHTML::PHPOperator, 0x000000},
    };
    // The table gives colours as 0x00BBGGRR values, which ColourFromBgr converts one style at a
    // time.
    for (const Colour& c : colours)
        lexer_->setColor(ColourFromBgr(c.Bgr), c.Style);
    setLexer(lexer_);
    SetFontSize(DefaultFontSize);
}

void TPhpEditor::SetFontSize(int size) {
    TQBEditor::SetFontSize(size);
    // The lexer font is set as well, because once a lexer is attached QScintilla draws text in the
    // lexer's style fonts rather than the widget's font.
    lexer_->setFont(EditorFont(FontSize()));
}

} // namespace quorbel
