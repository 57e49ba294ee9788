/*
 * Converts reals and 64-bit integers to hexadecimal, binary and octal text, and reads "$" literals
 * into 64-bit values. Output truncates the real through RadixOperand, then builds digits from the
 * bit pattern. Each reader shifts the value left by the radix's bits for each digit. It records
 * every error with SetErrorColumn at the offending index and keeps going, and Finish fills the
 * value, decimal text and end even when the read fails.
 */
#include "display/Radix.h"

#include "calc/Errors.h"
#include "values/Numbers.h"

namespace quorbel {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// The 64-bit integer the output routines show, or false when x is outside +-1e19.
bool RadixOperand(double x, int64_t& n) {
    // Written as a negated range test, so NaN, which fails both comparisons, is refused as well.
    if (!(x > -1e19 && x < 1e19)) return false;
    n = TruncToInt64(x);
    return true;
}

// Digits of a non-negative n in a power-of-two radix, at most maxDigits of them; "0" for 0.
bool PowerOfTwoDigits(int64_t n, int bits, int maxDigits, std::string& out) {
    if (n < 0) return false;
    auto rest = static_cast<uint64_t>(n);
    out.clear();
    do {
        // The count is checked before each new digit, so exactly maxDigits fit: with bits 1 and
        // maxDigits 49, 2^49 - 1 is written and 2^49 fails.
        if (static_cast<int>(out.size()) == maxDigits) return false;
        out.insert(out.begin(), HexDigits[rest & ((1u << bits) - 1)]);
        rest >>= bits;
    } while (rest != 0);
    return true;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
    return IsLetter(c) || IsDigit(c);
}
int HexValue(char c) {
    c = Upper(c);
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Fail(uint16_t code, size_t pos) {
    SetErrorColumn(code, static_cast<int>(pos));
    return false;
}

// Expects the letters of word (upper case) at text[pos...].
bool ExpectWord(std::string_view text, size_t pos, std::string_view word) {
    for (size_t k = 0; k < word.size(); ++k)
        if (pos + k >= text.size() || Upper(text[pos + k]) != word[k])
            return Fail(ErrInvalidHexSymbol, pos + k);
    return true;
}

void Finish(uint64_t value, size_t end, TRadixLiteral& out) {
    out.Value = static_cast<int64_t>(value);
    out.Digits = std::to_string(out.Value);
    out.End = end;
}

/* digits -> {digit | letter}, each digit below 2^bits, letters and larger digits refused */
bool ReadPowerOfTwoDigits(std::string_view text, size_t i, int bits, uint16_t unexpected,
                          uint16_t tooLong, uint16_t noDigit, TRadixLiteral& out) {
    uint64_t value = 0;
    bool ok = true, any = false;
    size_t start = i;
    for (; i < text.size() && IsAlnum(text[i]); ++i) {
        int d = IsDigit(text[i]) ? text[i] - '0' : -1;
        // A letter, or a digit at or above 2^bits, is an error at its index but does not end the
        // literal, so in "$BIN102" reading stops only after the "2".
        if (d < 0 || d >= (1 << bits)) {
            ok = Fail(unexpected, i); // skipped; the literal goes on
            continue;
        }
        // Nonzero top bits mean this shift pushes bits out of 64; the error is recorded and
        // reading still goes on.
        if (value >> (64 - bits)) ok = Fail(tooLong, i);
        value = value << bits | static_cast<uint64_t>(d);
        any = true;
    }
    if (!any && ok) ok = Fail(noDigit, start);
    Finish(value, i, out);
    return ok;
}

} // namespace

std::string ToHex(double x) {
    int64_t n;
    if (!RadixOperand(x, n)) return "HEX out of range!";
    return ToHexInteger(n);
}

std::string ToHexInteger(int64_t n) {
    static const std::string outOfRange = "HEX out of range!";
    std::string s(16, '0');
    auto bits = static_cast<uint64_t>(n);
    // All 16 digits of the two's complement, so -256 gives "FFFFFFFFFFFFFF00".
    for (int i = 15; i >= 0; --i, bits >>= 4)
        s[static_cast<size_t>(i)] = HexDigits[bits & 15];
    // Three leading "F"s or "0"s mean the value fits in 13 digits; any other lead is out of range.
    bool negative = s.compare(0, 3, "FFF") == 0;
    if (!negative && s.compare(0, 3, "000") != 0) return outOfRange;
    size_t lead = 0;
    // Leaves one leading "F" of a negative value: -256 keeps "F00" and ends as "F00-", and -1 ends
    // as "F-".
    while (s.size() - lead >= 2 && s[lead + 1] == 'F' && negative)
        ++lead;
    // Stops at one character, so 0 still shows as "0"; 255 becomes "FF".
    while (s.size() - lead >= 2 && s[lead] == '0')
        ++lead;
    s.erase(0, lead);
    if (negative) s += '-';
    return s;
}

std::string ToBin(double x) {
    int64_t n;
    std::string s;
    if (!RadixOperand(x, n) || !PowerOfTwoDigits(n, 1, 49, s)) return "BIN out of range!";
    return s;
}

std::string ToOct(double x) {
    int64_t n;
    std::string s;
    if (!RadixOperand(x, n) || !PowerOfTwoDigits(n, 3, 21, s)) return "Octal out of range!";
    return s;
}

/* hexliteral -> "$" hexdigit {hexdigit} */
bool ReadHexLiteral(std::string_view text, size_t pos, TRadixLiteral& out) {
    uint64_t value = 0;
    bool ok = true;
    size_t i = pos;
    for (; i < text.size(); ++i) {
        int d = HexValue(text[i]);
        if (d < 0) break;
        // A nonzero top nibble means a seventeenth significant digit; the error is recorded and
        // the shift still happens.
        if (value >> 60) ok = Fail(ErrHexOutOfRange, i);
        value = value << 4 | static_cast<uint64_t>(d);
    }
    // A letter right after the hex digits, as the "G" of "$1G", is an error at that letter.
    if (i < text.size() && IsLetter(text[i])) ok = Fail(ErrInvalidHexSymbol, i);
    if (i == pos && ok) ok = Fail(ErrHexDigitExpected, pos);
    Finish(value, i, out);
    return ok;
}

/* binliteral -> "$" BIN {"0" | "1"} */
bool ReadBinLiteral(std::string_view text, size_t pos, TRadixLiteral& out) {
    if (!ExpectWord(text, pos, "BIN")) {
        Finish(0, pos, out);
        return false;
    }
    return ReadPowerOfTwoDigits(text, pos + 3, 1, ErrUnexpectedInBin, ErrBinaryOutOfRange,
                                ErrBinaryDigitExpected, out);
}

/* octliteral -> "$" OCT {"0" ... "7"} */
bool ReadOctLiteral(std::string_view text, size_t pos, TRadixLiteral& out) {
    if (!ExpectWord(text, pos, "OCT")) {
        Finish(0, pos, out);
        return false;
    }
    return ReadPowerOfTwoDigits(text, pos + 3, 3, ErrUnexpectedInOctal, ErrOctalOutOfRange,
                                ErrUnexpectedInOctal, out);
}

bool ReadRadixLiteral(std::string_view text, size_t pos, TRadixLiteral& out) {
    char first = pos < text.size() ? Upper(text[pos]) : '\0';
    char second = pos + 1 < text.size() ? Upper(text[pos + 1]) : '\0';
    // Only "BI" picks binary, because "B" alone is a hex digit: "$B1" reads as hexadecimal, 177.
    if (first == 'B' && second == 'I') return ReadBinLiteral(text, pos, out);
    if (first == 'O') return ReadOctLiteral(text, pos, out);
    return ReadHexLiteral(text, pos, out);
}

} // namespace quorbel
