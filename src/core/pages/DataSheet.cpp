/*
 * Turns the text of a data sheet into a field of numbers. ReadDataSheet walks the text one
 * character at a time. It skips separators and closes a row at a line end or ";" once that row
 * holds a number. Each run that starts with a digit goes to ReadNumber, which writes into the
 * element that TSheetField has reserved at the current row and column. TSheetField starts with one
 * element and grows the field in place, reshaping it from a list of numbers into rows of columns
 * when a second column first appears.
 */
#include "pages/DataSheet.h"

#include <memory>
#include <vector>

#include "calc/Errors.h"
#include "values/Simple.h"

namespace quorbel {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsNumberChar(char c) {
    return IsDigit(c) || c == '.' || c == 'E' || c == 'e';
}

std::unique_ptr<TNumber> FreshElement() {
    return std::make_unique<TSimple>();
}

// The field as it grows: one element per row while there is one column, a field of columns
// per row from the second column on.
class TSheetField {
public:
    explicit TSheetField(TNumber& value) : value_(value) {
        value_.Clear();
        value_.Items.push_back(FreshElement());
        value_.Kind = nkField;
    }

    // Grows the field to cover (row, col), or refuses and changes nothing when rows times columns
    // would pass MaxDataSheetElements; the product is taken in 64 bits so it cannot wrap.
    bool Reserve(int row, int col) {
        const int rows = std::max(rows_, row + 1);
        const int cols = std::max(cols_, col + 1);
        if (int64_t(rows) * cols > MaxDataSheetElements) return false;
        while (col >= cols_)
            AddColumn();
        while (row >= rows_)
            AddRow();
        return true;
    }

    TNumber& At(int row, int col) {
        TNumber& r = *value_.Items[size_t(row)];
        return cols_ == 1 ? r : *r.Items[size_t(col)];
    }

private:
    void AddRow() {
        if (cols_ == 1) {
            value_.Items.push_back(FreshElement());
        } else {
            auto row = FreshElement();
            for (int k = 0; k < cols_; ++k)
                row->Items.push_back(FreshElement());
            row->Kind = nkField;
            value_.Items.push_back(std::move(row));
        }
        ++rows_;
    }

    void AddColumn() {
        for (auto& row : value_.Items) {
            // Example: rows 3 and 4 with one column become [3, fresh] and [4, fresh]; later
            // columns only append to each row.
            if (cols_ == 1) {
                // The single number becomes the first element of its row.
                auto columns = FreshElement();
                columns->Items.push_back(std::move(row));
                columns->Kind = nkField;
                row = std::move(columns);
            }
            row->Items.push_back(FreshElement());
        }
        ++cols_;
    }

    TNumber& value_;
    int rows_ = 1;
    int cols_ = 1;
};

// number -> digit { digit | "." | "E" | "e" }; one trailing "E" or "e" is dropped. Returns
// the end of the run; false in ok when the run is no number.
size_t ReadNumber(std::string_view text, size_t at, TNumber& element, bool& ok) {
    size_t end = at;
    while (end < text.size() && IsNumberChar(text[end]))
        ++end;
    std::string_view run = text.substr(at, end - at);
    // The run starts at a digit, so it is never empty and back() is valid; "12E" is read as 12.
    if (run.back() == 'E' || run.back() == 'e') run.remove_suffix(1);
    long double x = 0;
    ok = ReadRealText(run, x);
    // When ReadRealText refuses the run the element stays fresh, yet end still moves past the
    // whole run.
    if (ok) element.SetReal(double(x));
    return end;
}

} // namespace

bool ReadDataSheet(std::string_view text, TNumber& value) {
    TSheetField field(value);
    int row = 0;
    int col = 0;
    bool rowHasNumbers = false;
    bool ok = true;
    auto refuse = [&](uint16_t code) {
        if (ok) SetErrorCode(code);
        ok = false;
    };
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
            continue;
        }
        if (c == '\n' || c == ';') {
            // Only a row that holds a number ends, so blank lines and repeated ";" make no empty
            // row: "1;;2" gives the two rows 1 and 2.
            if (rowHasNumbers) {
                ++row;
                col = 0;
                rowHasNumbers = false;
            }
            ++i;
            continue;
        }
        // A bad character is skipped alone and reading goes on, so "-5" records the error and
        // still stores 5.
        if (!IsDigit(c)) {
            refuse(ErrDataSheetSymbol);
            ++i;
            continue;
        }
        if (!field.Reserve(row, col)) {
            refuse(ErrDataSheetSize);
            break;
        }
        bool number = true;
        i = ReadNumber(text, i, field.At(row, col), number);
        if (!number) refuse(ErrDataSheetSymbol);
        // The column advances even after a refused run, so a run such as "1.2.3" leaves a fresh
        // element in its place.
        ++col;
        rowHasNumbers = true;
    }
    return ok;
}

} // namespace quorbel
