#include "FuzzTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "calc/Errors.h"
#include "display/Radix.h"
#include "recognition/Router.h"
#include "recognition/Scanner.h"
#include "values/Large.h"
#include "values/Numbers.h"
#include "values/Simple.h"
#include "values/ValueState.h"
#include "worksheet/Clipboard.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

TFuzzResult Ok() {
    return {};
}
TFuzzResult Refused(std::string detail) {
    return {TFuzzOutcome::Error, std::move(detail)};
}
TFuzzResult Fault(std::string detail) {
    return {TFuzzOutcome::Fault, std::move(detail)};
}

std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The pending error as "<code> at <col>,<row>: <text>".
std::string PendingText() {
    const TError e = Errors().Pending();
    return std::to_string(e.Code) + " at " + std::to_string(e.Col) + "," + std::to_string(e.Row) +
           ": " + Errors().ErrorText(e.Code);
}

std::string Position(int col, int row) {
    return std::to_string(col) + "," + std::to_string(row);
}

// Whole planes are compared with memcmp first: a loop over 65536 cells costs a comparison
// callback per cell in the fuzz build, and most pages agree.
bool SamePlanes(const TXChar* cells, const TXOverlay* overlay, const TEditText& b) {
    return std::memcmp(cells, b.Cells.data(), sizeof(TXChar) * PageCells) == 0 &&
           std::memcmp(overlay, b.Overlay.data(), sizeof(TXOverlay) * PageCells) == 0;
}

// The first cell where the planes differ, or empty when they agree.
std::string FirstDifference(const TXChar* cells, const TXOverlay* overlay, const TEditText& b) {
    if (SamePlanes(cells, overlay, b)) return {};
    for (int i = 0; i < PageCells; ++i) {
        if (cells[i] == b.Cells[size_t(i)] && overlay[i] == b.Overlay[size_t(i)]) continue;
        return "cell " + Position(i / PageRows, i % PageRows);
    }
    return {};
}

std::string FirstDifference(const TEditText& a, const TEditText& b) {
    return FirstDifference(a.Cells.data(), a.Overlay.data(), b);
}

std::string ReadError(const TPageTextError& e) {
    return "page text line " + std::to_string(e.Line) + " column " + std::to_string(e.Column) +
           ": " + e.Message;
}

// The writer's promise: whatever page it is given reads back byte for byte, and the text of
// the page read back is the same text again.
TFuzzResult CheckPageRoundTrip(const TEditText& page, const TPageExtras* extras) {
    const std::string written = WritePageText(page, extras);
    TSilentFeedback feedback;
    auto again = std::make_unique<TEditText>(feedback);
    TPageExtras extrasAgain;
    TPageTextError error;
    if (!ReadPageText(written, *again, &extrasAgain, &error))
        return Fault("written page text does not read: " + ReadError(error));
    const std::string difference = FirstDifference(page, *again);
    if (!difference.empty()) return Fault("page text round trip changes " + difference);
    if (again->PageLocked != page.PageLocked) return Fault("page text round trip loses the lock");
    if (again->UsedCol != page.UsedCol || again->UsedRow != page.UsedRow)
        return Fault("page text round trip changes the extents from " +
                     Position(page.UsedCol, page.UsedRow) + " to " +
                     Position(again->UsedCol, again->UsedRow));
    if (extras != nullptr && !(extrasAgain == *extras))
        return Fault("page text round trip changes the settings or program pages");
    if (WritePageText(*again, &extrasAgain) != written)
        return Fault("page text is not written the same way twice");
    return Ok();
}

// ---------------------------------------------------------------------------------------------
// Page text

TFuzzResult PageTextOnce(std::string_view text) {
    TSilentFeedback feedback;
    auto page = std::make_unique<TEditText>(feedback);
    TPageExtras extras;
    TPageTextError error;
    if (!ReadPageText(text, *page, &extras, &error)) {
        if (error.Line < 1 || error.Column < 1 || error.Message.empty())
            return Fault("refused without a position or a message: " + ReadError(error));
        const std::vector<TXChar> noCells(PageCells);
        const std::vector<TXOverlay> noOverlay(PageCells);
        if (!SamePlanes(noCells.data(), noOverlay.data(), *page) || !extras.Settings.empty() ||
            !extras.Pages.empty())
            return Fault("refused page text half-loads: " + ReadError(error));
        return Refused(ReadError(error));
    }
    return CheckPageRoundTrip(*page, &extras);
}

