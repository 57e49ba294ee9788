/*
 * Reads and writes rich text in RTF form. ReadRtf runs a TRtfReader over the bytes to fill a
 * TRichText of paragraphs and formatted runs, and WriteRtf builds RTF from such a value. The
 * reader walks the input one character at a time, saving a TGroupState on each '{' and restoring
 * it on '}'. It routes bytes by the group's destination into the font table, the color table, the
 * text, or nowhere. Font and color numbers are resolved in Emit as each character is appended, so
 * runs carry font names and colors, not numbers. The writer collects the distinct fonts and
 * colors, writes both tables, then writes each run with only the formatting words that changed.
 */
#include "boxes/Rtf.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

// Font sizes in half points that \fs is clamped to, both on reading and on writing.
constexpr int32_t MinHalfPoints = 2;
constexpr int32_t MaxHalfPoints = 3276;
constexpr int32_t DefaultHalfPoints = 24; // a reader's size before any \fs
// Control fails on a word of more than 32 letters or on a parameter of more than 10 digits; 10
// digits still fit in int64 before the clamp to int32.
constexpr int MaxWordLetters = 32;
constexpr int MaxParamDigits = 10;
// Byte stops adding to a font name once its UTF-8 text reaches this many bytes; a multi-byte
// character may push it a little past.
constexpr int MaxFontNameBytes = 256;

// Where a group's bytes and control words go: the box text, the font table, the color table, or
// nowhere (Skip, set by \* or a SkippedDestination word).
enum class TDest : uint8_t { Text, FontTable, ColorTable, Skip };

// The open group's formatting; Read pushes a copy on '{' and restores it on '}', so a \b inside a
// group ends with the group.
struct TGroupState {
    TDest Dest = TDest::Text;
    int32_t Font = -1;
    int32_t HalfPoints = DefaultHalfPoints;
    bool Bold = false, Italic = false, Underline = false;
    int32_t Color = 0;
    uint8_t Align = raLeft;
    int32_t UnicodeSkip = 1; // \ucN: characters that stand in for each \uN
};

// Destinations whose contents are not text of the box.
bool SkippedDestination(std::string_view w) {
    // A group opened by one of these words is dropped up to its closing brace, nested groups
    // included, because they inherit Dest.
    static constexpr std::array<std::string_view, 28> words = {"stylesheet", "info",
                                                               "pict",       "object",
                                                               "header",     "headerl",
                                                               "headerr",    "headerf",
                                                               "footer",     "footerl",
                                                               "footerr",    "footerf",
                                                               "listtable",  "listoverridetable",
                                                               "rsidtbl",    "generator",
                                                               "themedata",  "colorschememapping",
                                                               "datastore",  "latentstyles",
                                                               "xmlnstbl",   "mmathPr",
                                                               "fldinst",    "footnote",
                                                               "annotation", "bkmkstart",
                                                               "bkmkend",    "filetbl"};
    return std::find(words.begin(), words.end(), w) != words.end();
}

// Single-pass reader: pos_ indexes in_, state_ is the open group's formatting and stack_ holds the
// enclosing groups' states; fonts_ and colors_ collect the tables that Emit consults.
class TRtfReader {
public:
    TRtfReader(std::string_view in, TRichText& out) : in_(in), out_(out) {}

