#pragma once
// Rich text as a worksheet file keeps a text box: a small reader and writer of Rich Text
// Format and the model between them. The model is what a text box editor shows: paragraphs of
// runs, each run with its font, size, bold, italic, underline and colour. The reader takes
// font and colour tables, \'hh and \uN escapes, paragraphs and their alignment; everything
// else (style sheets, pictures, document information, "\*" destinations) is skipped. It bounds
// what outside bytes may ask for: group nesting, table sizes, numbers and font sizes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

struct TRichFormat {
    std::string Font = "Arial";
    int32_t HalfPoints = 20; // the size in half points, 2..3276
    bool Bold = false, Italic = false, Underline = false;
    uint32_t Color = 0; // 0x00BBGGRR
    friend bool operator==(const TRichFormat&, const TRichFormat&) = default;
};

struct TRichRun {
    std::string Text; // UTF-8; a tab is "\t"
    TRichFormat Format;
    friend bool operator==(const TRichRun&, const TRichRun&) = default;
};

enum : uint8_t { raLeft = 0, raCenter = 1, raRight = 2, raJustify = 3 };

struct TRichParagraph {
    std::vector<TRichRun> Runs; // none for an empty paragraph
    uint8_t Align = raLeft;
    friend bool operator==(const TRichParagraph&, const TRichParagraph&) = default;
};

struct TRichText {
    std::vector<TRichParagraph> Paragraphs; // at least one once read
    friend bool operator==(const TRichText&, const TRichText&) = default;
};

// Limits the reader holds outside bytes to.
constexpr int RtfMaxDepth = 64;
constexpr int RtfMaxTableEntries = 1024;
constexpr size_t RtfMaxBytes = 16u << 20;

// Reads Rich Text; false with the reason in problem when the bytes are no Rich Text or break
// a limit. Runs of one format are merged; a paragraph's text follows the last "\par" too.
bool ReadRtf(std::string_view bytes, TRichText& text, std::string* problem = nullptr);
// The text as Rich Text, in Windows-1252 with \'hh for the upper half and \uN for the rest.
// ReadRtf gives the same model back.
std::string WriteRtf(const TRichText& text);
// Plain UTF-8 text (lines ended by LF or CR LF) in one format.
TRichText PlainRichText(std::string_view utf8, const TRichFormat& format);
// The text without its formats, paragraphs ended by LF.
std::string RichPlainText(const TRichText& text);
// One line per paragraph and run: alignment, format and quoted text.
std::string DumpRichText(const TRichText& text);

} // namespace quorbel