// ---------------------------------------------------------------------------------------------
// Recognition

// Switch byte of the recognition input.
enum : uint8_t {
    rsColumnSpace = 0x03, // Column Space 2 + these bits
    rsLongTerm = 0x04,
    rsRawCells = 0x08, // else page text
    rsOverlay = 0x10,  // raw cells: one overlay byte follows every cell
    rsBarFlags = 0x20, // raw cells: recompute the bar flags as an edit would
    rsPlacement = 0xC0 // raw cells: top left, right edge, bottom edge, bottom right corner
};

// Flag byte of a raw cell; with rfRaw the next three bytes are all 24 flag bits as they are.
enum : uint8_t {
    rfSymbol = 0x01,
    rfBar = 0x02,
    rfSuperscript = 0x04,
    rfSubscript = 0x08,
    rfTallMiddle = 0x10,
    rfTallEnd = 0x20,
    rfEscWord = 0x40,
    rfRaw = 0x80,
};

uint32_t CellFlags(uint8_t f) {
    uint32_t flags = 0;
    if (f & rfSymbol) flags |= XF::SymbolFont;
    if (f & rfBar) flags |= XF::FractionBar;
    if (f & rfSuperscript) flags |= XF::Superscript;
    if (f & rfSubscript) flags |= XF::Subscript;
    if (f & rfTallMiddle) flags |= XF::TallMiddle;
    if (f & rfTallEnd) flags |= XF::TallEnd;
    if (f & rfEscWord) flags |= XF::EscWord | XF::EscShown;
    return flags;
}

// Overlay garbage of the kind a worksheet file may carry: root levels, areas and masks that
// need not agree with each other or with the cells.
TXOverlay CellOverlay(uint8_t o, int row) {
    TXOverlay v;
    v.CoverMask = o & 0xFE;
    v.OverlineMask = (o & 0x01) ? 0x01 : uint8_t(o & 0x0E);
    v.RootLevel = (o >> 1) & 0x07;
    v.RootTop = uint8_t(row);
    v.RootBottom = uint8_t(std::min(PageRows - 1, row + ((o >> 4) & 0x03)));
    v.RootAnchorRow = uint8_t(row);
    v.LockFlags = (o & 0x80) ? LockUnlocked : 0;
    return v;
}

struct TRawCell {
    TXChar Cell;
    uint8_t Over = 0;
};

/* raw page -> width { ch flags [flag bytes] [overlay] } ; at most 32 x 32 cells */
void BuildRawPage(TEditText& page, uint8_t switches, const uint8_t* data, size_t size) {
    if (size == 0) return;
    const int width = 1 + data[0] % 32;
    const size_t cellBytes = (switches & rsOverlay) ? 3 : 2;
    std::vector<TRawCell> cells;
    for (size_t i = 1; i + cellBytes <= size && cells.size() < size_t(width) * 32;) {
        TRawCell raw;
        raw.Cell.Ch = data[i];
        const uint8_t f = data[i + 1];
        i += 2;
        if ((f & rfRaw) && i + 3 <= size) {
            raw.Cell.SetFlags(uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 |
                              uint32_t(data[i + 2]) << 16);
            i += 3;
        } else {
            raw.Cell.SetFlags(CellFlags(f));
        }
        if ((switches & rsOverlay) && i < size) raw.Over = data[i++];
        cells.push_back(raw);
    }
    const int height = int((cells.size() + size_t(width) - 1) / size_t(width));
    const int placement = (switches & rsPlacement) >> 6;
    const int left = (placement & 1) ? PageCols - width : 0;
    const int top = (placement & 2) ? PageRows - height : 0;
    for (size_t k = 0; k < cells.size(); ++k) {
        const int col = left + int(k) % width, row = top + int(k) / width;
        page.PutCell(col, row, cells[k].Cell);
        if (cells[k].Over != 0) page.PutOverlay(col, row, CellOverlay(cells[k].Over, row));
    }
    if (switches & rsBarFlags) page.RecomputeBarFlags({0, 0, PageCols - 1, PageRows - 1});
}

