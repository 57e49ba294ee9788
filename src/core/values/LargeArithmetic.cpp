// Addition, subtraction, multiplication and division of high-precision numbers.
//
// Every operation works on magnitudes in base 10000 and writes its result through StoreLarge,
// which keeps the result length (the longer operand, at least LargeLimbs limbs) and rounds
// half up at the highest dropped limb. Division up to 4 000 digits is long division in words
// of 16 digits; beyond that it multiplies by a reciprocal: seeded from the reciprocal table,
// refined by Newton steps that double the correct limbs each time (each step multiplying only as
// many limbs as it makes right) until it holds half the quotient; the remainder of that first
// quotient, times the same reciprocal, corrects it, and the remainder then proves the last
// limb exact.

#include <algorithm>
#include <cmath>
#include <optional>

#include "calc/Errors.h"
#include "values/Large.h"
#include "values/LargeView.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

using large::Base;
using large::TInt;
using large::TLimbView;
using large::TSmallBuffer;

// Rounds of quotient correction before the reciprocal is refined once more.
constexpr int MaxCorrections = 8;
// Refinements of the reciprocal beyond the planned ones before the division gives up.
constexpr int MaxExtraRefinements = 4;

int UsedLimbs(const TNumber& v) {
    return std::min(v.HighIndex + 1, static_cast<int>(v.Limbs.size()));
}

int ResultLimbs(const TNumber& a, const TNumber& b) {
    return std::max({ValueState().LargeLimbs, UsedLimbs(a), UsedLimbs(b)});
}

// Limbs paired into words of base 10^8: a product of two words is below 10^16, so a column
// of up to this many of them, with its carry, still fits in 64 bits.
constexpr size_t MaxWordColumn = 1000;
constexpr uint64_t WordBase = uint64_t{Base} * Base;
// Operands of up to this many words multiply with fixed bounds.
constexpr size_t SmallWords = 4;

// Long multiplications look at the break flag every so many columns, so that a break during
// one (or during a division by the reciprocal, which is made of them) ends it soon; products
// at everyday precisions have far fewer columns. Long division looks every so many words of
// its quotient, which at everyday precisions has fewer.
constexpr size_t PollEvery = 64;

bool BreakFlag() {
    return ProgramState().BreakRequested.load(std::memory_order_relaxed);
}

// The flag seen: the operation ends with error 115.
bool BreakRequested() {
    if (!BreakFlag()) return false;
    SetErrorKeepPosition(ErrUserBreak);
    return true;
}

template <class T> void ToWords(const T* limbs, size_t n, uint64_t* words) {
    for (size_t k = 0; 2 * k < n; ++k)
        words[k] = limbs[2 * k] + (2 * k + 1 < n ? uint64_t{Base} * limbs[2 * k + 1] : 0);
}

// The product column by column, each column's words summed with the carry of the one below;
// it starts at limb offset of out, the limbs below are 0. False when a break broke it off
// (out is then no product).
template <class A, class B>
bool MulInto(const A* a, size_t na, const B* b, size_t nb, TInt& out, size_t offset = 0) {
    size_t wa = (na + 1) / 2, wb = (nb + 1) / 2, n = wa + wb;
    if (na == 0 || nb == 0) {
        out.Zeros(0);
        return true;
    }
    if (wa <= SmallWords && wb <= SmallWords) {
        // Everyday precisions (up to 32 digits an operand): fixed bounds that the compiler
        // unrolls; the zero words above the operands add nothing.
        uint64_t x[SmallWords] = {}, y[SmallWords] = {};
        ToWords(a, na, x);
        ToWords(b, nb, y);
        out.Overwrite(offset + 4 * SmallWords);
        std::fill_n(out.Data(), offset, 0);
        uint32_t* r = out.Data() + offset;
        uint64_t carry = 0;
        for (size_t k = 0; k + 1 < 2 * SmallWords; ++k) {
            uint64_t sum = carry;
            for (size_t i = 0; i < SmallWords; ++i)
                if (i <= k && k - i < SmallWords) sum += x[i] * y[k - i];
            carry = sum / WordBase;
            auto word = static_cast<uint32_t>(sum - carry * WordBase);
            r[2 * k] = word % Base;
            r[2 * k + 1] = word / Base;
        }
        auto top = static_cast<uint32_t>(carry);
        r[4 * SmallWords - 2] = top % Base;
        r[4 * SmallWords - 1] = top / Base;
        return true;
    }
    if (std::min(wa, wb) > MaxWordColumn) {
        // Beyond some 8000 digits, limb by limb.
        out.Zeros(offset + na + nb);
        TSmallBuffer<uint64_t, 8> columns(na + nb);
        for (size_t i = 0; i < na; ++i) {
            if (i % PollEvery == 0 && BreakFlag()) return false;
            for (size_t j = 0; j < nb; ++j)
                columns[i + j] += uint64_t{a[i]} * b[j];
        }
        uint64_t carry = 0;
        for (size_t k = 0; k < na + nb; ++k) {
            uint64_t sum = columns[k] + carry;
            out[offset + k] = static_cast<uint32_t>(sum % Base);
            carry = sum / Base;
        }
        return true;
    }
    TSmallBuffer<uint64_t, 64> words;
    words.Overwrite(n);
    uint64_t *x = words.Data(), *y = x + wa;
    ToWords(a, na, x);
    ToWords(b, nb, y);
    out.Overwrite(offset + 2 * n);
    std::fill_n(out.Data(), offset, 0);
    uint32_t* r = out.Data() + offset;
    uint64_t carry = 0;
    for (size_t k = 0; k + 1 < n; ++k) {
        if (k % PollEvery == PollEvery - 1 && BreakFlag()) return false;
        uint64_t sum = carry;
        size_t first = k >= wb ? k - wb + 1 : 0, last = std::min(k, wa - 1);
        for (size_t i = first; i <= last; ++i)
            sum += x[i] * y[k - i];
        carry = sum / WordBase;
        auto word = static_cast<uint32_t>(sum - carry * WordBase);
        r[2 * k] = word % Base;
        r[2 * k + 1] = word / Base;
    }
    // The top word holds the last carry, which is below 10^8.
    auto top = static_cast<uint32_t>(carry);
    r[2 * n - 2] = top % Base;
    r[2 * n - 1] = top / Base;
    return true;
}

