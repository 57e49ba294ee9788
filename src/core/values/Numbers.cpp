/*
 * Provides the shared value type TNumber: setters for each kind, copying and moving, conversion to
 * reals and integers, digit-string parsing, text parsing, and debug dumps. A field's elements live
 * in TFieldItems, either as owned element pointers or as one shared block of doubles. Elements()
 * turns that block into TSimple reals on demand, and MutableReals clones the block when another
 * list shares it. Assign runs CopyItems, then CopyParts, then releases the old elements, so a
 * source nested inside the destination is still intact when read. ReleaseItems, CopyItems and
 * DumpValue use explicit stacks instead of recursion, and most setters Clear first and call
 * Changed last.
 */
#include "values/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "calc/Errors.h"
#include "values/Large.h"
#include "values/Simple.h"

namespace quorbel {

namespace {

// The half-open range [-2^63, 2^63) accepted by TruncToInt64; 2^63 is one past INT64_MAX, so the
// upper test is strict.
constexpr long double Int64Low = -9223372036854775808.0L; // -2^63, exact in extended
constexpr long double Int64High = 9223372036854775808.0L; // 2^63

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// 0-35 for "0"-"9", "A"-"Z", "a"-"z"; -1 for anything else.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Letters of either case give the same value, e.g. 'B' and 'b' are both 11.
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return -1;
}

// The text of a text value without the control characters and blanks at its end.
std::string_view TrimmedText(const std::vector<uint8_t>& chars) {
    size_t n = chars.size();
    // Bytes below 33 are the control codes 0-31 and the blank. Only the end is trimmed, so leading
    // blanks remain for ReadRealText to skip.
    while (n > 0 && chars[n - 1] < 33)
        --n;
    // The view points into chars and is valid only while that vector is unchanged.
    return {reinterpret_cast<const char*>(chars.data()), n};
}

template <class T> void Drop(std::vector<T>& v) {
    // Swapping with an empty vector frees the storage, which clear() would keep. A vector that
    // never allocated is left alone.
    if (v.capacity() != 0) std::vector<T>().swap(v);
}

// Everything of src but the elements, by the copy rules of Assign.
void CopyParts(TNumber& dest, const TNumber& src) {
    if (src.Has(nkLarge)) {
        // Only limbs up to HighIndex are copied, clamped to the source array size, and a HighIndex
        // of -1 copies none. The destination is zero-padded to at least LargeLimbs: e.g. HighIndex
        // 2 with LargeLimbs 8 gives 3 copied limbs and 5 zeros.
        int32_t used = std::min<int32_t>(src.HighIndex + 1, static_cast<int32_t>(src.Limbs.size()));
        if (used < 0) used = 0;
        dest.Limbs.assign(static_cast<size_t>(std::max(used, ValueState().LargeLimbs)), 0);
        std::copy_n(src.Limbs.begin(), used, dest.Limbs.begin());
        dest.Capacity = static_cast<int32_t>(dest.Limbs.size());
        dest.HighIndex = src.HighIndex;
        dest.Exponent = src.Exponent;
    } else if (dest.Has(nkLarge) || !dest.Limbs.empty()) {
        Drop(dest.Limbs);
        dest.Capacity = 0;
        dest.HighIndex = -1;
        dest.Exponent = 0;
    }
    dest.Value = src.Value;
    dest.IntValue = src.IntValue;
    // Digit strings are copied with texts: a copy of a half-read number must still hold it.
    if (src.Has(nkText | nkDigits)) {
        dest.Chars = src.Chars;
        // Capacity and HighIndex describe Chars for texts and digit strings, so here they replace
        // the limb values set above when src is also large.
        dest.Capacity = src.Capacity;
        dest.HighIndex = src.HighIndex;
        if (src.Has(nkDigits)) dest.Exponent = src.Exponent;
    } else if (!dest.Chars.empty()) {
        Drop(dest.Chars);
        // When src is large, Capacity and HighIndex were just set for its limbs and are kept.
        if (!src.Has(nkLarge)) {
            dest.Capacity = 0;
            dest.HighIndex = -1;
        }
    }
    dest.Negative = src.Negative;
    dest.Kind = src.Kind;
}

// Copies the elements of a field without recursion, so that deep nesting cannot exhaust
// the stack. Packed reals are shared, not copied.
void CopyItems(const TNumber& src, TFieldItems& out) {
    struct Job {
        const TNumber* From;
        TFieldItems* To;
    };
    // Each job pairs a source field with the element list to fill, and the vector serves as the
    // stack.
    std::vector<Job> jobs{{&src, &out}};
    while (!jobs.empty()) {
        Job job = jobs.back();
        jobs.pop_back();
        // A packed field shares its block of reals with the copy. MutableReals clones the block
        // later if either side writes.
        if (job.From->Items.IsPacked()) {
            job.To->ShareReals(job.From->Items);
            continue;
        }
        job.To->reserve(job.From->Items.size());
        for (const auto& item : job.From->Items) {
            auto copy = std::make_unique<TNumber>();
            // A null element becomes an empty TNumber in the copy, not a null pointer.
            if (item) {
                CopyParts(*copy, *item);
                // The copy's list is filled from a later job. Its address stays valid because the
                // TNumber is heap-owned by a unique_ptr and does not move when the outer vector
                // grows.
                if (item->Has(nkField)) jobs.push_back({item.get(), &copy->Items});
            }
            job.To->push_back(std::move(copy));
        }
    }
}

std::string RealRepr(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    char buf[64];
    // to_chars without a format gives the shortest text that reads back to the same double.
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

void AppendEscaped(std::string& out, const std::vector<uint8_t>& chars) {
    static const char hex[] = "0123456789ABCDEF";
    for (uint8_t c : chars) {
        // Quote and backslash get a backslash. Bytes outside printable ASCII become \x with two
        // upper-case hex digits, e.g. byte 10 gives \x0A.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Builds one line: the kind names joined by '|', any unknown kind bits in hex, then the content of
// each part that is set.
std::string DumpLine(const TNumber& v) {
    static const std::pair<TKind, const char*> names[] = {
        {nkReal, "real"},   {nkInteger, "integer"}, {nkField, "field"}, {nkDigits, "digits"},
        {nkLarge, "large"}, {nkBoolean, "boolean"}, {nkText, "text"},   {nkUndefined, "undefined"},
        {nkIndex, "index"}, {nkInvalid, "invalid"}};
    if (v.Kind == 0) return "empty";
    std::string out;
    TKind known = 0;
    for (auto [bit, name] : names) {
        // known collects every listed bit, so bits outside the table can be shown after the loop.
        known |= bit;
        if (!v.Has(bit)) continue;
        if (!out.empty()) out += '|';
        out += name;
    }
    if (TKind rest = v.Kind & ~known) {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, rest, 16);
        out += (out.empty() ? "0x" : "|0x") + std::string(buf, r.ptr);
    }
    // A boolean shows TRUE or FALSE only for 0 or 1. Other values fall through to the real form
    // when the real bit is set.
    if (v.Has(nkBoolean) && (v.Value == 0 || v.Value == 1))
        out += v.Value == 1 ? " TRUE" : " FALSE";
    else if (v.Has(nkReal))
        out += " " + RealRepr(v.Value);
    if (v.Has(nkInteger | nkIndex)) out += " " + std::to_string(v.IntValue);
    if (v.Has(nkText)) {
        out += " \"";
        AppendEscaped(out, v.Chars);
        out += '"';
    }
    if (v.Has(nkDigits)) {
        out += v.Negative ? " -" : " ";
        int n = std::min<int>(v.HighIndex + 1, static_cast<int>(v.Chars.size()));
        for (int i = 0; i < n; ++i)
            out += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[v.Chars[i] % 36];
        out += " exp " + std::to_string(v.Exponent);
    }
    if (v.Has(nkLarge)) {
        // The positional form only while it stays short; the limbs say the rest.
        if (v.Exponent >= -64 && v.Exponent <= 64) {
            TLargeText t = LargeToText(v, 10, 1 << 20);
            out += " " + t.Digits;
            if (t.Exponent != "0") out += "e" + t.Exponent;
        }
        out += v.Negative ? " [-" : " [";
        int top = std::min<int>(v.HighIndex, static_cast<int>(v.Limbs.size()) - 1);
        // Limbs are printed from the most significant one down, separated by blanks.
        for (int i = top; i >= 0; --i)
            out += (i == top ? "" : " ") + std::to_string(v.Limbs[i]);
        out += " exp " + std::to_string(v.Exponent) + "]";
    }
    if (v.Has(nkField)) out += " [" + std::to_string(v.Count()) + "]";
    return out;
}

} // namespace

TFieldItems::TFieldItems(TFieldItems&& o) noexcept
    : items_(std::move(o.items_)), packed_(std::move(o.packed_)) {
    // o's vector is cleared explicitly, so o holds no elements after the move.
    o.items_.clear();
}

TFieldItems& TFieldItems::operator=(TFieldItems&& o) noexcept {
    if (&o == this) return *this;
    // The old contents move into a local that is destroyed only at return, after o's contents have
    // been taken.
    TFieldItems old(std::move(*this));
    items_ = std::move(o.items_);
    packed_ = std::move(o.packed_);
    o.items_.clear();
    return *this;
}

TFieldItems& TFieldItems::operator=(TVector&& v) noexcept {
    TFieldItems old(std::move(*this));
    items_ = std::move(v);
    v.clear();
    return *this;
}

// Whatever is left is released by the value that held it (TNumber::ReleaseItems); elements
// still here are freed plainly.
TFieldItems::~TFieldItems() = default;

void TFieldItems::reserve(size_t n) {
    // A packed field grows its block of reals (cloned first if shared); any other field reserves
    // element pointers.
    if (packed_)
        MutableReals().reserve(n);
    else
        items_.reserve(n);
}

void TFieldItems::clear() noexcept {
    packed_.reset();
    items_.clear();
}

void TFieldItems::swap(TFieldItems& o) noexcept {
    items_.swap(o.items_);
    packed_.swap(o.packed_);
}

TFieldItems::TVector& TFieldItems::Elements() const {
    // Reading the elements of a packed field converts it: each real becomes a TSimple of kind
    // nkReal, and the block is no longer held by this list.
    if (packed_) {
        std::shared_ptr<TPacked> block = std::move(packed_);
        packed_.reset();
        items_.clear();
        items_.reserve(block->Reals.size());
        for (double x : block->Reals) {
            auto e = std::make_unique<TSimple>();
            e->Value = x;
            e->Kind = nkReal;
            items_.push_back(std::move(e));
        }
    }
    return items_;
}

std::vector<double>& TFieldItems::MutableReals() {
    // Copy-on-write: a block shared with another list is cloned without its Ascending link. A
    // block owned alone is kept but its Ascending link is dropped, since the caller gets write
    // access to the reals.
    if (packed_.use_count() > 1)
        packed_ = std::make_shared<TPacked>(TPacked{packed_->Reals, nullptr});
    else
        packed_->Ascending.reset();
    return packed_->Reals;
}

void TFieldItems::KeepAscending(const TFieldItems& sorted) const {
    // Links a different packed block, the sorted one, to this block for ShareAscending. Nothing is
    // linked when either list is unpacked or both hold the same block.
    if (packed_ && sorted.packed_ && sorted.packed_ != packed_) packed_->Ascending = sorted.packed_;
}

bool TFieldItems::ShareAscending(TFieldItems& out) const {
    // On success out drops its own elements and shares the linked sorted block.
    if (!packed_ || !packed_->Ascending) return false;
    out.items_.clear();
    out.packed_ = packed_->Ascending;
    return true;
}

void TFieldItems::SetReals(std::vector<double>&& reals) {
    items_.clear();
    packed_.reset();
    // An empty vector leaves no block, so the list is empty and unpacked.
    if (!reals.empty()) packed_ = std::make_shared<TPacked>(TPacked{std::move(reals), nullptr});
}

void TFieldItems::ReserveReals(size_t n) {
    // A block is created only for an empty unpacked list. A list of element pointers stays as it
    // is and reserves pointer slots.
    if (!packed_ && items_.empty()) packed_ = std::make_shared<TPacked>();
    reserve(size() + n);
}

void TFieldItems::ShareReals(const TFieldItems& o) {
    items_.clear();
    packed_ = o.packed_;
}

// Appending 1.5 to an empty list starts the block {1.5}. Once a list holds element pointers, each
// new real becomes a TSimple element instead.
void TFieldItems::AppendReal(double x) {
    if (packed_) {
        MutableReals().push_back(x);
    } else if (items_.empty()) {
        packed_ = std::make_shared<TPacked>(TPacked{{x}, nullptr});
    } else {
        auto e = std::make_unique<TSimple>();
        e->Value = x;
        e->Kind = nkReal;
        items_.push_back(std::move(e));
    }
}

int64_t TruncToInt64(long double x) {
    // The negated test also sends NaN to INT64_MIN, as well as any value outside [-2^63, 2^63).
    if (!(x >= Int64Low && x < Int64High)) return INT64_MIN;
    return static_cast<int64_t>(x);
}

// Rounds half to even. 2.5: floor 2, d 0.5, 2 even, gives 2. 3.5: floor 3, odd, gives 4. -2.5:
// floor -3, d 0.5, odd, gives -2.
int64_t RoundToInt64(long double x) {
    long double r = floorl(x);
    long double d = x - r; // exact: x and its floor share the exponent range
    if (d > 0.5L || (d == 0.5L && fmodl(r, 2.0L) != 0)) r += 1;
    return TruncToInt64(r);
}

/* number -> blanks [sign] (digits [. digits] | . digits) [(e|E) [sign] digits] */
bool ReadRealText(std::string_view text, long double& out) {
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    // Only one sign is taken. from_chars reads from start, after the sign, so value is a magnitude
    // and the sign is applied at the end.
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t start = i;
    int digits = 0, leadingWhole = 0;
    bool seenNonZero = false;
    // digits counts every whole digit; leadingWhole counts only those from the first non-zero one
    // on, e.g. "00120" gives 5 and 3.
    for (; i < n && IsDigit(text[i]); ++i, ++digits) {
        if (text[i] != '0') seenNonZero = true;
        if (seenNonZero) ++leadingWhole;
    }
    // A whole number of up to 19 digits is below 2^64: exact in 64 bits and in the extended
    // format, as the general reading would give it.
    if (i == n && digits > 0 && digits <= 19) {
        uint64_t whole = 0;
        for (size_t k = start; k < n; ++k)
            whole = whole * 10 + uint64_t(text[k] - '0');
        const long double value = static_cast<long double>(whole);
        out = negative ? -value : value;
        return true;
    }
    if (i < n && text[i] == '.')
        for (++i; i < n && IsDigit(text[i]); ++i)
            ++digits;
    // A lone "." or a string with no digits is not a number.
    if (digits == 0) return false;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        size_t expStart = i;
        for (; i < n && IsDigit(text[i]); ++i)
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        if (i == expStart) return false;
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return false;
    long double value = 0;
    auto r = std::from_chars(text.data() + start, text.data() + n, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the extended range: as large as infinity, or as small as zero.
        value = leadingWhole + exponent > 0 ? HUGE_VALL : 0.0L;
    } else if (r.ec != std::errc() || r.ptr != text.data() + n) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

TNumber::~TNumber() {
    ReleaseItems();
}

// Releases the elements without recursion, so that deep nesting cannot exhaust the stack.
void TNumber::ReleaseItems() {
    if (Items.IsPacked()) {
        Items.clear();
        return;
    }
    if (Items.empty()) return;
    TFieldItems items;
    std::vector<std::unique_ptr<TNumber>> work;
    // The elements are taken out first, so this value's list is already empty before any element
    // is destroyed.
    items.swap(Items);
    // drop moves an element's children onto work before freeing it. Each destructor then finds an
    // empty list, and no destruction recurses.
    auto drop = [&work](std::unique_ptr<TNumber>& item) {
        if (!item) return;
        item->DebugFlags |= DF::Released;
        if (!item->Items.IsPacked())
            for (auto& child : item->Items)
                work.push_back(std::move(child));
        item->Items.clear();
        item.reset();
    };
    for (auto& item : items)
        drop(item);
    while (!work.empty()) {
        std::unique_ptr<TNumber> item = std::move(work.back());
        work.pop_back();
        drop(item);
    }
}

void Release(std::unique_ptr<TNumber>& v) {
    if (!v) return;
    // Clear releases nested elements iteratively before the value itself is destroyed.
    v->Clear();
    v->DebugFlags |= DF::Released;
    v.reset();
}

void TNumber::NotifyTrace() const {
    if (IValueTrace* trace = ValueState().Trace) trace->ValueChanged(*this);
}

// Resets to the empty value (Kind 0) and frees all storage. Unlike most setters it does not call
// Changed.
void TNumber::Clear() {
    Value = 0;
    IntValue = 0;
    Drop(Chars);
    Drop(Limbs);
    if (!Items.empty()) ReleaseItems();
    Exponent = 0;
    Capacity = 0;
    HighIndex = -1;
    Negative = false;
    Kind = 0;
}

void TNumber::SetLength(int n) {
    // The field gets n fresh empty elements and is never packed; a negative n gives an empty
    // field.
    ReleaseItems();
    if (n < 0) n = 0;
    Items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        Items.push_back(std::make_unique<TNumber>());
    Kind = nkField;
}

void TNumber::SetReal(double x) {
    Clear();
    Value = x;
    Kind = nkReal;
    Changed();
}

void TNumber::SetInt(int64_t n) {
    Clear();
    // The integer is stored as a real. Beyond 2^53 it is rounded to the nearest double.
    Value = static_cast<double>(n);
    Kind = nkReal;
    Changed();
}

void TNumber::SetBoolean(bool b) {
    Clear();
    Value = b ? 1 : 0;
    Kind = nkReal | nkBoolean;
    Changed();
}

void TNumber::SetUndefined() {
    Clear();
    Kind = nkUndefined;
    Changed();
}

void TNumber::SetInvalid() {
    Clear();
    Kind = nkInvalid;
}

void TNumber::SetInteger(int32_t n) {
    // SetInteger and SetIndex neither clear other storage nor call Changed.
    IntValue = n;
    Kind = nkInteger;
}

void TNumber::SetIndex(int32_t n) {
    IntValue = n;
    // The index bit is added to the kind already set, so a value can be, e.g., real and index at
    // once.
    Kind |= nkIndex;
}

void TNumber::SetRealBits(double x) {
    Value = x;
    Kind |= nkReal;
}

void TNumber::SetText(std::string_view s) {
    Clear();
    Chars.assign(s.begin(), s.end());
    Capacity = static_cast<int32_t>(Chars.size());
    HighIndex = Capacity - 1;
    Kind = nkText;
}

namespace {

// Results of a loop of operations land in the same value: the limb array is reused. The
// caller sets every other field of a number.
template <class Limb> void PutLimbs(TNumber& v, const Limb* limbs, int count) {
    // Texts and elements are cleared, but the limb vector is set aside and put back, so its
    // allocation is reused.
    if (!v.Items.empty() || !v.Chars.empty()) {
        std::vector<uint16_t> buffer;
        buffer.swap(v.Limbs);
        v.Clear();
        v.Limbs.swap(buffer);
    }
    v.Value = 0;
    v.IntValue = 0;
    // The array is at least LargeLimbs long: e.g. 3 limbs with LargeLimbs 8 gives 3 copied limbs
    // and 5 zeros.
    size_t size = static_cast<size_t>(std::max(count, ValueState().LargeLimbs));
    v.Limbs.resize(size);
    // One pass over the few limbs of everyday precisions (no call to clear the rest).
    uint16_t* out = v.Limbs.data();
    for (size_t i = 0; i < size; ++i)
        out[i] = i < static_cast<size_t>(count) ? static_cast<uint16_t>(limbs[i]) : 0;
}

} // namespace

void TNumber::SetLarge(const uint16_t* limbs, int count, int32_t exponent, bool negative) {
    count = std::max(count, 0);
    PutLimbs(*this, limbs, count);
    FinishLarge(count, exponent, negative);
}

void TNumber::SetLarge(const uint32_t* limbs, int count, int32_t exponent, bool negative) {
    count = std::max(count, 0);
    PutLimbs(*this, limbs, count);
    FinishLarge(count, exponent, negative);
}

void TNumber::FinishLarge(int count, int32_t exponent, bool negative) {
    Capacity = static_cast<int32_t>(Limbs.size());
    // A count of 0 stores zero: HighIndex 0 over a zero limb, exponent 0 and never negative, the
    // form IsNull recognises.
    HighIndex = count == 0 ? 0 : count - 1;
    Exponent = count == 0 ? 0 : exponent;
    Negative = negative && count != 0;
    Kind = nkLarge;
    Changed();
}

void TNumber::AppendText(std::string_view s) {
    Chars.insert(Chars.end(), s.begin(), s.end());
    Capacity = static_cast<int32_t>(Chars.size());
    HighIndex = Capacity - 1;
}

void TNumber::AppendValueText(const TNumber& w) {
    if (!w.Has(nkText)) return;
    std::vector<uint8_t> tail = w.Chars; // w may be this value
    AppendText({reinterpret_cast<const char*>(tail.data()), tail.size()});
}

void TNumber::Assign(const TNumber& src) {
    if (&src == this) {
        // Self-assignment copies nothing but still notifies.
        Changed();
        return;
    }
    // Copy the elements first: src may itself be one of this value's elements.
    TFieldItems fresh;
    if (src.Has(nkField)) CopyItems(src, fresh);
    CopyParts(*this, src);
    // The old elements are released only after the copy is made. CopyParts leaves Items untouched,
    // so the fresh list replaces them whole.
    ReleaseItems();
    Items = std::move(fresh);
    Changed();
}

void TNumber::MoveFrom(TNumber& src) {
    if (&src == this) return;
    // src may be an element of this value: take everything out before releasing.
    TFieldItems items = std::move(src.Items);
    std::vector<uint8_t> chars = std::move(src.Chars);
    std::vector<uint16_t> limbs = std::move(src.Limbs);
    double value = src.Value;
    int32_t intValue = src.IntValue, exponent = src.Exponent, capacity = src.Capacity,
            highIndex = src.HighIndex;
    bool negative = src.Negative;
    TKind kind = src.Kind;
    // src is left as the empty value (Kind 0) and is not notified.
    src.Clear();
    ReleaseItems();
    Items = std::move(items);
    Chars = std::move(chars);
    Limbs = std::move(limbs);
    Value = value;
    IntValue = intValue;
    Exponent = exponent;
    Capacity = capacity;
    HighIndex = highIndex;
    Negative = negative;
    Kind = kind;
    Changed();
}

int TNumber::Depth() const {
    int depth = 0;
    // Follows first elements downward: a field whose first element is a packed field of reals
    // gives 2, because a packed level ends the walk.
    for (const TNumber* v = this; v && v->Count() > 0; v = v->Items[0].get()) {
        ++depth;
        if (v->Items.IsPacked()) break; // its elements are reals
    }
    return depth;
}

long double TNumber::AsReal() const {
    // Kinds are checked in the order real, integer or index, large. A field sets an error and,
    // like any other kind, yields 0.
    if (Has(nkReal)) return Value;
    if (Has(nkInteger | nkIndex)) return IntValue;
    if (Has(nkLarge)) return LargeToReal(*this);
    if (Has(nkField)) SetErrorKeepPosition(ErrFieldNotApplicable);
    return 0;
}

int32_t TNumber::AsInteger() const {
    if (Has(nkInteger | nkIndex)) return IntValue;
    // Narrowed modulo 2^32 like the 32-bit store of a 64-bit integer.
    if (Has(nkReal)) return static_cast<int32_t>(TruncToInt64(Value));
    if (Has(nkField)) {
        SetErrorKeepPosition(ErrFieldNotApplicable);
        return 0;
    }
    // Large values go through the real form, so digits beyond its precision are lost before
    // truncation.
    if (Has(nkLarge)) return static_cast<int32_t>(TruncToInt64(LargeToReal(*this)));
    return 0;
}

bool TNumber::ReadDouble(long double& out) const {
    if (Has(nkReal)) {
        out = Value;
        return true;
    }
    if (Has(nkLarge)) {
        out = LargeToReal(*this);
        return true;
    }
    if (Has(nkText)) {
        // Text is trimmed at its end and parsed by ReadRealText; only text can fail. Integers and
        // indexes give IntValue, and any other kind gives 0.
        if (ReadRealText(TrimmedText(Chars), out)) return true;
        SetErrorKeepPosition(ErrInvalidNumberChar);
        return false;
    }
    out = Has(nkInteger | nkIndex) ? IntValue : 0;
    return true;
}

bool TNumber::ToDouble(long double& out) {
    if (ReadDouble(out)) return true;
    // On failure the value is cleared to empty.
    Clear();
    return false;
}

std::string TNumber::GetText() const {
    if (!Has(nkText)) return {};
    return {reinterpret_cast<const char*>(Chars.data()), Chars.size()};
}

bool TNumber::IsNull() const {
    // A real is null within NullTolerance, and a large is null with no limbs or one zero limb. A
    // value with none of the listed bits throws.
    if (Has(nkReal)) return fabsl(AsReal()) < NullTolerance;
    if (Has(nkLarge)) return HighIndex < 0 || (HighIndex == 0 && (Limbs.empty() || Limbs[0] == 0));
    if (Has(nkUndefined)) return false;
    if (Has(nkInteger)) return AsInteger() == 0;
    throw std::runtime_error("Undefined type in Null Test");
}

/* digits -> {not digit, letter or "."} {digit | letter | "."} */
bool TNumber::ParseDigits(std::string_view text, int radix) {
    bool ok = true;
    // A radix below 2 falls back to 10; above 36 sets ErrRadixRange.
    if (radix < 2) radix = 10;
    if (radix > 36) {
        SetErrorCode(ErrRadixRange);
        ok = false;
    }
    Clear();
    // Chars holds one digit value per byte and is sized for the text or for LargeDigits, whichever
    // is more.
    Capacity = std::max<int32_t>(ValueState().LargeDigits, static_cast<int32_t>(text.size()));
    Chars.assign(static_cast<size_t>(Capacity), 0);
    Kind = nkDigits;

    size_t i = 0;
    // Characters before the first digit or dot form a prefix: '-' makes the number negative, '$'
    // sets radix 16, and others are skipped. E.g. "-$1F" reads 1F in hex, negative.
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (DigitValue(c) >= 0 || c == '.') break;
        if (c == '-') Negative = true;
        if (c == '$') radix = 16;
    }
    int count = 0;
    bool fraction = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            if (fraction) {
                SetErrorCode(ErrWrongDot);
                ok = false;
                break;
            }
            fraction = true;
            continue;
        }
        int d = DigitValue(c);
        if (d < 0 || d >= radix) {
            SetErrorCode(ErrInvalidNumberChar);
            ok = false;
            break;
        }
        Chars[static_cast<size_t>(count++)] = static_cast<uint8_t>(d);
        // Exponent counts fraction digits downward: "12.34" stores 1,2,3,4 with exponent -2.
        if (fraction) --Exponent;
    }
    HighIndex = count - 1;
    // Only decimal digits are converted to limbs here; other radixes stay a digit string.
    if (ok && radix == 10) DigitsToLimbs(*this);
    return ok;
}