// What a finished route and scan must look like.
TFuzzResult CheckRecognition(TRouter& router, TScanner& scanner, bool routed, bool scanned,
                             const char* pass) {
    const std::string where = std::string(pass) + " pass: ";
    if (scanned == ErrorPending())
        return Fault(where + (scanned ? "scan succeeds with error " + PendingText()
                                      : "recognition fails without an error"));
    if (routed) {
        DumpBlocks(router);
        DumpReadingOrder(router);
        router.ReadingOrder();
    }
    if (!scanned) return Refused(PendingText());
    if (scanner.Count() < 0 || scanner.Count() > TScanner::MaxItems)
        return Fault(where + "item count " + std::to_string(scanner.Count()));
    const TXString& items = scanner.Items();
    if (scanner.Count() > 0 && ItemCode(items[0]) != TS::Separator)
        return Fault(where + "token stream does not start with a separator");
    for (int i = 0; i < scanner.Count(); ++i) {
        if (ItemCode(items[size_t(i)]) != TS::Separator) continue;
        if (i + 1 == scanner.Count() || ItemCode(items[size_t(i + 1)]) == TS::Separator)
            return Fault(where + "empty token at item " + std::to_string(i));
    }
    DumpTokenStream(scanner, true);
    return Ok();
}

TFuzzResult RecognitionOnce(const uint8_t* data, size_t size) {
    if (size == 0) return Refused("no input");
    const uint8_t switches = data[0];
    TProgramStateScope state;
    state.State().ColumnSpace = 2 + (switches & rsColumnSpace);
    state.State().LongTerm = (switches & rsLongTerm) != 0;
    TSilentFeedback feedback;
    auto page = std::make_unique<TEditText>(feedback);
    if (switches & rsRawCells) {
        BuildRawPage(*page, switches, data + 1, size - 1);
    } else {
        TPageTextError error;
        if (!ReadPageText(AsText(data + 1, size - 1), *page, nullptr, &error))
            return Refused(ReadError(error));
    }
    TRouter router(*page);
    TScanner scanner(*page, router);
    page->Blocks = &router;

    // A calculation routes and scans the page it leaves behind once more: the scanner's own
    // marks (block starts taken, root areas laid for typed brackets) must not trip it up.
    TFuzzResult first;
    {
        TErrorsScope errors;
        const bool routed = router.RouteAll();
        const bool scanned = routed && scanner.ScanPage();
        first = CheckRecognition(router, scanner, routed, scanned, "first");
        if (first.Outcome == TFuzzOutcome::Fault) return first;
    }
    TErrorsScope errors;
    const bool routed = router.RouteAll();
    const bool scanned = routed && scanner.ScanPage();
    TFuzzResult second = CheckRecognition(router, scanner, routed, scanned, "second");
    if (second.Outcome == TFuzzOutcome::Fault) return second;
    return first;
}

// ---------------------------------------------------------------------------------------------
// Numbers

// The number readers answer false exactly when they record an error.
TFuzzResult Agrees(bool ok, const char* reader) {
    if (ok == ErrorPending())
        return Fault(std::string(reader) +
                     (ok ? " succeeds with error " + PendingText() : " fails without an error"));
    return Ok();
}

// A decimal digit string that reads must write out and read back to the same number.
TFuzzResult CheckLargeRoundTrip(const TNumber& n) {
    const int digits = std::max(DigitCount(n), 1);
    const TLargeText text = LargeToText(n, 10, digits + 4);
    LargeToReal(n);
    if (text.Exponent != "0") return Ok(); // an integer with an exponent: no digit string
    TErrorsScope errors;
    TNumber back;
    if (!back.ParseDigits(text.Digits, 10))
        return Fault("LargeToText gives \"" + text.Digits + "\", which does not read back");
    if (LargeCompare(n, back) != 0)
        return Fault("ParseDigits, LargeToText and ParseDigits again change the number to \"" +
                     text.Digits + "\"");
    return Ok();
}

