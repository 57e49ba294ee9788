#pragma once
// TNumber, the one value class: an ordinary number, a truth value, a high-precision decimal
// number, a text or a field of values, told apart by a set of kind bits. Tokens and variables
// descend from it, so every token can be computed into and shown.
//
// A real needs no heap memory: the arrays stay empty until a text, a high-precision number or
// a field is stored, so scalar arithmetic allocates nothing.

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "values/ValueState.h"

static_assert(LDBL_MANT_DIG == 64, "reals are computed in the x86 80-bit extended format");

namespace quorbel {

using TKind = uint16_t;
constexpr TKind nkReal = 0x0001;      // Value holds the number (truth values too)
constexpr TKind nkInteger = 0x0002;   // IntValue holds the number
constexpr TKind nkField = 0x0004;     // Items hold the elements (or their reals, packed)
constexpr TKind nkDigits = 0x0008;    // Chars hold a digit string just parsed from text
constexpr TKind nkLarge = 0x0010;     // Limbs hold a high-precision number
constexpr TKind nkBoolean = 0x0020;   // a truth value; always with nkReal, Value 1 or 0
constexpr TKind nkText = 0x0040;      // Chars hold a text
constexpr TKind nkUndefined = 0x0080; // no finite result (x/0, log 0); Value is 0
constexpr TKind nkIndex = 0x0200;     // IntValue holds the element last addressed
constexpr TKind nkInvalid = 0x0800;   // cleared by a failed operation

// DebugFlags bits used by the debugger lists.
namespace DF {
constexpr uint8_t Traced = 2;
constexpr uint8_t Expanded = 8;
constexpr uint8_t ElementRow = 16;
constexpr uint8_t Released = 32;
} // namespace DF

// A real is null below this magnitude.
constexpr long double NullTolerance = 5e-16L;
// Reals within this distance are equal; arguments of logarithms and cot below it are zero.
constexpr long double NearZeroTolerance = 9.999e-15L;

// Error codes the value model records.
constexpr uint16_t ErrWrongDot = 101;
constexpr uint16_t ErrFieldNotApplicable = 163;
constexpr uint16_t ErrInvalidNumberChar = 902;
constexpr uint16_t ErrRadixRange = 903;

// Truncation toward zero to 64 bits. Not-a-number and everything outside the 64-bit range
// give the most negative 64-bit value, as the extended-to-integer store of the FPU does.
int64_t TruncToInt64(long double x);
// Nearest 64-bit integer, halves to the even neighbour; out of range as TruncToInt64.
int64_t RoundToInt64(long double x);

// Reads a number literal: optional blanks and sign, digits with at most one point, an
// optional exponent ("1.5e-3"). Nothing may follow. Independent of the C locale.
bool ReadRealText(std::string_view text, long double& out);

class TNumber;

// The elements of a field. A field whose elements are all plain reals (kind nkReal alone) may
// hold just their numbers, packed in one block that copies of the field share: a copy costs
// one reference and freeing the field one release. Code that asks for the elements as values
// (indexing, iteration, front, back) gets them made once from the numbers; from then on the
// field holds its own elements and no longer shares. Writing through MutableReals copies a
// shared block first, so a copy never sees a change of the value it was taken from.
class TFieldItems {
public:
    using TElement = std::unique_ptr<TNumber>;
    using TVector = std::vector<TElement>;
    using iterator = TVector::iterator;
    using const_iterator = TVector::const_iterator;

    TFieldItems() = default;
    TFieldItems(TFieldItems&& o) noexcept;
    TFieldItems& operator=(TFieldItems&& o) noexcept;
    TFieldItems& operator=(TVector&& v) noexcept;
    TFieldItems(const TFieldItems&) = delete;
    TFieldItems& operator=(const TFieldItems&) = delete;
    ~TFieldItems();

    size_t size() const { return packed_ ? packed_->Reals.size() : items_.size(); }
    bool empty() const { return size() == 0; }
    TElement& operator[](size_t i) { return Elements()[i]; }
    const TElement& operator[](size_t i) const { return Elements()[i]; }
    iterator begin() { return Elements().begin(); }
    iterator end() { return Elements().end(); }
    const_iterator begin() const { return Elements().begin(); }
    const_iterator end() const { return Elements().end(); }
    TElement& back() { return Elements().back(); }
    TElement& front() { return Elements().front(); }
    const TElement& back() const { return Elements().back(); }
    const TElement& front() const { return Elements().front(); }
    void push_back(TElement&& e) { Elements().push_back(std::move(e)); }
    void reserve(size_t n);
    iterator erase(const_iterator first, const_iterator last) {
        return Elements().erase(first, last);
    }
    // Drops the elements (or the reference to the packed block) at once; ReleaseItems of
    // TNumber releases nested fields without recursion.
    void clear() noexcept;
    void swap(TFieldItems& o) noexcept;

    // The elements as values, made from the packed numbers first when needed.
    TVector& Elements() const;