    /* document -> "{" "\rtf" N { group | control | text } "}" */
    bool Read(std::string& problem) {
        // RtfMaxBytes and RtfMaxDepth bound the work on large or deeply nested input; only
        // whitespace may come before '{\rtf'.
        if (in_.size() > RtfMaxBytes) return Fail(problem, "rich text too large");
        size_t start = 0;
        while (start < in_.size() && IsSpace(in_[start]))
            ++start;
        if (in_.substr(start, 5) != "{\\rtf") return Fail(problem, "no rich text");
        // Starting at the '{' pushes the document's own group first, so a stack_ size of 1 marks
        // its contents.
        pos_ = start;
        out_.Paragraphs.assign(1, TRichParagraph{});
        stack_.clear();
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                if (int(stack_.size()) >= RtfMaxDepth)
                    return Fail(problem, "groups nested too deep");
                stack_.push_back(state_);
                skipping_ = 0;
                continue;
            }
            if (c == '}') {
                // A font entry closed by '}' without a ';' still gets its name stored.
                if (state_.Dest == TDest::FontTable) EndFontName();
                // Anything after the document's closing brace is ignored.
                if (stack_.size() <= 1) break; // the document's own group closed
                state_ = stack_.back();
                stack_.pop_back();
                skipping_ = 0;
                continue;
            }
            if (c == '\\') {
                if (!Control(problem)) return false;
                continue;
            }
            // Raw line breaks are not paragraph marks; only \par, \line or a backslash before a
            // line break are.
            if (c == '\r' || c == '\n') continue;
            if (c == '\t') {
                Emit(U'\t');
                continue;
            }
            if (uint8_t(c) < 0x20) continue;
            Byte(uint8_t(c));
        }
        // The last paragraph saw no \par, so it takes the alignment in force at the end.
        out_.Paragraphs.back().Align = state_.Align;
        return true;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    static bool Fail(std::string& problem, const char* why) {
        problem = why;
        return false;
    }

    /* control -> "\" letters [ "-" ] [ digits ] [ " " ] | "\'" hex hex | "\" symbol */
    bool Control(std::string& problem) {
        // A backslash at the very end of the input is dropped.
        if (pos_ >= in_.size()) return true;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return true;
        }
        const size_t begin = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]))
            ++pos_;
        if (pos_ - begin > MaxWordLetters) return Fail(problem, "control word too long");
        const std::string_view word = in_.substr(begin, pos_ - begin);
        bool hasParam = false;
        bool negative = false;
        int64_t param = 0;
        // A '-' counts only when a digit follows: \b- reads as word b with no parameter, and the
        // '-' then comes back as text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
            IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        const size_t digits = pos_;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            // The 11th digit fails, so param stays below 10^10 and cannot overflow before the
            // clamp.
            if (pos_ - digits >= MaxParamDigits) return Fail(problem, "number too long");
            param = param * 10 + (in_[pos_] - '0');
            ++pos_;
            hasParam = true;
        }
        // One space is the word's delimiter and is consumed; a second space is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        // Example: \fs-5 gives -5 here, which Word then clamps up to MinHalfPoints.
        param = std::clamp<int64_t>(negative ? -param : param, INT32_MIN, INT32_MAX);
        return Word(word, hasParam, int32_t(param), problem);
    }

    void Symbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Byte(uint8_t(c));
            return;
        case '~':
            Emit(0xA0);
            return;
        case '_':
            Emit(U'-');
            return;
        case '*':
            // The group becomes Skip; a later \fonttbl or \colortbl in the same group still
            // overrides this, but no other word does.
            state_.Dest = TDest::Skip;
            return;
        case '\'': {
            // A truncated \' at the end consumes the rest of the input.
            if (pos_ + 2 > in_.size()) {
                pos_ = in_.size();
                return;
            }
            const int hi = Hex(in_[pos_]), lo = Hex(in_[pos_ + 1]);
            pos_ += 2;
            // Bad hex digits are dropped together with the two characters they took.
            if (hi < 0 || lo < 0) return;
            // escaped lets an escaped semicolon stay inside a font name instead of ending it.
            Byte(uint8_t(hi * 16 + lo), true);
            return;
        }
        case '\r':
        case '\n':
            // A backslash before a line break acts as \par; ignored_ takes the problem text, which
            // is not used.
            Word("par", false, 0, ignored_);
            return;
        default:
            if (skipping_ > 0) --skipping_;
            return;
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool Word(std::string_view w, bool hasParam, int32_t n, std::string& problem) {
        // A control word in place of a \uN stand-in counts as one character.
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        // A toggle is on unless its parameter is zero: \b and \b1 turn bold on, \b0 turns it off.
        const bool on = !hasParam || n != 0;
        if (w == "fonttbl") {
            state_.Dest = TDest::FontTable;
            return true;
        }
        if (w == "colortbl") {
            state_.Dest = TDest::ColorTable;
            return true;
        }
        if (SkippedDestination(w)) {
            state_.Dest = TDest::Skip;
            return true;
        }
        // In a skipped group only the destination words above have an effect.
        if (state_.Dest == TDest::Skip) return true;
        if (state_.Dest == TDest::ColorTable) {
            // Each component fills one byte of color_, red the low byte and blue bits 16 to 23;
            // e.g. \red255\green128\blue0 gives 0x0080FF. Byte stores the entry at the next ';'.
            const int32_t v = std::clamp(n, 0, 255);
            if (w == "red") color_ = (color_ & 0xFFFF00) | uint32_t(v);
            if (w == "green") color_ = (color_ & 0xFF00FF) | uint32_t(v) << 8;
            if (w == "blue") color_ = (color_ & 0x00FFFF) | uint32_t(v) << 16;
            return true;
        }
        if (w == "f") {
            // In the font table \fN ends the previous entry and starts collecting a name for N;
            // elsewhere it selects font N, which Emit resolves.
            if (state_.Dest == TDest::FontTable) {
                EndFontName();
                fontNumber_ = n;
                fontName_.clear();
                inFont_ = true;
            } else {
                state_.Font = n;
            }
            return true;
        }
        // Other words in the font table, such as the family and charset that WriteRtf emits, are
        // ignored.
        if (state_.Dest == TDest::FontTable) return true;
        if (w == "deff")
            deff_ = n;
        else if (w == "fs")
            state_.HalfPoints =
                std::clamp(hasParam ? n : DefaultHalfPoints, MinHalfPoints, MaxHalfPoints);
        else if (w == "b")
            state_.Bold = on;
        else if (w == "i")
            state_.Italic = on;
        else if (w == "ul")
            state_.Underline = on;
        else if (w == "ulnone")
            state_.Underline = false;
        else if (w == "cf")
            state_.Color = n;
        else if (w == "uc")
            state_.UnicodeSkip = std::clamp(n, 0, 8);
        else if (w == "u")
            Unicode(n);
        else if (w == "plain")
            Plain();
        else if (w == "pard")
            state_.Align = raLeft;
        else if (w == "ql")
            state_.Align = raLeft;
        else if (w == "qc")
            state_.Align = raCenter;
        else if (w == "qr")
            state_.Align = raRight;
        else if (w == "qj")
            state_.Align = raJustify;
        else if (w == "par" || w == "line")
            Paragraph(problem);
        else if (w == "tab")
            Emit(U'\t');
        else if (w == "emdash")
            Emit(0x2014);
        else if (w == "endash")
            Emit(0x2013);
        else if (w == "bullet")
            Emit(0x2022);
        else if (w == "lquote")
            Emit(0x2018);
        else if (w == "rquote")
            Emit(0x2019);
        else if (w == "ldblquote")
            Emit(0x201C);
        else if (w == "rdblquote")
            Emit(0x201D);
        // Unknown words reach here with no effect, their parameter included.
        return true;
    }

    void Plain() {
        state_.Font = deff_;
        state_.HalfPoints = DefaultHalfPoints;
        state_.Bold = state_.Italic = state_.Underline = false;
        state_.Color = 0;
    }

    // Only text groups make paragraphs; the finished paragraph keeps the alignment in force at its
    // \par.
    void Paragraph(std::string&) {
        if (state_.Dest != TDest::Text) return;
        out_.Paragraphs.back().Align = state_.Align;
        out_.Paragraphs.emplace_back();
    }

    void Unicode(int32_t n) {
        char32_t u = char32_t(n < 0 ? n + 65536 : n) & 0xFFFF;
        skipping_ = state_.UnicodeSkip;
        if (u >= 0xD800 && u <= 0xDBFF) {
            highSurrogate_ = u;
            return;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            // Example: 0xD83D then 0xDE00 combine to 0x1F600; a low half with no high half before
            // it becomes U+FFFD.
            u = highSurrogate_ != 0 ? 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (u - 0xDC00)
                                    : char32_t(0xFFFD);
        }
        highSurrogate_ = 0;
        const int saved = skipping_;
        skipping_ = 0;
        Emit(u);
        skipping_ = saved;
    }

    // One byte of Windows-1252 text (escaped marks a \'hh).
    void Byte(uint8_t b, bool escaped = false) {
        if (skipping_ > 0) {
            --skipping_;
            return;
        }
        if (state_.Dest == TDest::FontTable) {
            if (b == ';' && !escaped) {
                EndFontName();
                return;
            }
            // A font's name has no control characters (DEL included), not even as \'hh.
            if (inFont_ && b >= 0x20 && b != 0x7F && fontName_.size() < MaxFontNameBytes)
                AppendUtf8(fontName_, CellToUnicode(b, false));
            return;
        }
        if (state_.Dest == TDest::ColorTable) {
            // Each ';' stores the color built so far and starts the next one from zero; a leading
            // ';' fills entry 0, which Emit never uses.
            if (b == ';' && colors_.size() < size_t(RtfMaxTableEntries)) {
                colors_.push_back(color_);
                color_ = 0;
            }
            return;
        }
        // Control bytes from \'hh are dropped in text as well.
        if (b < 0x20 && b != '\t') return;
        Emit(CellToUnicode(b, false));
    }

    // Stores the collected name under its number with trailing spaces trimmed; a repeated number
    // replaces the earlier name, and past RtfMaxTableEntries names are dropped.
    void EndFontName() {
        if (!inFont_) return;
        inFont_ = false;
        if (fonts_.size() >= size_t(RtfMaxTableEntries)) return;
        while (!fontName_.empty() && fontName_.back() == ' ')
            fontName_.pop_back();
        fonts_[fontNumber_] = fontName_;
    }

    void Emit(char32_t u) {
        if (state_.Dest != TDest::Text) return;
        if (skipping_ > 0) {
            --skipping_;
            return;
        }
        if (u == 0 || (u < 0x20 && u != U'\t')) return;
        TRichFormat f;
        // A font number with no entry falls back to the \deff font; an empty name leaves
        // TRichFormat's default font.
        auto font = fonts_.find(state_.Font);
        if (font == fonts_.end()) font = fonts_.find(deff_);
        if (font != fonts_.end() && !font->second.empty()) f.Font = font->second;
        f.HalfPoints = state_.HalfPoints;
        f.Bold = state_.Bold;
        f.Italic = state_.Italic;
        f.Underline = state_.Underline;
        // A \cf index of 0 or one past the end of the table gives color 0.
        f.Color = state_.Color > 0 && size_t(state_.Color) < colors_.size()
                      ? colors_[size_t(state_.Color)]
                      : 0;
        auto& runs = out_.Paragraphs.back().Runs;
        // Consecutive characters of equal format share one run, so a new run starts only where the
        // format changes.
        if (runs.empty() || !(runs.back().Format == f)) runs.push_back(TRichRun{{}, f});
        AppendUtf8(runs.back().Text, u);
    }

    std::string_view in_;
    TRichText& out_;
    size_t pos_ = 0;
    TGroupState state_;
    std::vector<TGroupState> stack_;
    std::map<int32_t, std::string> fonts_;
    std::vector<uint32_t> colors_;
    uint32_t color_ = 0;
    int32_t deff_ = 0;
    int32_t fontNumber_ = 0;
    std::string fontName_;
    bool inFont_ = false;
    int skipping_ = 0;
    char32_t highSurrogate_ = 0;
    std::string ignored_;
};

