/*
 * Splits a text into words. NextChar hands out one character at a time. It gives back a
 * pushed-back character first, and it replaces each "(* ... *)" comment with a single space,
 * applying any $T or $U switch that opens the comment to Switches. It returns 0 at the end and
 * keeps returning 0 from then on. NextWord skips to the next letter or underscore and then
 * collects letters and digits. It pushes back the character that ended the word so the next call
 * sees it.
 */
#include "recognition/Scanner.h"

namespace quorbel {

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

TScanData::TScanData(std::string_view text) : text_(text) {}

char TScanData::NextChar() {
    if (hasPushed_) {
        hasPushed_ = false;
        return pushed_;
    }
    if (ended_ || pos_ >= text_.size()) {
        ended_ = true;
        return 0;
    }
    const char c = text_[pos_++];
    // Only a "(" followed directly by "*" opens a comment; any other "(" comes back as itself.
    if (c != '(' || pos_ >= text_.size() || text_[pos_] != '*') return c;
    ++pos_;
    // A compiler switch rides in a comment: "(*$T-*)" clears T, "(*$T+*)" sets it.
    if (pos_ + 1 < text_.size() && text_[pos_] == '$') {
        const char which = text_[pos_ + 1];
        const uint8_t bit = which == 'T' || which == 't'   ? 0x02
                            : which == 'U' || which == 'u' ? 0x04
                                                           : 0;
        if (bit != 0) {
            // Any character but '-' after the switch letter sets the bit, so "(*$T*)" sets T.
            if (pos_ + 2 < text_.size() && text_[pos_ + 2] == '-')
                Switches &= uint8_t(~bit);
            else
                Switches |= bit;
        }
    }
    // A comment with no closing "*)" swallows the rest of the text and ends it.
    const size_t close = text_.find("*)", pos_);
    if (close == std::string::npos) {
        pos_ = text_.size();
        ended_ = true;
        return 0;
    }
    pos_ = close + 2;
    return ' ';
}

bool TScanData::NextWord(std::string& word, bool withinLine) {
    word.clear();
    char c = NextChar();
    while (c != 0 && !IsLetter(c) && c != '_') {
        // With withinLine set, a newline before the word ends the search with false, and that
        // newline is consumed.
        if (withinLine && c == '\n') return false;
        c = NextChar();
    }
    if (c == 0) return false;
    do {
        word += c;
        c = NextChar();
    } while (IsLetter(c) || IsDigit(c));
    if (c != 0) {
        pushed_ = c;
        hasPushed_ = true;
    }
    return true;
}

} // namespace quorbel