// The product of the top keepA limbs of a and the top keepB limbs of b (the limbs below
// taken as 0); zero limbs at the low end cost nothing.
void MulTop(const TInt& a, size_t keepA, const TInt& b, size_t keepB, TInt& out) {
    size_t la = a.Size() > keepA ? a.Size() - keepA : 0;
    size_t lb = b.Size() > keepB ? b.Size() - keepB : 0;
    while (la < a.Size() && a[la] == 0)
        ++la;
    while (lb < b.Size() && b[lb] == 0)
        ++lb;
    MulInto(a.Data() + la, a.Size() - la, b.Data() + lb, b.Size() - lb, out, la + lb);
    out.Trim();
}

void Mul(const TInt& a, const TInt& b, TInt& out) {
    MulTop(a, a.Size(), b, b.Size(), out);
}

int Compare(const TInt& a, const TInt& b) {
    size_t na = a.Size(), nb = b.Size();
    while (na > 0 && a[na - 1] == 0)
        --na;
    while (nb > 0 && b[nb - 1] == 0)
        --nb;
    if (na != nb) return na < nb ? -1 : 1;
    for (size_t i = na; i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// x += y * Base^offset
void AddShifted(TInt& x, const TInt& y, size_t offset) {
    if (x.Size() < y.Size() + offset + 1) x.Resize(y.Size() + offset + 1);
    uint32_t carry = 0;
    size_t i = 0;
    for (; i < y.Size() || carry; ++i) {
        if (offset + i >= x.Size()) x.Resize(offset + i + 1);
        uint32_t s = x[offset + i] + (i < y.Size() ? y[i] : 0) + carry;
        x[offset + i] = s % Base;
        carry = s / Base;
    }
    x.Trim();
}

// x -= y, x >= y
void Subtract(TInt& x, const TInt& y) {
    int32_t borrow = 0;
    for (size_t i = 0; i < x.Size(); ++i) {
        int32_t d =
            static_cast<int32_t>(x[i]) - (i < y.Size() ? static_cast<int32_t>(y[i]) : 0) - borrow;
        borrow = d < 0;
        x[i] = static_cast<uint32_t>(d + (borrow ? static_cast<int32_t>(Base) : 0));
        if (i >= y.Size() && !borrow) break;
    }
    x.Trim();
}

// The limbs of x from limb offset on.
void ShiftDown(const TInt& x, size_t offset, TInt& out) {
    size_t n = x.Size() > offset ? x.Size() - offset : 0;
    out.Overwrite(n);
    std::copy_n(x.Data() + offset, n, out.Data());
    out.Trim();
}

void FromView(const TLimbView& v, TInt& out, size_t offset = 0) {
    out.Overwrite(offset + static_cast<size_t>(v.N));
    std::fill_n(out.Data(), offset, 0);
    std::copy_n(v.P, v.N, out.Data() + offset);
}

bool StoreView(TNumber& result, const TLimbView& v, bool negative, int limit) {
    TInt limbs;
    FromView(v, limbs);
    return large::StoreLarge(result, limbs, v.E, negative, limit);
}

// A number below the lowest limb that can change the rounded result of an addition or
// subtraction with big leaves big as it is.
bool Negligible(const TLimbView& big, const TLimbView& small, int limit) {
    return small.Top() < big.Top() - limit - 2;
}

bool AddMagnitudes(TNumber& result, const TLimbView& a, const TLimbView& b, bool negative,
                   int limit) {
    if (Negligible(a, b, limit)) return StoreView(result, a, negative, limit);
    if (Negligible(b, a, limit)) return StoreView(result, b, negative, limit);
    int64_t low = std::min(a.E, b.E);
    size_t size = static_cast<size_t>(std::max(a.Top(), b.Top()) - low + 2);
    TInt sum;
    sum.Overwrite(size);
    uint32_t carry = 0;
    for (size_t i = 0; i < size; ++i) {
        int64_t position = low + static_cast<int64_t>(i);
        uint32_t x = carry;
        if (position >= a.E && position <= a.Top()) x += a.P[position - a.E];
        if (position >= b.E && position <= b.Top()) x += b.P[position - b.E];
        carry = x >= Base;
        sum[i] = carry ? x - Base : x;
    }
    return large::StoreLarge(result, sum, low, negative, limit);
}

// |big| > |small|
bool SubtractMagnitudes(TNumber& result, const TLimbView& big, const TLimbView& small,
                        bool negative, int limit) {
    if (Negligible(big, small, limit)) return StoreView(result, big, negative, limit);
    int64_t low = std::min(big.E, small.E);
    size_t size = static_cast<size_t>(big.Top() - low + 1);
    TInt diff(size);
    for (int i = 0; i < big.N; ++i)
        diff[static_cast<size_t>(big.E - low + i)] = big.P[i];
    int32_t borrow = 0;
    for (size_t i = 0; i < size; ++i) {
        int64_t position = low + static_cast<int64_t>(i);
        int32_t s = position >= small.E && position <= small.Top()
                        ? small.P[static_cast<size_t>(position - small.E)]
                        : 0;
        int32_t d = static_cast<int32_t>(diff[i]) - s - borrow;
        borrow = d < 0;
        diff[i] = static_cast<uint32_t>(d + (borrow ? static_cast<int32_t>(Base) : 0));
    }
    return large::StoreLarge(result, diff, low, negative, limit);
}

// Calls f with the limb views of a and b; operands with an exponent that is no multiple of 4
// are normalised on copies first.
template <class F> bool WithViews(const TNumber& a, const TNumber& b, F f) {
    if (a.Exponent % 4 == 0 && b.Exponent % 4 == 0) return f(large::ViewOf(a), large::ViewOf(b));
    std::optional<TNumber> scratchA, scratchB;
    return f(large::NormalisedView(a, scratchA), large::NormalisedView(b, scratchB));
}

// a + b, with b's sign flipped for a subtraction.
bool AddSigned(TNumber& result, const TNumber& a, const TNumber& b, bool subtract) {
    return WithViews(a, b, [&](TLimbView va, TLimbView vb) {
        // A null operand gives the other.
        if (vb.Zero()) {
            result.Assign(a);
            return true;
        }
        if (va.Zero()) {
            bool negative = b.Negative != subtract;
            result.Assign(b);
            result.Negative = negative;
            return true;
        }
        vb.Negative = vb.Negative != subtract;
        int limit = ResultLimbs(a, b);
        if (va.Negative == vb.Negative) return AddMagnitudes(result, va, vb, va.Negative, limit);
        int order = large::CompareMagnitude(va, vb);
        if (order == 0) {
            large::StoreLargeZero(result);
            return true;
        }
        if (order > 0) return SubtractMagnitudes(result, va, vb, va.Negative, limit);
        return SubtractMagnitudes(result, vb, va, vb.Negative, limit);
    });
}

// One Newton step for x ~ Base^(n + w) / B, whose top good limbs are right:
// x += x (Base^(n + w) - B x) / Base^(n + w). The correction is a factor Base^-good smaller
// than x, so good + 2 limbs of each of its factors give it to well below a unit of x.
void RefineReciprocal(const TInt& b, size_t w, TInt& x, int good) {
    size_t scale = b.Size() + w;
    TInt bx, gap, correction, step;
    // B x matters down to some 2 good limbs below its top, which the top limbs of B and x
    // give: each step works at twice the precision of the one before, not at full length.
    const size_t keepProduct = 2 * static_cast<size_t>(good) + 4;
    MulTop(b, keepProduct, x, keepProduct, bx);
    // gap = |Base^scale - B x|; B x is trimmed, so it lies below Base^scale when it is shorter.
    bool below = bx.Size() <= scale;
    if (below) {
        gap.Overwrite(scale);
        uint32_t borrow = 0;
        for (size_t i = 0; i < scale; ++i) {
            uint32_t d = (i < bx.Size() ? bx[i] : 0) + borrow;
            borrow = d != 0;
            gap[i] = borrow ? Base - d : 0;
        }
        gap.Trim();
    } else {
        TInt one(scale + 1);
        one[scale] = 1;
        gap = bx;
        Subtract(gap, one);
    }
    size_t keep = static_cast<size_t>(good) + 2;
    MulTop(x, keep, gap, keep, correction);
    ShiftDown(correction, scale, step);
    if (below) {
        AddShifted(x, step, 0);
    } else if (Compare(x, step) > 0) {
        Subtract(x, step);
    }
}

// x ~ Base^(n + w) / B. The seed is the table entry for the four leading digits of B,
// sharpened in extended precision by the digits that follow; it is good to about 16 digits.
// Returns the number of limbs that are then right (a lower bound).
int SeedReciprocal(const TInt& b, size_t w, TInt& x) {
    size_t n = b.Size();
    long double leading = 0, unit = 1; // B / Base^(n - 1), in [1, 10000)
    for (size_t i = 0; i < std::min<size_t>(n, 5); ++i, unit /= Base)
        leading += b[n - 1 - i] * unit;
    long double scaled = leading;
    long double tens = 1;
    while (scaled < 1000) {
        scaled *= 10;
        tens *= 10;
    }
    // Whole parts go through double: an extended-to-integer conversion switches the rounding
    // mode of the FPU each time, which costs more than the rest of the seed.
    int d = std::clamp(static_cast<int>(static_cast<double>(scaled)), 1000, 9999);
    long double y = ValueState().Reciprocals[static_cast<size_t>(d - 1000)] * tens / 1e6L;
    for (int i = 0; i < 4; ++i)
        y = y * (2 - leading * y);
    // y ~ 1 / leading in (1e-4, 1]; x = y Base^(w + 1), its six leading limbs.
    x.Zeros(w + 2);
    long double z = y;
    for (size_t k = 0; k < 6 && k <= w + 1; ++k) {
        int64_t whole = static_cast<int64_t>(static_cast<double>(z));
        if (whole > z) --whole; // double rounded up to the next integer
        x[w + 1 - k] = static_cast<uint32_t>(std::clamp<int64_t>(whole, 0, Base - 1));
        z = (z - whole) * Base;
    }
    x.Trim();
    return 4;
}

// Brings Q to floor(S / B) given X ~ Base^scale / B: each round estimates the remainder's
// quotient with the reciprocal and takes it off; false when that does not settle.
bool CorrectQuotient(TInt& q, const TInt& shiftedA, const TInt& b, const TInt& x, size_t scale) {
    TInt rest, product, estimate, step;
    Mul(q, b, product);
    bool negative = Compare(product, shiftedA) > 0; // rest = |S - Q B|
    rest = negative ? product : shiftedA;
    Subtract(rest, negative ? shiftedA : product);
    for (int round = 0; round < MaxCorrections; ++round) {
        if (!negative && Compare(rest, b) < 0) return true;
        // A few limbs of the reciprocal give the few limbs of the step.
        MulTop(rest, rest.Size(), x, 5, product);
        ShiftDown(product, scale, step);
        if (step.Size() == 0) {
            step.Zeros(1);
            step[0] = 1;
        }
        if (negative) {
            if (Compare(q, step) < 0) return false;
            Subtract(q, step);
        } else {
            AddShifted(q, step, 0);
        }
        // rest := rest -+ step B, keeping its sign apart.
        Mul(step, b, product);
        bool shrinks = Compare(rest, product) >= 0;
        if (shrinks) {
            Subtract(rest, product);
        } else {
            Subtract(product, rest);
            rest = product;
            negative = !negative;
        }
    }
    return false;
}

// Long division works in words of four limbs (base 10^16); a product of two words is below
// 10^32 and is taken in 128 bits.
constexpr uint64_t QuadBase = WordBase * WordBase;
using Wide = unsigned __int128;

// (high 2^64 + low) / d and its remainder, for high < d: the quotient fits in 64 bits, which
// one hardware division gives where the compiler would call a 128-bit division routine.
inline uint64_t DivideWide(uint64_t high, uint64_t low, uint64_t d, uint64_t& rest) {
#if defined(__x86_64__)
    uint64_t quotient;
    asm("divq %[d]" : "=a"(quotient), "=d"(rest) : "a"(low), "d"(high), [d] "rm"(d) : "cc");
    return quotient;
#else
    const Wide x = (Wide{high} << 64) | low;
    rest = static_cast<uint64_t>(x % d);
    return static_cast<uint64_t>(x / d);
#endif
}

// floor(y 2^64 / 10^16) or one less, for y < 10^16: the high word of x times that is the
// quotient of x y by 10^16 or one less, so that a product splits into its two words with two
// multiplications and one correction instead of a division. 2^64 / 10^16 is 1844 and a
// fraction, which a 64-bit multiplier holds to a unit.
inline uint64_t QuadReciprocal(uint64_t y) {
    constexpr uint64_t Fraction =
        static_cast<uint64_t>((Wide{(Wide{1} << 64) % QuadBase} << 64) / QuadBase);
    return 1844 * y + static_cast<uint64_t>((Wide{y} * Fraction) >> 64);
}

// x y = high 10^16 + low, low < 10^16, for x, y < 10^16 with scaled = QuadReciprocal(y).
inline uint64_t SplitProduct(uint64_t x, uint64_t y, uint64_t scaled, uint64_t& low) {
    uint64_t high = static_cast<uint64_t>((Wide{x} * scaled) >> 64);
    low = x * y - high * QuadBase;
    if (low >= QuadBase) {
        low -= QuadBase;
        ++high;
    }
    return high;
}

// Up to eight limbs (a short operand) as two words.
inline void ToTwoQuads(const TLimbView& v, uint64_t* words) {
    constexpr uint64_t Scale[4] = {1, Base, uint64_t{Base} * Base, uint64_t{Base} * Base * Base};
    words[0] = words[1] = 0;
    for (int i = 0; i < 8; ++i)
        if (i < v.N) words[i / 4] += v.P[i] * Scale[i % 4];
}

// s = carried 10^16 + the word returned, for s < 4 10^16.
inline uint64_t CarryQuad(uint64_t s, uint64_t& carried) {
    carried = (s >= QuadBase) + (s >= 2 * QuadBase) + (s >= 3 * QuadBase);
    return s - carried * QuadBase;
}

// The 16 limbs of the product of two magnitudes of up to eight limbs each, in words of 16
// digits: four products, each split into its two words, and three columns.
void ShortProduct(const TLimbView& a, const TLimbView& b, uint32_t* r) {
    uint64_t x[2], y[2], low[4], high[4];
    ToTwoQuads(a, x);
    ToTwoQuads(b, y);
    const uint64_t scaled[2] = {QuadReciprocal(y[0]), QuadReciprocal(y[1])};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            high[2 * i + j] = SplitProduct(x[i], y[j], scaled[j], low[2 * i + j]);
    uint64_t words[4], carry;
    words[0] = low[0];
    words[1] = CarryQuad(high[0] + low[1] + low[2], carry);
    words[2] = CarryQuad(high[1] + high[2] + low[3] + carry, carry);
    words[3] = high[3] + carry;
    for (int k = 0; k < 4; ++k) {
        const auto lower = static_cast<uint32_t>(words[k] % WordBase);
        const auto upper = static_cast<uint32_t>(words[k] / WordBase);
        r[4 * k] = lower % Base;
        r[4 * k + 1] = lower / Base;
        r[4 * k + 2] = upper % Base;
        r[4 * k + 3] = upper / Base;
    }
}

// The limbs of a number from limb offset on (the ones below it zero) as count words of four:
// limb by limb up to the first whole word, then four limbs a word, the rest limb by limb.
void ToQuads(const uint16_t* limbs, size_t n, size_t offset, uint64_t* words, size_t count) {
    constexpr uint64_t Scale[4] = {1, Base, uint64_t{Base} * Base, uint64_t{Base} * Base * Base};
    std::fill_n(words, count, 0);
    uint64_t* word = words + offset / 4;
    size_t i = 0;
    if (offset % 4 != 0) {
        for (size_t r = offset % 4; r < 4 && i < n; ++r, ++i)
            *word += limbs[i] * Scale[r];
        ++word;
    }
    for (; i + 4 <= n; i += 4, ++word)
        *word = limbs[i] + Base * (limbs[i + 1] + Base * (limbs[i + 2] + Scale[1] * limbs[i + 3]));
    for (size_t r = 0; i < n; ++r, ++i)
        *word += limbs[i] * Scale[r];
}

// x = x f, the carry out of the top word returned.
uint64_t MultiplyQuads(uint64_t* x, size_t n, uint64_t f) {
    const uint64_t scaled = QuadReciprocal(f);
    uint64_t carry = 0;
    for (size_t k = 0; k < n; ++k) {
        uint64_t low;
        uint64_t high = SplitProduct(x[k], f, scaled, low);
        low += carry;
        if (low >= QuadBase) {
            low -= QuadBase;
            ++high;
        }
        x[k] = low;
        carry = high;
    }
    return carry;
}

// u[j .. j + n] -= guess v, v normalised and guess at most one too large; false when it was
// (u is then put right by adding v back). The products split with v's reciprocals.
bool SubtractMultiple(uint64_t* u, const uint64_t* v, const uint64_t* scaled, size_t n,
                      uint64_t guess) {
    constexpr auto W = static_cast<int64_t>(QuadBase);
    uint64_t borrow = 0;
    for (size_t i = 0; i < n; ++i) {
        uint64_t low;
        const uint64_t high = SplitProduct(guess, v[i], scaled[i], low);
        // Down to -2W: two wraps at most.
        const int64_t t =
            static_cast<int64_t>(u[i]) - static_cast<int64_t>(low) - static_cast<int64_t>(borrow);
        const int64_t wraps = (t < 0) + (t < -W);
        u[i] = static_cast<uint64_t>(t + wraps * W);
        borrow = high + static_cast<uint64_t>(wraps);
    }
    const int64_t t = static_cast<int64_t>(u[n]) - static_cast<int64_t>(borrow);
    if (t >= 0) {
        u[n] = static_cast<uint64_t>(t);
        return true;
    }
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t y = u[i] + v[i] + carry;
        carry = y >= QuadBase;
        u[i] = y - carry * QuadBase;
    }
    u[n] = static_cast<uint64_t>(t + static_cast<int64_t>(carry));
    return false;
}

// The words of floor(U / B) below the top one, which is 0, for a divisor B of two words (up
// to 32 digits; v1 not 0) that 128 bits hold, with the remainder in 128 bits. Each word is
// estimated with a reciprocal of B, as with a constant divisor: the partial dividend X (up to
// 161 bits) shifted down to its top 55 bits, t, times mu ~ 2^(L + 62) / B, where B has L
// bits, and shifted down by 63, is the quotient word or one or two less; the remainder,
// which 128 bits hold though X does not, decides. No step waits for a division. False when
// a break broke it off.
bool DivideByTwoWords(const uint64_t* u, size_t m, uint64_t v0, uint64_t v1, uint64_t* words) {
    const Wide b = Wide{v1} * QuadBase + v0;
    const auto top = static_cast<uint64_t>(b >> 64);
    const int bits =
        top != 0 ? 128 - __builtin_clzll(top) : 64 - __builtin_clzll(static_cast<uint64_t>(b));
    const int shift = bits - 1; // 53 to 106
    // mu = floor(2^126 / (h + 1)) for h the top 64 bits of B shifted up to bit 127: at most
    // three below 2^190 / (B 2^(128 - L)) = 2^(L + 62) / B.
    const uint64_t h = static_cast<uint64_t>((b << (128 - bits)) >> 64);
    uint64_t rest64;
    const uint64_t mu =
        h == ~uint64_t{0} ? uint64_t{1} << 62 : DivideWide(uint64_t{1} << 62, 0, h + 1, rest64);
    Wide rest = u[m - 1];
    for (size_t k = m - 1; k-- > 0;) {
        if (k % PollEvery == PollEvery - 1 && BreakFlag()) return false;
        // X = rest 10^16 + u[k] < B 10^16: its low 64 bits, and the rest above them.
        const Wide low = Wide{static_cast<uint64_t>(rest)} * QuadBase + u[k];
        const Wide high =
            Wide{static_cast<uint64_t>(rest >> 64)} * QuadBase + static_cast<uint64_t>(low >> 64);
        const Wide x = (high << 64) | static_cast<uint64_t>(low); // X modulo 2^128
        const uint64_t t = shift >= 64 ? static_cast<uint64_t>(high >> (shift - 64))
                                       : static_cast<uint64_t>(x >> shift);
        uint64_t q = static_cast<uint64_t>((Wide{t} * mu) >> 63);
        Wide r = x - Wide{q} * b;
        for (int i = 0; i < 2; ++i) {
            const bool over = r >= b;
            q += over;
            r -= over ? b : 0;
        }
        words[k] = q;
        rest = r;
    }
    return true;
}

// Q = floor(A Base^s / B) by long division in words of four limbs (base 10^16, products in
// 128 bits), a word of Q a step: each word is estimated from the top words of the remainder
// and the divisor, normalised so that the estimate is at most two too large, then checked
// against the next word, and the rare one still too large is put right by adding B back.
// False when a break broke it off (long quotients look at the flag every so many words).
bool LongDivide(const TLimbView& a, size_t s, const TLimbView& b, TInt& q) {
    const size_t na = static_cast<size_t>(a.N), nb = static_cast<size_t>(b.N);
    const size_t m = (na + s + 3) / 4, n = (nb + 3) / 4, count = m - n + 1;
    // The remainder's words (one more for the scaling's carry), the divisor's, their
    // reciprocals and the quotient's, in one buffer.
    TSmallBuffer<uint64_t, 128> buffer;
    buffer.Overwrite(m + 1 + 2 * n + count);
    uint64_t *u = buffer.Data(), *v = u + m + 1, *scaled = v + n, *words = scaled + n;
    ToQuads(a.P, na, s, u, m);
    ToQuads(b.P, nb, 0, v, n);
    u[m] = 0;
    if (n == 1) {
        uint64_t rest = 0;
        for (size_t k = m; k-- > 0;) {
            if (k % PollEvery == PollEvery - 1 && BreakFlag()) return false;
            const Wide x = Wide{rest} * QuadBase + u[k];
            words[k] =
                DivideWide(static_cast<uint64_t>(x >> 64), static_cast<uint64_t>(x), v[0], rest);
        }
    } else if (n == 2) {
        if (!DivideByTwoWords(u, m, v[0], v[1], words)) return false;
    } else {
        // Scaled by f, the divisor's top word is at least 10^16 / 2 and B f keeps n words.
        const uint64_t f = QuadBase / (v[n - 1] + 1);
        if (f > 1) {
            u[m] = MultiplyQuads(u, m, f);
            MultiplyQuads(v, n, f);
        }
        for (size_t i = 0; i < n; ++i)
            scaled[i] = QuadReciprocal(v[i]);
        const uint64_t top = v[n - 1], next = v[n - 2];
        for (size_t j = count; j-- > 0;) {
            if (j % PollEvery == PollEvery - 1 && BreakFlag()) return false;
            const Wide x = Wide{u[j + n]} * QuadBase + u[j + n - 1];
            uint64_t rest;
            uint64_t guess =
                DivideWide(static_cast<uint64_t>(x >> 64), static_cast<uint64_t>(x), top, rest);
            while (guess >= QuadBase || Wide{guess} * next > Wide{rest} * QuadBase + u[j + n - 2]) {
                --guess;
                rest += top;
                if (rest >= QuadBase) break;
            }
            if (!SubtractMultiple(u + j, v, scaled, n, guess)) --guess;
            words[j] = guess;
        }
    }
    q.Overwrite(4 * count);
    uint32_t* out = q.Data();
    for (size_t k = 0; k < count; ++k) {
        const uint64_t w = words[k];
        const auto low = static_cast<uint32_t>(w % WordBase);
        const auto high = static_cast<uint32_t>(w / WordBase);
        out[4 * k] = low % Base;
        out[4 * k + 1] = low / Base;
        out[4 * k + 2] = high % Base;
        out[4 * k + 3] = high / Base;
    }
    q.Trim();
    return true;
}

// Up to this many limbs (4 000 digits) long division is quicker than refining a reciprocal.
constexpr int LongDivisionLimbs = 1000;

bool DivideMagnitudes(TNumber& result, const TLimbView& a, const TLimbView& b, bool negative,
                      int limit) {
    // Q = floor(A Base^s / B) has limit + 1 or limit + 2 limbs; the last kept one is exact.
    size_t s = static_cast<size_t>(limit + 1 - (a.N - b.N));
    if (limit <= LongDivisionLimbs) {
        TInt Q;
        if (!LongDivide(a, s, b, Q)) return !BreakRequested();
        return large::StoreLarge(result, Q, a.E - b.E - static_cast<int64_t>(s), negative, limit);
    }
    TInt A, B, X;
    FromView(a, A);
    FromView(b, B);
    size_t w = static_cast<size_t>(limit) + 2;
    size_t scale = B.Size() + w;
    // Half the quotient's limbs in the reciprocal: the first estimate is then within a few
    // units in its middle limb, and one correction with the same reciprocal completes it.
    int needed = (limit + 3) / 2 + 1;
    int good = SeedReciprocal(B, w, X);
    for (; good < needed; good = 2 * good - 1) {
        if (BreakRequested()) return false;
        RefineReciprocal(B, w, X, good);
    }
    TInt shiftedA, Q, product;
    FromView(a, shiftedA, s);
    for (int round = 0; round <= MaxExtraRefinements; ++round) {
        if (BreakRequested()) return false;
        // X is right in its top good limbs only: the rest of it, and of A, add nothing the
        // correction would not take off again.
        const size_t keep = static_cast<size_t>(good) + 3;
        MulTop(A, keep, X, keep, product);
        ShiftDown(product, scale - s, Q);
        // A multiplication broken off by a break gave no product: nothing of it is stored.
        if (BreakRequested()) return false;
        if (CorrectQuotient(Q, shiftedA, B, X, scale))
            return large::StoreLarge(result, Q, a.E - b.E - static_cast<int64_t>(s), negative,
                                     limit);
        RefineReciprocal(B, w, X, good);
        good = 2 * good - 1;
    }
    result.SetInvalid();
    SetErrorTextKeep("Runtime error < High-precision division did not converge >");
    return false;
}

// Adds, subtracts or multiplies two such numbers in 64 bits and stores the whole result as
// StoreLarge stores it: its limbs down to the point, exponent 0. False (result untouched) for
// a quotient and for a result too long for the precision, which then rounds.
bool SmallWholeOperate(TNumber& result, const TNumber& a, const TNumber& b, int code) {
    if (code == opAdd && &result == &a && LargeCountUp(result, b)) return true;
    int64_t x, y, r;
    if (code == opDivide || !large::SmallWhole(a, x) || !large::SmallWhole(b, y)) return false;
    if (code == opAdd) {
        r = x + y;
    } else if (code == opSubtract) {
        r = x - y;
    } else if (__builtin_mul_overflow(x, y, &r) || r > INT64_C(999999999999999999) ||
               r < -INT64_C(999999999999999999)) {
        return false;
    }
    if (r == 0) {
        large::StoreLargeZero(result);
        return true;
    }
    uint64_t m = r < 0 ? 0 - static_cast<uint64_t>(r) : static_cast<uint64_t>(r);
    uint16_t limbs[8] = {};
    int count = 0;
    for (; m != 0; m /= Base)
        limbs[count++] = static_cast<uint16_t>(m % Base);
    const int size = ResultLimbs(a, b);
    if (count > size) return false;
    // What SetLarge does, without its general cases: a value that holds a high-precision
    // number of the same everyday length already (a counter) only has its limbs rewritten,
    // in a loop of fixed length that compiles to a few stores.
    if (size > 8 || result.Kind != nkLarge || static_cast<int>(result.Limbs.size()) != size ||
        !result.Chars.empty() || !result.Items.empty() || (result.DebugFlags & DF::Traced)) {
        result.SetLarge(limbs, count, 0, r < 0);
        return true;
    }
    uint16_t* out = result.Limbs.data();
    for (int i = 0; i < 8; ++i)
        if (i < size) out[i] = limbs[i];
    result.Value = 0;
    result.IntValue = 0;
    result.Capacity = size;
    result.HighIndex = count - 1;
    result.Exponent = 0;
    result.Negative = r < 0;
    return true;
}

// A product of two numbers of up to the everyday length (at most eight limbs) into a value
// that holds a number of that length already, as a loop's variable does: rounded as
// StoreLarge rounds it and written straight into the value's limbs, without a limb buffer
// or its scans. False, nothing written, in every other case (a zero, a whole number within
// the precision, a result near the exponent limits), which the general path then takes.
bool MultiplyInPlace(TNumber& result, const TNumber& a, const TNumber& b) {
    const int limit = ValueState().LargeLimbs;
    if (limit > 8 || result.Kind != nkLarge || static_cast<int>(result.Limbs.size()) != limit ||
        !result.Items.empty() || !result.Chars.empty() || (result.DebugFlags & DF::Traced) ||
        a.Exponent % 4 != 0 || b.Exponent % 4 != 0 || a.HighIndex >= limit || b.HighIndex >= limit)
        return false;
    const TLimbView va = large::ViewOf(a), vb = large::ViewOf(b);
    if (va.Zero() || vb.Zero()) return false;
    // Operands of up to limit limbs: the result is limit limbs long, as ResultLimbs says.
    uint32_t limbs[17];
    ShortProduct(va, vb, limbs);
    limbs[16] = 0; // takes a carry out of the top
    const int64_t e = va.E + vb.E;
    int n = 16;
    while (limbs[n - 1] == 0)
        --n;
    const int drop = std::max(n - limit, 0);
    if (e + drop < -LargeExponentLimit / 4) return false;
    // The kept limbs, the highest dropped one rounding them half up.
    uint32_t* kept = limbs + drop;
    int count = n - drop;
    if (drop > 0 && limbs[drop - 1] >= Base / 2) {
        int i = 0;
        for (; i < count && kept[i] == Base - 1; ++i)
            kept[i] = 0;
        if (i < count)
            ++kept[i];
        else
            kept[count++] = 1;
    }
    // No zero limbs after the point below the lowest significant one.
    int first = 0;
    while (first < count && kept[first] == 0 && e + drop + first < 0)
        ++first;
    const int64_t exponent = e + drop + first;
    count -= first;
    if (count == 0 || count > limit || (exponent + count) * 4 > LargeExponentLimit ||
        (exponent > 0 && count + exponent <= limit))
        return false;
    uint16_t* out = result.Limbs.data();
    for (int i = 0; i < 8; ++i)
        if (i < limit) out[i] = static_cast<uint16_t>(i < count ? kept[first + i] : 0);
    result.Value = 0;
    result.IntValue = 0;
    result.Capacity = limit;
    result.HighIndex = count - 1;
    result.Exponent = static_cast<int32_t>(exponent * 4);
    result.Negative = va.Negative != vb.Negative;
    return true;
}

} // namespace