// ---- writer ---------------------------------------------------------------------------------

void PutWord(std::string& out, const char* word, long n) {
    // Writes \word and its number with no delimiter; WriteRtf adds the space before any text
    // follows.
    char buf[48];
    std::snprintf(buf, sizeof buf, "\\%s%ld", word, n);
    out += buf;
}

void PutHexByte(std::string& out, uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\'%02x", b);
    out += buf;
}

// Text in Windows-1252; escapes for what the format reserves and for the upper half.
void PutText(std::string& out, std::string_view utf8, bool fontName) {
    for (char32_t u : DecodeUtf8Lenient(utf8)) {
        if (u == U'\\' || u == U'{' || u == U'}') {
            out += '\\';
            out += char(u);
        } else if (u == U'\t') {
            out += "\\tab ";
        } else if (fontName && u == U';') {
            PutHexByte(out, ';');
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (uint8_t ch = 0; u >= 0x80 && UnicodeToFontCell(u, false, ch) && ch >= 0x80) {
            PutHexByte(out, ch);
        } else if (u >= 0x20 && u <= 0xFFFF && !(u >= 0xD800 && u <= 0xDFFF)) {
            PutWord(out, "u", long(int16_t(uint16_t(u))));
            out += '?';
        } else if (u > 0xFFFF && u <= 0x10FFFF) {
            // Beyond the BMP a surrogate pair is written, each half with its own '?'; control
            // characters other than tab and lone surrogates are written as nothing.
            const char32_t v = u - 0x10000;
            PutWord(out, "u", long(int16_t(uint16_t(0xD800 + (v >> 10)))));
            out += '?';
            PutWord(out, "u", long(int16_t(uint16_t(0xDC00 + (v & 0x3FF)))));
            out += '?';
        }
    }
}

} // namespace

