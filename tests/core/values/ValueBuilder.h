/*
 * Turns the short notation listed above into test values. TValueReader keeps a view of the text
 * and a read position. Read looks at the next character: '[' opens a field whose items it reads by
 * calling itself, and '"' opens a text. Any other input is read as one word and matched against
 * the keywords, then the 'L' prefix, then a real number. Val reads one value into a fresh TSimple,
 * and Dump gives a value's printed form for comparison in tables.
 */
#pragma once
// Values for test tables, written the way one reads them:
//   1.5  -2e3  inf  nan        reals
//   TRUE FALSE                 truth values
//   "12a"                      texts (no escapes)
//   L-0.5                      high-precision numbers (decimal digits)
//   undefined invalid empty    the kinds without a number
//   [1, [2, 3], "x"]           fields

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "values/Simple.h"

namespace quorbel::test {

class TValueReader {
public:
    explicit TValueReader(std::string_view text) : text_(text) {}

    // Fills v from the text at the current position and leaves the position just after the value,
    // so a caller reading a field can go on with the separator. The parsed input is not required
    // to end there.
    void Read(TNumber& v) {
        Skip();
        if (Take('[')) {
            // The items are collected first because the field's length is only known once ']' is
            // reached. Then SetLength sizes the field and each item is moved into its slot.
            std::vector<std::unique_ptr<TSimple>> items;
            Skip();
            // "[]" and "[ ]" skip the loop and give a field of length 0.
            if (!Take(']')) {
                do {
                    items.push_back(std::make_unique<TSimple>());
                    Read(*items.back());
                    Skip();
                } while (Take(','));
                // Items need commas between them. For "[1 2]", after 1 the reader skips the space,
                // finds no ',' and then no ']' at '2', so it throws.
                if (!Take(']')) throw std::invalid_argument("] expected in " + std::string(text_));
            }
            v.SetLength(static_cast<int>(items.size()));
            for (size_t i = 0; i < items.size(); ++i)
                v.Items[i]->MoveFrom(*items[i]);
            return;
        }
        if (Take('"')) {
            // With no escapes, a text ends at the very next quote: "\"12a\"" sets the text 12a and
            // moves the position past the closing quote.
            size_t end = text_.find('"', pos_);
            if (end == std::string_view::npos) throw std::invalid_argument("open text");
            v.SetText(text_.substr(pos_, end - pos_));
            pos_ = end + 1;
            return;
        }
        // A word ends at a space, ',' or ']'. In "[1,2]" this yields "1" and then "2", and ']' is
        // left for the field's check.
        std::string word = Word();
        if (word == "TRUE" || word == "FALSE") return v.SetBoolean(word == "TRUE");
        if (word == "undefined") return v.SetUndefined();
        if (word == "invalid") return v.SetInvalid();
        if (word == "empty") return v.Clear();
        // "-inf" needs its own test because the minus is part of the word. Other signed numbers
        // such as "-2e3" go to ReadRealText.
        if (word == "inf" || word == "-inf")
            return v.SetReal(word[0] == '-' ? -HUGE_VAL : HUGE_VAL);
        if (word == "nan") return v.SetReal(std::nan(""));
        // "L-0.5" hands "-0.5" to ParseDigits in base 10, and a rejected digit string throws.
        if (!word.empty() && word[0] == 'L') {
            if (!v.ParseDigits(word.substr(1), 10))
                throw std::invalid_argument("bad large " + word);
            return;
        }
        // The word is read at long double precision and then narrowed to double for SetReal.
        long double x;
        if (!ReadRealText(word, x)) throw std::invalid_argument("bad value '" + word + "'");
        v.SetReal(static_cast<double>(x));
    }

private:
    // Only the space character is skipped. Tabs and line breaks end up inside a word.
    void Skip() {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
        return false;
    }
    std::string Word() {
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ']' &&
               text_[pos_] != ' ')
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // A view only, so the text given to the constructor must outlive the reader. Val's temporary
    // reader keeps to this.
    std::string_view text_;
    size_t pos_ = 0;
};

inline std::unique_ptr<TSimple> Val(std::string_view text) {
    auto v = std::make_unique<TSimple>();
    TValueReader(text).Read(*v);
    return v;
}

// The dump without its last line break, so that one-line values read well in tables.
inline std::string Dump(const TNumber& v) {
    std::string s = DumpValue(v);
    // Only one trailing line break is removed.
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

} // namespace quorbel::test
