#pragma once
// The program language's colours in the editor: a custom lexer driven by the core scanner
// line by line, the open comment of each line kept in Scintilla's line state.

#include <QColor>
#include <QFont>
#include <Qsci/qscilexercustom.h>

#include "pages/HighLight.h"

namespace quorbel {

// Windows colour value 0x00BBGGRR as a Qt colour.
QColor ColourFromBgr(uint32_t bgr);

// "Courier New" at size, or the system's fixed font where it is not installed: the editor
// hands Scintilla a family name only, so a substitute must be named outright.
QFont EditorFont(int size);

class THighLight : public QsciLexerCustom {
    Q_OBJECT
public:
    // Style 0 is text not yet scanned; the attribute classes follow from 1.
    static constexpr int StyleOf(THlAttr attr) { return int(attr) + 1; }

    explicit THighLight(QObject* parent = nullptr);

    const char* language() const override { return "Quorbel"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    QColor defaultPaper(int style) const override;
    void styleText(int start, int end) override;

    // Text font size of every style.
    void SetFontSize(int size);
    int FontSize() const { return fontSize_; }

private:
    QFont FontFor(int style, int size) const;

    int fontSize_ = 10;
};

} // namespace quorbel