// Reads into a temporary, so text is left untouched on failure; problem may be null.
bool ReadRtf(std::string_view bytes, TRichText& text, std::string* problem) {
    std::string why;
    TRichText read;
    TRtfReader reader(bytes, read);
    if (!reader.Read(why)) {
        if (problem) *problem = why;
        return false;
    }
    text = std::move(read);
    return true;
}

std::string WriteRtf(const TRichText& text) {
    // Distinct fonts and 24-bit colors in order of first use; table index i is written as \fi and
    // as \cf(i + 1).
    std::vector<std::string> fonts;
    std::vector<uint32_t> colors;
    for (const auto& p : text.Paragraphs)
        for (const auto& r : p.Runs) {
            if (std::find(fonts.begin(), fonts.end(), r.Format.Font) == fonts.end())
                fonts.push_back(r.Format.Font);
            const uint32_t c = r.Format.Color & 0xFFFFFF;
            if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
        }
    // Defaults give both tables an entry when there are no runs.
    if (fonts.empty()) fonts.push_back("Arial");
    if (colors.empty()) colors.push_back(0);

    // \deff0 makes the first collected font the one the reader falls back to.
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "{";
        PutWord(out, "f", long(i));
        out += "\\fnil\\fcharset0 ";
        PutText(out, fonts[i], true);
        out += ";}";
    }
    // The color table's leading ';' is the empty entry 0, which is why \cf numbers are index + 1.
    out += "}\r\n{\\colortbl ;";
    for (uint32_t c : colors) {
        PutWord(out, "red", long(c & 0xFF));
        PutWord(out, "green", long((c >> 8) & 0xFF));
        PutWord(out, "blue", long((c >> 16) & 0xFF));
        out += ';';
    }
    out += "}\r\n\\viewkind4\\uc1";

    bool first = true;
    TRichFormat cur;
    for (size_t pi = 0; pi < text.Paragraphs.size(); ++pi) {
        const TRichParagraph& p = text.Paragraphs[pi];
        // The reader's \pard resets only the alignment, so character formatting carries across
        // paragraphs and cur is not reset here.
        if (pi > 0) out += "\\par\r\n";
        out += "\\pard";
        static constexpr std::array<const char*, 4> align = {"", "\\qc", "\\qr", "\\qj"};
        // Alignment indices run left, center, right, justify, as in DumpRichText; left adds
        // nothing after \pard, and values above 3 are written as justify.
        out += align[std::min<size_t>(p.Align, 3)];
        out += ' ';
        for (const TRichRun& r : p.Runs) {
            const TRichFormat& f = r.Format;
            const size_t before = out.size();
            // first forces every attribute out for the first run; after that only the changes are
            // written.
            if (first || f.Font != cur.Font) {
                const auto it = std::find(fonts.begin(), fonts.end(), f.Font);
                PutWord(out, "f", long(it - fonts.begin()));
            }
            if (first || f.HalfPoints != cur.HalfPoints)
                PutWord(out, "fs", long(std::clamp(f.HalfPoints, MinHalfPoints, MaxHalfPoints)));
            if (first || f.Bold != cur.Bold) out += f.Bold ? "\\b" : "\\b0";
            if (first || f.Italic != cur.Italic) out += f.Italic ? "\\i" : "\\i0";
            if (first || f.Underline != cur.Underline) out += f.Underline ? "\\ul" : "\\ulnone";
            if (first || f.Color != cur.Color) {
                const auto it = std::find(colors.begin(), colors.end(), f.Color & 0xFFFFFF);
                PutWord(out, "cf", long(it - colors.begin()) + 1);
            }
            // The space ends the last control word, so the run's text is not read as its parameter
            // or letters.
            if (out.size() != before) out += ' ';
            cur = f;
            first = false;
            PutText(out, r.Text, false);
        }
    }
    out += "\r\n}\r\n";
    return out;
}

