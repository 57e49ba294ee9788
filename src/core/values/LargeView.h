#pragma once
// Internal to the high-precision units: a read-only view of the significant limbs of an
// nkLarge value, and a limb buffer that keeps short numbers off the heap.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "values/Numbers.h"

namespace quorbel::large {

constexpr uint32_t Base = 10000;

// The significant limbs of a number: no zero limb at either end. Zero has N == 0.
struct TLimbView {
    const uint16_t* P = nullptr; // the least significant non-zero limb
    int N = 0;
    int64_t E = 0; // power of 10000 of P[0]
    bool Negative = false;
    int64_t Top() const { return E + N - 1; }
    bool Zero() const { return N == 0; }
};

// v must be nkLarge with a normalised exponent (see Normalised).
inline TLimbView ViewOf(const TNumber& v) {
    TLimbView view;
    int top = std::min<int>(v.HighIndex, static_cast<int>(v.Limbs.size()) - 1);
    while (top >= 0 && v.Limbs[static_cast<size_t>(top)] == 0)
        --top;
    if (top < 0) return view;
    int low = 0;
    while (v.Limbs[static_cast<size_t>(low)] == 0)
        ++low;
    view.P = v.Limbs.data() + low;
    view.N = top - low + 1;
    view.E = v.Exponent / 4 + low;
    view.Negative = v.Negative;
    return view;
}
// A whole number of up to four limbs (16 digits) held as its literal is held, every limb down
// to the point and the top one not zero. Counters and the sums of such numbers have this form.
inline bool SmallWholeShape(const TNumber& v) {
    const int top = v.HighIndex;
    return v.Kind == nkLarge && v.Exponent == 0 && top >= 0 && top <= 3 &&
           static_cast<size_t>(top) < v.Limbs.size() && v.Limbs[static_cast<size_t>(top)] != 0;
}
// The value of such a number; false for any other.
inline bool SmallWhole(const TNumber& v, int64_t& x) {
    if (!SmallWholeShape(v)) return false;
    const int top = v.HighIndex;
    const uint16_t* limbs = v.Limbs.data();
    uint64_t m = 0;
    for (int i = top; i >= 0; --i)
        m = m * Base + limbs[i];
    x = v.Negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
    return true;
}

// v itself when its exponent is a multiple of 4, else a normalised copy kept in scratch.
const TNumber& Normalised(const TNumber& v, std::optional<TNumber>& scratch);
// The view of Normalised(v).
TLimbView NormalisedView(const TNumber& v, std::optional<TNumber>& scratch);
// -1, 0, 1 by magnitude.
int CompareMagnitude(const TLimbView& a, const TLimbView& b);

// A growable array of T that holds up to N elements in place. Only the elements in use are
// ever initialised or copied.
template <class T, size_t N> class TSmallBuffer {
public:
    TSmallBuffer() = default;
    explicit TSmallBuffer(size_t n) { Resize(n); }
    TSmallBuffer(const TSmallBuffer& other) { *this = other; }
    TSmallBuffer& operator=(const TSmallBuffer& other) {
        if (this == &other) return *this;
        size_ = 0;
        if (onHeap_) heap_.clear();
        Resize(other.size_);
        std::copy_n(other.Data(), other.size_, Data());
        return *this;
    }

    // Keeps the first elements, zero-fills new ones.
    void Resize(size_t n) {
        if (n > N && !onHeap_) {
            heap_.assign(n, 0);
            std::copy_n(inline_, size_, heap_.data());
            onHeap_ = true;
        } else if (onHeap_) {
            heap_.resize(n, 0);
        } else if (n > size_) {
            std::fill(inline_ + size_, inline_ + n, T{0});
        }
        size_ = n;
    }
    // Size n, the elements left for the caller to write.
    void Overwrite(size_t n) {
        if (n > N && !onHeap_) onHeap_ = true;
        if (onHeap_) heap_.resize(n);
        size_ = n;
    }
    // Size n, every element zero.
    void Zeros(size_t n) {
        size_ = 0;
        if (onHeap_) heap_.clear();
        Resize(n);
    }
    size_t Size() const { return size_; }
    T* Data() { return onHeap_ ? heap_.data() : inline_; }
    const T* Data() const { return onHeap_ ? heap_.data() : inline_; }
    T& operator[](size_t i) { return Data()[i]; }
    const T& operator[](size_t i) const { return Data()[i]; }
    // Drops zero elements at the top end.
    void Trim() {
        while (size_ > 0 && Data()[size_ - 1] == 0)
            --size_;
        if (onHeap_) heap_.resize(size_);
    }

private:
    T inline_[N];
    std::vector<T> heap_;
    size_t size_ = 0;
    bool onHeap_ = false;
};

// A magnitude in base 10000, least significant limb first; limbs are below 10000.
using TInt = TSmallBuffer<uint32_t, 48>;

// Writes a magnitude (limbs[0] the power 10000^e, zeros allowed at both ends) into v, keeping
// at most limit limbs: the highest dropped limb rounds half up. An exponent beyond
// LargeExponentLimit makes v undefined; below it the number fades to 0. The limbs are
// rounded in place.
bool StoreLarge(TNumber& v, TInt& limbs, int64_t e, bool negative, int limit);
void StoreLargeZero(TNumber& v);

} // namespace quorbel::large