int PairClass(const TNumber& left, const TNumber& right) {
    // Bits shared by both sides decide first, in the order boolean, real, large, text. A boolean
    // (real|boolean) paired with a real gives pcReals. Any other shared bit gives pcOther, and
    // only disjoint large/real pairs get a mixed class.
    auto both = [&](TKind k) { return left.Has(k) && right.Has(k); };
    if (both(nkBoolean)) return pcBooleans;
    if (both(nkReal)) return pcReals;
    if (both(nkLarge)) return pcLarges;
    if (both(nkText)) return pcTexts;
    if (left.Kind & right.Kind) return pcOther;
    if (left.Has(nkLarge) && right.Has(nkReal)) return pcLargeReal;
    if (left.Has(nkReal) && right.Has(nkLarge)) return pcRealLarge;
    return pcOther;
}

std::string DumpValue(const TNumber& v) {
    struct Frame {
        const TNumber* Value;
        int Indent;
    };
    std::string out;
    std::vector<Frame> stack{{&v, 0}};
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        out.append(static_cast<size_t>(f.Indent) * 2, ' ');
        out += f.Value ? DumpLine(*f.Value) : "null";
        out += '\n';
        if (!f.Value || !f.Value->Has(nkField)) continue;
        // Children are pushed last-first so they print in order, each indented two spaces per
        // level. A null element prints "null".
        for (int i = f.Value->Count() - 1; i >= 0; --i)
            stack.push_back({f.Value->Items[static_cast<size_t>(i)].get(), f.Indent + 1});
    }
    return out;
}

} // namespace quorbel