bool LargeCountUp(TNumber& x, const TNumber& y) {
    // Above its top limb a number's limbs are zero, as every store leaves them.
    if (x.Negative || y.Negative || !large::SmallWholeShape(x) || !large::SmallWholeShape(y) ||
        !x.Items.empty() || !x.Chars.empty() || (x.DebugFlags & DF::Traced))
        return false;
    const int size = static_cast<int>(x.Limbs.size());
    const int top = std::max(x.HighIndex, y.HighIndex);
    // Both use at most top + 1 limbs, fewer than x holds: x keeps its length when that is
    // the precision's.
    if (top + 1 >= size || size != ValueState().LargeLimbs) return false;
    uint16_t* limbs = x.Limbs.data();
    const uint16_t* add = y.Limbs.data();
    const int addTop = y.HighIndex;
    x.Value = 0;
    x.IntValue = 0;
    x.Capacity = size;
    if (addTop == 0 && limbs[0] + add[0] < Base) {
        // A step of one limb that carries nowhere: all but one in 10000 of a counter's.
        limbs[0] = static_cast<uint16_t>(limbs[0] + add[0]);
        limbs[top + 1] = 0;
        return true;
    }
    uint32_t carry = 0;
    for (int i = 0; i <= top; ++i) {
        const uint32_t sum = limbs[i] + (i <= addTop ? add[i] : 0u) + carry;
        carry = sum >= Base;
        limbs[i] = static_cast<uint16_t>(carry ? sum - Base : sum);
    }
    limbs[top + 1] = static_cast<uint16_t>(carry);
    x.HighIndex = top + static_cast<int>(carry);
    return true;
}