TFuzzResult CheckLiteral(bool ok, const TRadixLiteral& lit, std::string_view text, size_t pos,
                         const char* reader) {
    if (TFuzzResult r = Agrees(ok, reader); r.Outcome == TFuzzOutcome::Fault) return r;
    if (lit.End < pos || lit.End > text.size())
        return Fault(std::string(reader) + " ends at " + std::to_string(lit.End) +
                     " outside the text");
    if (lit.Digits != std::to_string(lit.Value))
        return Fault(std::string(reader) + " digits \"" + lit.Digits + "\" are not its value");
    if (!ok) {
        const int col = Errors().Pending().Col;
        if (col < 0 || size_t(col) > text.size())
            return Fault(std::string(reader) + " error at " + std::to_string(col) +
                         " outside the text");
    }
    return Ok();
}

// What the radix forms write, the "$" literals read back: every form of a non-negative x
// that is not out of range must give trunc(x) again.
TFuzzResult CheckRadixForms(double x) {
    if (!(x >= 0) || x >= 1e19) return Ok();
    const int64_t whole = TruncToInt64(x);
    const struct {
        std::string Text;
        const char* Word;
        bool (*Read)(std::string_view, size_t, TRadixLiteral&);
        const char* Name;
    } forms[] = {
        {ToHex(x), "", ReadHexLiteral, "ToHex"},
        {ToBin(x), "BIN", ReadBinLiteral, "ToBin"},
        {ToOct(x), "OCT", ReadOctLiteral, "ToOct"},
    };
    for (const auto& form : forms) {
        if (form.Text.find(' ') != std::string::npos) continue; // "... out of range!"
        TErrorsScope errors;
        TRadixLiteral lit;
        const std::string literal = form.Word + form.Text;
        if (!form.Read(literal, 0, lit) || lit.End != literal.size() || lit.Value != whole)
            return Fault(std::string(form.Name) + " writes \"" + form.Text + "\" for " +
                         std::to_string(whole) + ", which reads back as " +
                         std::to_string(lit.Value));
    }
    return Ok();
}

// The plain reader and the high-precision reader must agree on a decimal text both take.
TFuzzResult CheckReadersAgree(std::string_view text, const TNumber& large) {
    long double plain = 0;
    if (!ReadRealText(text, plain) || !large.Has(nkLarge)) return Ok();
    const long double high = LargeToReal(large);
    if (!std::isfinite(plain) || !std::isfinite(high)) return Ok();
    const long double scale = std::max(fabsl(plain), fabsl(high));
    if (fabsl(plain - high) <= scale * 1e-15L) return Ok();
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.21Lg against %.21Lg", plain, high);
    return Fault("ReadRealText and ParseDigits disagree on \"" + std::string(text) +
                 "\": " + buffer);
}

/* numbers input -> radix digits start text */
TFuzzResult NumbersOnce(const uint8_t* data, size_t size) {
    if (size < 3) return Refused("no input");
    const int radix = data[0] % 40; // below 2 reads as 10, above 36 is refused
    const int largeDigits = 1 + data[1] % 64;
    const std::string_view text = AsText(data + 3, size - 3);
    const size_t start = data[2] % (text.size() + 1);
    TProgramStateScope state;
    TValueStateScope values;
    values.State().SetLargeDigits(largeDigits);

    bool anyRead = false;
    {
        TErrorsScope errors;
        TNumber n;
        const bool ok = n.ParseDigits(text, radix);
        if (TFuzzResult r = Agrees(ok, "ParseDigits"); r.Outcome == TFuzzOutcome::Fault) return r;
        DumpValue(n);
        // A "$" before the digits switches to hexadecimal; only radix 10 reaches the limbs.
        if (ok && n.Has(nkLarge)) {
            if (TFuzzResult r = CheckLargeRoundTrip(n); r.Outcome == TFuzzOutcome::Fault) return r;
            if (TFuzzResult r = CheckReadersAgree(text, n); r.Outcome == TFuzzOutcome::Fault)
                return r;
        }
        anyRead |= ok;
    }
    for (bool high : {false, true}) {
        TErrorsScope errors;
        values.State().HighPrecisionMode = high;
        TNumber n;
        const bool ok = ReadNumber(n, text);
        if (TFuzzResult r = Agrees(ok, high ? "ReadNumber (high precision)" : "ReadNumber");
            r.Outcome == TFuzzOutcome::Fault)
            return r;
        DumpValue(n);
        if (ok && n.Has(nkReal)) {
            if (TFuzzResult r = CheckRadixForms(static_cast<double>(n.AsReal()));
                r.Outcome == TFuzzOutcome::Fault)
                return r;
        }
        anyRead |= ok;
    }
    using TReader = bool (*)(std::string_view, size_t, TRadixLiteral&);
    const std::pair<TReader, const char*> readers[] = {
        {ReadRadixLiteral, "ReadRadixLiteral"},
        {ReadHexLiteral, "ReadHexLiteral"},
        {ReadBinLiteral, "ReadBinLiteral"},
        {ReadOctLiteral, "ReadOctLiteral"},
    };
    for (const auto& [read, name] : readers) {
        TErrorsScope errors;
        TRadixLiteral lit;
        const bool ok = read(text, start, lit);
        if (TFuzzResult r = CheckLiteral(ok, lit, text, start, name);
            r.Outcome == TFuzzOutcome::Fault)
            return r;
        if (ok) ToHexInteger(lit.Value);
        anyRead |= ok;
    }
    return anyRead ? Ok() : Refused("no reader takes the text");
}