// Splits on '\n' into paragraphs of one run each in the given format; the '\r' before a '\n' and
// other control characters except tab are dropped, and an empty line gives an empty paragraph.
// Example: "a\r\nb\n" yields "a", "b" and an empty third paragraph.
TRichText PlainRichText(std::string_view utf8, const TRichFormat& format) {
    TRichText t;
    t.Paragraphs.emplace_back();
    size_t i = 0;
    while (i <= utf8.size()) {
        size_t end = utf8.find('\n', i);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view line = utf8.substr(i, end - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string clean;
        for (char32_t u : DecodeUtf8Lenient(line))
            if (u >= 0x20 || u == U'\t') AppendUtf8(clean, u);
        if (!clean.empty()) t.Paragraphs.back().Runs.push_back(TRichRun{clean, format});
        if (end == utf8.size()) break;
        t.Paragraphs.emplace_back();
        i = end + 1;
    }
    return t;
}

// Joins paragraphs with '\n', which undoes PlainRichText for text without '\r' or control
// characters other than tab.
std::string RichPlainText(const TRichText& text) {
    std::string out;
    for (size_t i = 0; i < text.Paragraphs.size(); ++i) {
        if (i > 0) out += '\n';
        for (const auto& r : text.Paragraphs[i].Runs)
            out += r.Text;
    }
    return out;
}

// Writes one line per paragraph with its alignment, then an indented line per run with its font,
// size, set flags, color as six hex digits and its quoted text.
std::string DumpRichText(const TRichText& text) {
    static constexpr std::array<const char*, 4> align = {"left", "center", "right", "justify"};
    std::string out;
    for (const auto& p : text.Paragraphs) {
        out += "paragraph ";
        out += align[std::min<size_t>(p.Align, 3)];
        out += '\n';
        for (const auto& r : p.Runs) {
            const TRichFormat& f = r.Format;
            char buf[96];
            std::snprintf(buf, sizeof buf, " size=%d%s%s%s color=%06X \"", int(f.HalfPoints),
                          f.Bold ? " bold" : "", f.Italic ? " italic" : "",
                          f.Underline ? " underline" : "", unsigned(f.Color));
            out += "  run font=" + f.Font + buf + r.Text + "\"\n";
        }
    }
    return out;
}

} // namespace quorbel