bool LargeAdd(TNumber& result, const TNumber& a, const TNumber& b) {
    return AddSigned(result, a, b, false);
}

bool LargeSubtract(TNumber& result, const TNumber& a, const TNumber& b) {
    return AddSigned(result, a, b, true);
}

bool LargeMultiply(TNumber& result, const TNumber& a, const TNumber& b) {
    if (MultiplyInPlace(result, a, b)) return true;
    return WithViews(a, b, [&](TLimbView va, TLimbView vb) {
        if (va.Zero() || vb.Zero()) {
            large::StoreLargeZero(result);
            return true;
        }
        TInt product;
        if (va.N <= 8 && vb.N <= 8) {
            product.Overwrite(16);
            ShortProduct(va, vb, product.Data());
        } else if (!MulInto(va.P, static_cast<size_t>(va.N), vb.P, static_cast<size_t>(vb.N),
                            product)) {
            return !BreakRequested();
        }
        return large::StoreLarge(result, product, va.E + vb.E, va.Negative != vb.Negative,
                                 ResultLimbs(a, b));
    });
}

bool LargeDivide(TNumber& result, const TNumber& a, const TNumber& b) {
    return WithViews(a, b, [&](TLimbView va, TLimbView vb) {
        // As with reals, 0 / 0 has no value either.
        if (vb.Zero()) {
            result.SetUndefined();
            return true;
        }
        if (va.Zero()) {
            large::StoreLargeZero(result);
            return true;
        }
        return DivideMagnitudes(result, va, vb, va.Negative != vb.Negative, ResultLimbs(a, b));
    });
}

bool LargeOperate(TNumber& result, const TNumber& left, const TNumber& right, int code) {
    // Integer division, powers and bit operations have no decimal form: they work on the
    // real values, as does a real operand that no decimal number holds.
    if (code < opAdd || code > opDivide)
        return OperateReals(result, left.AsReal(), right.AsReal(), code);
    if (!left.Has(nkLarge) || !right.Has(nkLarge)) {
        TNumber converted;
        bool realLeft = !left.Has(nkLarge);
        if (!LargeFromReal(converted, realLeft ? left.Value : right.Value))
            return OperateReals(result, left.AsReal(), right.AsReal(), code);
        return LargeOperate(result, realLeft ? converted : left, realLeft ? right : converted,
                            code);
    }
    if (SmallWholeOperate(result, left, right, code)) return true;
    switch (code) {
    case opAdd:
        return LargeAdd(result, left, right);
    case opSubtract:
        return LargeSubtract(result, left, right);
    case opMultiply:
        return LargeMultiply(result, left, right);
    default:
        return LargeDivide(result, left, right);
    }
}

} // namespace quorbel