// ---------------------------------------------------------------------------------------------
// Clipboard

class TFuzzClipboard final : public IClipboard {
public:
    void SetText(const std::string& bytes) override { Last = bytes; }
    std::string GetText() override { return Text; }
    std::string Text;
    std::string Last;
};

// A page with formulas of every shape at the top left, against the right edge and on the
// last rows, so that a paste anywhere meets content.
std::string ContentPageText() {
    static const char* const Block[] = {
        "  ⎛a+1⎞²  ⌠b        ⎡1 2⎤",
        "x=⎜───⎟ + ⎮ ƒ(x)dx= ⎢3 4⎥",
        "  ⎝ 2 ⎠   ⌡a        ⎣5 6⎦",
        "  √y=4  q=3.5 7",
    };
    constexpr int BlockWidth = 26, BlockRows = 4;
    std::vector<std::u32string> rows(PageRows);
    auto widen = [](std::string_view s) {
        std::u32string out;
        for (size_t i = 0; i < s.size();) {
            const uint8_t b = uint8_t(s[i]);
            const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
            char32_t u = extra == 0   ? b
                         : extra == 1 ? (b & 0x1F)
                         : extra == 2 ? (b & 0x0F)
                                      : (b & 7);
            for (int k = 1; k <= extra; ++k)
                u = u << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
            out += u;
            i += size_t(extra) + 1;
        }
        return out;
    };
    auto place = [&](int col, int row) {
        for (int k = 0; k < BlockRows; ++k) {
            std::u32string& line = rows[size_t(row + k)];
            const std::u32string text = widen(Block[k]);
            if (line.size() < size_t(col) + text.size())
                line.resize(size_t(col) + text.size(), U' ');
            std::copy(text.begin(), text.end(), line.begin() + col);
        }
    };
    place(0, 0);
    place(PageCols - BlockWidth, 120);
    place(100, PageRows - BlockRows);
    std::string out;
    for (const std::u32string& line : rows) {
        for (char32_t u : line) {
            if (u < 0x80) {
                out += char(u);
            } else if (u < 0x800) {
                out += char(0xC0 | (u >> 6));
                out += char(0x80 | (u & 0x3F));
            } else {
                out += char(0xE0 | (u >> 12));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
            }
        }
        out += '\n';
    }
    // The results and the remark: the cells behind "dx=" and the word "q=3.5".
    out += "@@ result\n\n                   #\n";
    out += "@@ remark\n\n\n\n        #####\n";
    return out;
}

// Switch byte of the clipboard input.
enum : uint8_t {
    csOwnPaste = 0x01, // copy a rectangle of the page and paste it back at the cursor
    csLocked = 0x02,   // the page lock is on
    csSymbolFont = 0x04,
    csScriptMode = 0x18, // typing mode 0-2 (3 reads as 0)
    csOwnPage = 0x20,    // the page comes from the input: page text, then 0, then the clipboard
    csCrLf = 0x40,       // the outside text has Windows line ends
};

