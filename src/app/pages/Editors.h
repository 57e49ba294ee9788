#pragma once
// The editors of the pages beside the worksheet: TQBEditor holds what all of them share (the
// error-line mark, the text as the core reads it, compressed save and load); TEditor edits
// program pages and data sheets with the program language's colours, TPhpEditor PHP scripts.

#include <Qsci/qsciscintilla.h>

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/Errors.h"
#include "pages/ProEdit.h"

class QsciLexerHTML;

namespace quorbel {

class THighLight;

// Windows-1252 text and Qt strings; characters without a byte become "?".
std::string AnsiFromQString(const QString& s);
QString QStringFromAnsi(std::string_view s);

class TQBEditor : public QsciScintilla, public IErrorEditor, public IPageContent {
    Q_OBJECT
public:
    static constexpr int DefaultFontSize = 10;
    // Windows colour value of the error-line mark.
    static constexpr uint32_t MarkColour = 0x0000FF;

    explicit TQBEditor(QWidget* parent = nullptr);

    // Text and gutter together.
    virtual void SetFontSize(int size);
    int FontSize() const { return fontSize_; }
    // The program's panel colour; the gutter is drawn a little lighter.
    void SetPanelColour(uint32_t bgr);

    // The tab the editor lives on; error reports bring it to the front.
    void SetSheet(QWidget* sheet) { sheet_ = sheet; }
    QWidget* Sheet() const { return sheet_; }

    // Line from 1 drawn white on the mark colour until the next key press; 0 clears it.
    void MarkLine(int line) { SetErrorLine(line); }

    // The lines as text, each ended by CR LF, through zlib at the default level.
    std::string SaveCompressed() const;
    // Inflates a compressed text into the editor and resets the modified state. On failure
    // the editor keeps its text and the error is recorded.
    bool LoadCompressed(std::string_view data);
    // Files of either form; error gets the platform's message on failure.
    bool SaveCompressedFile(const QString& path, QString* error = nullptr) const;
    bool LoadCompressedFile(const QString& path, QString* error = nullptr);
    bool SavePlainFile(const QString& path, QString* error = nullptr) const;
    bool LoadPlainFile(const QString& path, QString* error = nullptr);

    // IPageContent: lines without trailing blanks, each ended by CR LF.
    std::string Text() const override;
    void SetText(std::string_view text) override;
    IErrorEditor* ErrorEditor() override { return this; }

    // IErrorEditor
    int PlaceCaret(int charPos) override;
    void SetErrorLine(int line) override;
    int ErrorLine() const override { return errorLine_; }
    bool IsActivePage() const override;
    void BringToFront() override;
    void TakeFocus() override;
    void Repaint() override;

signals:
    // A key went into the editor: the window clears its error display.
    void KeyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int MarkNumber = 1;
    static constexpr int MarkTextIndicator = 8;

    void UpdateGutter();

    QWidget* sheet_ = nullptr;
    int errorLine_ = 0;
    int fontSize_ = DefaultFontSize;
    uint32_t panelColour_ = 0xC8D0D4;
};

// Program pages and data sheets.
class TEditor : public TQBEditor {
    Q_OBJECT
public:
    explicit TEditor(QWidget* parent = nullptr);
    void SetFontSize(int size) override;
    THighLight* HighLighter() const { return highLight_; }

private:
    THighLight* highLight_;
};

// PHP script pages.
class TPhpEditor : public TQBEditor {
    Q_OBJECT
public:
    explicit TPhpEditor(QWidget* parent = nullptr);
    void SetFontSize(int size) override;

private:
    QsciLexerHTML* lexer_;
};

} // namespace quorbel