    bool IsPacked() const { return packed_ != nullptr; }
    // The packed numbers; only while IsPacked().
    const std::vector<double>& Reals() const { return packed_->Reals; }
    // The packed numbers for writing (only while IsPacked()): a block shared with a copy is
    // copied first.
    std::vector<double>& MutableReals();
    // Holds these numbers packed (the elements, if any, are dropped); no numbers is an empty
    // field of elements, so that an empty block is never left behind.
    void SetReals(std::vector<double>&& reals);
    // Room for n more plain reals to come by AppendReal, packed when the field is empty.
    void ReserveReals(size_t n);
    // Shares the packed block of o (which must be packed).
    void ShareReals(const TFieldItems& o);
    // Appends a plain real: packed while the field is empty or packed, else as an element.
    void AppendReal(double x);
    // A sorted copy of packed numbers may be kept with them (KeepAscending, with sorted
    // packed): sorting them again, or an order statistic of them, shares it instead of sorting.
    // Any change of the numbers drops it. ShareAscending gives false when none is kept.
    void KeepAscending(const TFieldItems& sorted) const;
    bool ShareAscending(TFieldItems& out) const;

private:
    struct TPacked {
        std::vector<double> Reals;
        std::shared_ptr<TPacked> Ascending;
    };
    mutable TVector items_;
    mutable std::shared_ptr<TPacked> packed_;
};

class TNumber {
public:
    TNumber() = default;
    virtual ~TNumber();
    TNumber(const TNumber&) = delete;
    TNumber& operator=(const TNumber&) = delete;

    double Value = 0;
    int32_t IntValue = 0;
    std::vector<uint8_t> Chars;
    std::vector<uint16_t> Limbs;
    int32_t Exponent = 0;
    int32_t Capacity = 0;
    int32_t HighIndex = -1;
    bool Negative = false;
    TKind Kind = 0;
    TFieldItems Items;
    int32_t IntWidth = 0;
    int32_t FracWidth = 0;
    uint8_t DebugFlags = 0;
    int32_t TraceRow = 0;

    bool Has(TKind k) const { return (Kind & k) != 0; }

    // Back to the state of a new value; elements are released.
    void Clear();
    // Makes this a field of n new, empty elements of the value's own element class.
    virtual void SetLength(int n);

    void SetReal(double x);
    void SetInt(int64_t n); // an ordinary real: integer results are reals
    void SetBoolean(bool b);
    void SetUndefined();
    void SetInvalid();
    void SetInteger(int32_t n); // IntValue and {nkInteger}, nothing cleared
    void SetIndex(int32_t n);   // IntValue and nkIndex added
    void SetRealBits(double x); // Value and nkReal added, nothing cleared
    void MarkBoolean() { Kind |= nkBoolean; }
    void MarkField() { Kind |= nkField; }
    void ClearKind() { Kind = 0; }
    void SetText(std::string_view s);
    // A high-precision number from count limbs (least significant first; 0 limbs is zero).
    // The limb array keeps its allocation and gets at least LargeLimbs limbs.
    void SetLarge(const uint16_t* limbs, int count, int32_t exponent, bool negative);
    // The same from wider limbs, each below 10000.
    void SetLarge(const uint32_t* limbs, int count, int32_t exponent, bool negative);
    void AppendText(std::string_view s);
    void AppendValueText(const TNumber& w);

    // Deep copy: fields get new elements, each copied in turn.
    void Assign(const TNumber& src);
    // Takes over src's contents without copying; src is left empty.
    void MoveFrom(TNumber& src);

    int Count() const { return static_cast<int>(Items.size()); }
    int Depth() const;
    TNumber* Element(int i) const {
        return i >= 0 && i < Count() ? Items[static_cast<size_t>(i)].get() : nullptr;
    }

    long double AsReal() const; // 163 for a field
    int32_t AsInteger() const;  // 163 for a field
    // A number for comparisons and text operands. A text that does not read as a number
    // records 902, clears the value and gives false. Kinds that are no number give 0.
    bool ToDouble(long double& out);
    // ToDouble for an operand that must stay as it is: a failed text is not cleared.
    bool ReadDouble(long double& out) const;
    std::string GetText() const;

    // Throws std::runtime_error("Undefined type in Null Test") for texts, fields and values
    // without a number; the operation that asked reports it as a runtime error.
    bool IsNull() const;
    bool IsNotNull() const { return !IsNull(); }

    // Reads a digit string in the radix (2-36) into nkDigits; in radix 10 straight on into
    // the high-precision limbs. Errors 101, 902, 903; the digits read so far remain.
    bool ParseDigits(std::string_view text, int radix);

protected:
    void ReleaseItems();
    void Changed() const {
        if (DebugFlags & DF::Traced) NotifyTrace();
    }

private:
    void NotifyTrace() const;
    void FinishLarge(int count, int32_t exponent, bool negative);
};

// Frees a value and its elements, marking each released; a null reference is ignored.
void Release(std::unique_ptr<TNumber>& v);

// Classes of operand pairs on which every binary operation branches.
enum : int {
    pcOther = 0,
    pcReals = 1,
    pcLarges = 5,
    pcLargeReal = 6,
    pcRealLarge = 7,
    pcTexts = 8,
    pcBooleans = 9,
};
int PairClass(const TNumber& left, const TNumber& right);

// A readable form of a value for golden tests and the debugger: the kinds, the contents and,
// for a field, one indented line per element.
std::string DumpValue(const TNumber& v);

} // namespace quorbel