/* clipboard input -> col row switches left top width height [page text 0] text */
TFuzzResult ClipboardOnce(const uint8_t* data, size_t size) {
    if (size < 7) return Refused("no input");
    const uint8_t switches = data[2];
    TErrorsScope errors;
    TProgramStateScope state;
    state.State().SymbolFontActive = (switches & csSymbolFont) != 0;
    TSilentFeedback feedback;
    auto page = std::make_unique<TEditText>(feedback);
    std::string_view rest = AsText(data + 7, size - 7);
    TPageTextError error;
    if (switches & csOwnPage) {
        const size_t zero = rest.find('\0');
        const std::string_view pageText = rest.substr(0, zero);
        rest = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
        if (!ReadPageText(pageText, *page, nullptr, &error)) return Refused(ReadError(error));
    } else if (!ReadPageText(ContentPageText(), *page, nullptr, &error)) {
        return Fault("the content page does not read: " + ReadError(error));
    }

    // As in the window: edits that must move a formula ask the router for its block.
    TRouter router(*page);
    page->Blocks = &router;
    TFuzzClipboard system;
    TQuorbClipBoard clipboard;
    clipboard.System = &system;
    if (switches & csOwnPaste) {
        const TRect rect{data[3], data[4], data[3] + data[5] % 40, data[4] + data[6] % 12};
        clipboard.CopyCells(*page, rect);
        system.Text = ClipboardTextToUtf8(system.Last);
    } else {
        system.Text = std::string(rest);
        if (switches & csCrLf) {
            std::string crlf;
            for (char c : system.Text) {
                if (c == '\n') crlf += '\r';
                crlf += c;
            }
            system.Text = std::move(crlf);
        }
    }
    page->CursorCol = data[0];
    page->CursorRow = data[1];
    page->ScriptMode = uint8_t(((switches & csScriptMode) >> 3) % 3);
    page->PageLocked = (switches & csLocked) != 0;

    const std::vector<TXChar> cellsBefore(page->Cells.begin(), page->Cells.end());
    const std::vector<TXOverlay> overlayBefore(page->Overlay.begin(), page->Overlay.end());
    if (!clipboard.PasteCells(*page)) {
        const std::string difference =
            FirstDifference(cellsBefore.data(), overlayBefore.data(), *page);
        if (!difference.empty()) return Fault("a refused paste changes " + difference);
        return Refused("paste refused");
    }
    if (page->PageLocked) return Fault("a paste gets past the page lock");
    if (!TEditText::InPage(page->CursorCol, page->CursorRow))
        return Fault("the paste leaves the cursor at " +
                     Position(page->CursorCol, page->CursorRow));
    return CheckPageRoundTrip(*page, nullptr);
}

} // namespace

void BuildRawPageForFuzz(TEditText& page, uint8_t switches, const uint8_t* data, size_t size) {
    BuildRawPage(page, switches, data, size);
}

TFuzzResult FuzzPageText(const uint8_t* data, size_t size) {
    TErrorsScope errors;
    TProgramStateScope state;
    return PageTextOnce(AsText(data, size));
}

TFuzzResult FuzzRecognition(const uint8_t* data, size_t size) {
    return RecognitionOnce(data, size);
}

TFuzzResult FuzzNumbers(const uint8_t* data, size_t size) {
    return NumbersOnce(data, size);
}

TFuzzResult FuzzClipboard(const uint8_t* data, size_t size) {
    return ClipboardOnce(data, size);
}

std::string DescribeFuzzResult(const TFuzzResult& result) {
    switch (result.Outcome) {
    case TFuzzOutcome::Ok:
        return "ok";
    case TFuzzOutcome::Error:
        return "error: " + result.Detail;
    case TFuzzOutcome::Fault:
        break;
    }
    return "FAULT: " + result.Detail;
}

TFuzzTarget FuzzTargetByName(const std::string& name) {
    if (name == "worksheet_file") return FuzzWorksheetFile;
    if (name == "page_text") return FuzzPageText;
    if (name == "recognition") return FuzzRecognition;
    if (name == "numbers") return FuzzNumbers;
    if (name == "clipboard") return FuzzClipboard;
    if (name == "calculation") return FuzzCalculation;
    if (name == "program") return FuzzProgram;
    if (name == "php_answer") return FuzzPhpAnswer;
    if (name == "data_sheet") return FuzzDataSheet;
    if (name == "rtf") return FuzzRtf;
    return nullptr;
}

} // namespace quorbel
