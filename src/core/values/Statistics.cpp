// The statistics over fields, sorting, and the running values (addon, cusum, diff, aver).
//
// Statistics read every element as a real and give a real. Sorting orders by Compare, where
// reals within the near-zero tolerance are equal and are never exchanged; the order is the
// one the plain method gives (scan from the front, exchange the first pair out of order, scan
// again), which is insertion of each element behind the last one not beyond it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

#include "calc/Errors.h"
#include "values/FieldWork.h"
#include "values/Fields.h"
#include "values/Large.h"
#include "values/Simple.h"

namespace quorbel::fields {

namespace {

// Breaks are polled once per this many element steps of a long loop.
constexpr int PollEvery = 1024;

bool PlainReal(const TNumber& v) {
    return v.Has(nkReal) && !v.Has(nkField | nkLarge | nkText | nkUndefined);
}

// Compare, but two equal infinities are equal and not-a-number equals itself and lies above
// every number, so that no pair is out of order both ways round.
int SortCompare(const TNumber& a, const TNumber& b) {
    if (PlainReal(a) && PlainReal(b)) {
        double x = a.Value, y = b.Value;
        bool nanX = std::isnan(x), nanY = std::isnan(y);
        if (nanX || nanY) return nanX == nanY ? 0 : (nanX ? 1 : -1);
        if (x == y) return 0;
    }
    return Compare(a, b);
}

using TOrder = std::vector<const TNumber*>;

// The order of the plain method: each element moves left past the elements beyond it.
bool InsertionSort(TOrder& items, bool descending) {
    uint64_t steps = 0;
    for (size_t i = 1; i < items.size(); ++i) {
        for (size_t j = i; j > 0; --j) {
            if (++steps % PollEvery == 0 && !MayContinue()) return false;
            int c = SortCompare(*items[j - 1], *items[j]);
            if (ErrorPending()) return false;
            if (descending ? c >= 0 : c <= 0) break;
            std::swap(items[j - 1], items[j]);
        }
    }
    return true;
}

// An integer in the order of SortCompare: the sign bit flipped for positive numbers, every
// bit for negative ones; not-a-number above everything.
uint64_t OrderKey(double x) {
    if (std::isnan(x)) return UINT64_MAX;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits >> 63 ? ~bits : bits | uint64_t{1} << 63;
}

// A stable sort by key: a radix sort, 11 bits a pass, for all but short lists. Equal keys
// keep their order, so pairs entered in the order of the list stay in it.
void SortByKey(std::vector<std::pair<uint64_t, size_t>>& a) {
    if (a.size() < 256) {
        std::stable_sort(a.begin(), a.end(), [](auto& x, auto& y) { return x.first < y.first; });
        return;
    }
    constexpr int Bits = 11;
    constexpr size_t Buckets = size_t{1} << Bits;
    std::vector<std::pair<uint64_t, size_t>> b(a.size());
    std::vector<size_t> count(Buckets);
    for (int shift = 0; shift < 64; shift += Bits) {
        std::fill(count.begin(), count.end(), 0);
        for (const auto& x : a)
            ++count[(x.first >> shift) & (Buckets - 1)];
        // A digit all keys share sorts nothing.
        if (count[(a[0].first >> shift) & (Buckets - 1)] == a.size()) continue;
        size_t total = 0;
        for (size_t& c : count)
            total += std::exchange(c, total);
        for (const auto& x : a)
            b[count[(x.first >> shift) & (Buckets - 1)]++] = x;
        a.swap(b);
    }
}

// The order of a list of reals. When the reals fall into groups whose members all lie
// within the tolerance of each other, with more than the tolerance between groups,
// SortCompare orders the groups and equates the members (not-a-number is one group above
// all), and a stable sort by group is the plain method's order. Chains of near-equal values
// have no such groups: false.
bool SortRealIndices(const std::vector<double>& values, bool descending,
                     std::vector<size_t>& order) {
    size_t n = values.size();
    std::vector<std::pair<uint64_t, size_t>> byKey(n);
    for (size_t i = 0; i < n; ++i)
        byKey[i] = {OrderKey(values[i]), i};
    SortByKey(byKey);
    auto value = [&](size_t k) -> long double { return values[byKey[k].second]; };
    auto near = [](long double x, long double y) {
        return x == y || fabsl(x - y) <= NearZeroTolerance || (std::isnan(x) && std::isnan(y));
    };
    // Each group in the order of the input, the groups in the order asked for.
    std::vector<std::pair<size_t, size_t>> groups; // [first, end) in byKey
    for (size_t first = 0, k = 1; first < n; ++k) {
        if (k < n && near(value(k), value(k - 1))) {
            if (!near(value(k), value(first))) return false;
            continue;
        }
        if (k - first > 1)
            std::sort(byKey.begin() + static_cast<ptrdiff_t>(first),
                      byKey.begin() + static_cast<ptrdiff_t>(k),
                      [](auto& x, auto& y) { return x.second < y.second; });
        groups.emplace_back(first, k);
        first = k;
    }
    order.clear();
    order.reserve(n);
    if (!descending) {
        for (const auto& x : byKey)
            order.push_back(x.second);
        return true;
    }
    for (auto group = groups.rbegin(); group != groups.rend(); ++group)
        for (size_t k = group->first; k < group->second; ++k)
            order.push_back(byKey[k].second);
    return true;
}

bool SortReals(TOrder& items, bool descending) {
    std::vector<double> values(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        values[i] = items[i]->Value;
    std::vector<size_t> order;
    if (!SortRealIndices(values, descending, order)) return InsertionSort(items, descending);
    TOrder sorted(items.size());
    for (size_t k = 0; k < order.size(); ++k)
        sorted[k] = items[order[k]];
    items = std::move(sorted);
    return true;
}

// Packed numbers in sorted order, packed; false for chains of near-equal numbers.
bool SortedReals(const TFieldItems& items, bool descending, TFieldItems& sorted) {
    const std::vector<double>& values = items.Reals();
    std::vector<size_t> order;
    if (!SortRealIndices(values, descending, order)) return false;
    std::vector<double> reals(values.size());
    for (size_t k = 0; k < reals.size(); ++k)
        reals[k] = values[order[k]];
    sorted.SetReals(std::move(reals));
    return true;
}

// The ascending order of packed numbers is kept with them, for the next sort or order
// statistic of the same numbers.
bool Ascending(const TFieldItems& items, TFieldItems& sorted) {
    if (items.ShareAscending(sorted)) return true;
    if (!SortedReals(items, false, sorted)) return false;
    items.KeepAscending(sorted);
    return true;
}

// Reals and truth values are their number and kind alone: a sorted copy of a list of them
// is made from those, without visiting the elements again in their new order.
bool SortedCopyOfReals(TNumber& out, const TNumber& list, bool descending) {
    size_t n = list.Items.size();
    std::vector<size_t> order;
    if (IsPackedField(list)) {
        TFieldItems sorted;
        if (descending ? !SortedReals(list.Items, true, sorted) : !Ascending(list.Items, sorted))
            return false;
        out.SetLength(0);
        out.Items = std::move(sorted);
        return true;
    }
    std::vector<double> values(n);
    std::vector<TKind> kinds(n);
    for (size_t i = 0; i < n; ++i) {
        const TNumber* item = list.Items[i].get();
        if (!item || (item->Kind != nkReal && item->Kind != (nkReal | nkBoolean))) return false;
        values[i] = item->Value;
        kinds[i] = item->Kind;
    }
    if (!SortRealIndices(values, descending, order)) return false;
    out.SetLength(0);
    out.Items.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        auto e = std::make_unique<TSimple>();
        e->Value = values[order[k]];
        e->Kind = kinds[order[k]];
        out.Items.push_back(std::move(e));
    }
    return true;
}

// The elements of a list in sorted order.
bool SortOrder(TOrder& items, bool descending) {
    auto all = [&](auto test) {
        return std::all_of(items.begin(), items.end(), [&](const TNumber* v) { return test(*v); });
    };
    if (all(PlainReal)) return SortReals(items, descending);
    // Texts and high-precision numbers compare exactly: any stable sort keeps the order.
    auto exact = [&](auto compare) {
        std::stable_sort(items.begin(), items.end(), [&](const TNumber* x, const TNumber* y) {
            int c = compare(*x, *y);
            return descending ? c > 0 : c < 0;
        });
        return true;
    };
    if (all([](const TNumber& v) { return v.Has(nkText) && !v.Has(nkField); }))
        return exact([](const TNumber& x, const TNumber& y) { return Compare(x, y); });
    if (all([](const TNumber& v) { return v.Has(nkLarge) && !v.Has(nkField); }))
        return exact(LargeCompare);
    return InsertionSort(items, descending);
}

// The elements of a field in sorted order; false (460) for a missing element.
bool SortedElements(const TNumber& list, bool descending, TOrder& order) {
    order.clear();
    order.reserve(list.Items.size());
    for (const auto& item : list.Items) {
        if (!item) return Fail(ErrIncompatibleOperand);
        order.push_back(item.get());
    }
    return SortOrder(order, descending);
}

// A sorted copy: each row of a field of rows on its own, a list of values as a whole. The
// copies are made in their sorted order.
bool SortedCopy(TNumber& out, const TNumber& argument, bool descending) {
    if (!argument.Has(nkField)) {
        out.Assign(argument);
        return true;
    }
    if (IsMultiDimensional(argument) && argument.Count() > 1) {
        out.SetLength(argument.Count());
        for (int i = 0; i < argument.Count(); ++i) {
            if (!MayContinue()) return false;
            const TNumber* row = argument.Items[static_cast<size_t>(i)].get();
            if (!row) return Fail(ErrIncompatibleOperand);
            if (!SortedCopy(*out.Items[static_cast<size_t>(i)], *row, descending)) return false;
        }
        return true;
    }
    if (SortedCopyOfReals(out, argument, descending)) return true;
    TOrder order;
    if (!SortedElements(argument, descending, order)) return false;
    out.SetLength(0);
    out.Items.reserve(order.size());
    for (const TNumber* item : order) {
        auto copy = std::make_unique<TSimple>();
        copy->Assign(*item);
        out.Items.push_back(std::move(copy));
    }
    return true;
}

// The reals of all elements; undefined is set when one of them has no value.
bool AllReals(const TNumber& argument, std::vector<long double>& out, bool& undefined) {
    if (IsPackedField(argument)) {
        if (!MayContinue()) return false;
        const std::vector<double>& reals = argument.Items.Reals();
        out.assign(reals.begin(), reals.end());
        return true;
    }
    out.clear();
    out.reserve(static_cast<size_t>(argument.Count()));
    return ForEachScalar(argument, [&](const TNumber& e) {
        if (out.size() % PollEvery == 0 && !MayContinue()) return false;
        long double x;
        if (!ElementReal(e, x, undefined)) return false;
        out.push_back(x);
        return true;
    });
}

bool SetReal(TNumber& out, long double x, bool undefined) {
    if (undefined)
        out.SetUndefined();
    else
        out.SetReal(static_cast<double>(x));
    return true;
}

long double Mean(const std::vector<long double>& x) {
    long double sum = 0;
    for (long double v : x)
        sum += v;
    return sum / static_cast<long double>(x.size());
}

/* sum, prod, count, mean, vari, svari, stdev, sstdev -> over all elements */
bool Totals(TNumber& out, const TNumber& argument, int function) {
    bool field = argument.Has(nkField);
    if (!field && (function == fnSum || function == fnProd)) {
        out.Assign(argument);
        return true;
    }
    if (!field && (function == fnVari || function == fnSvari)) return Fail(ErrVariDimensions);
    if (!field && (function == fnStdev || function == fnSstdev)) return Fail(ErrStdevDimensions);
    std::vector<long double> x;
    bool undefined = false;
    if (function == fnCount) {
        int64_t count = IsPackedField(argument) ? argument.Count() : 0;
        if (!IsPackedField(argument))
            ForEachScalar(argument, [&](const TNumber&) { return ++count, true; });
        out.SetInt(count);
        return true;
    }
    if (!AllReals(argument, x, undefined)) return false;
    size_t n = x.size();
    switch (function) {
    case fnSum:
        return SetReal(out, std::accumulate(x.begin(), x.end(), 0.0L), undefined);
    case fnProd:
        return SetReal(out, std::accumulate(x.begin(), x.end(), 1.0L, std::multiplies<>()),
                       undefined);
    case fnMean:
        if (n == 0) undefined = true;
        return SetReal(out, n ? Mean(x) : 0, undefined);
    default:
        break;
    }
    bool sample = function == fnSvari || function == fnSstdev;
    // No spread without elements, and no sample spread of one.
    if (n == 0 || (sample && n == 1)) {
        out.SetUndefined();
        return true;
    }
    long double m = Mean(x), squares = 0;
    for (long double v : x)
        squares += (v - m) * (v - m);
    long double variance = squares / static_cast<long double>(sample ? n - 1 : n);
    if (function == fnStdev || function == fnSstdev) variance = powl(variance, 0.5L);
    return SetReal(out, variance, undefined);
}

/* min, max -> the extreme element by Compare */
bool Extreme(TNumber& out, const TNumber& argument, int function) {
    if (!argument.Has(nkField)) {
        long double x;
        bool undefined = false;
        if (!ElementReal(argument, x, undefined)) return false;
        return SetReal(out, x, undefined);
    }
    if (IsPackedField(argument)) {
        // The same scan over the numbers alone.
        const std::vector<double>& reals = argument.Items.Reals();
        if (reals.empty()) return Fail(ErrArguments);
        size_t best = 0;
        for (size_t i = 1; i < reals.size(); ++i) {
            if (i % PollEvery == 0 && !MayContinue()) return false;
            long double x = reals[i], y = reals[best];
            int c = fabsl(x - y) <= NearZeroTolerance ? 0 : (x > y ? 1 : -1);
            if (function == fnMin ? c < 0 : c > 0) best = i;
        }
        out.SetReal(reals[best]);
        return true;
    }
    const TNumber* best = nullptr;
    size_t seen = 0;
    bool ok = ForEachScalar(argument, [&](const TNumber& e) {
        if (++seen % PollEvery == 0 && !MayContinue()) return false;
        if (!best) {
            best = &e;
            return true;
        }
        int c;
        if (e.Kind == nkReal && best->Kind == nkReal) {
            long double x = e.Value, y = best->Value;
            c = fabsl(x - y) <= NearZeroTolerance ? 0 : (x > y ? 1 : -1);
        } else {
            c = Compare(e, *best);
            if (ErrorPending()) return false;
        }
        if (function == fnMin ? c < 0 : c > 0) best = &e;
        return true;
    });
    if (!ok) return false;
    if (!best) return Fail(ErrArguments);
    out.Assign(*best);
    return true;
}

// Where an order statistic reads a sorted list of n: the element First (Last == First), the
// mean of First and Last (the median of an even n), or the range First to Last (qran). False
// (195) where the list has none.
struct TPositions {
    int64_t First, Last;
    bool Mean;
};

bool OrderPositions(int64_t n, int function, TPositions& p) {
    if (n == 0) return Fail(ErrArguments);
    if (function == fnMedian) {
        int64_t m = (n - 1) / 2;
        p = {m, n % 2 == 1 ? m : m + 1, n % 2 == 0};
        return true;
    }
    int64_t r = RoundToInt64((n + 1) * 0.25L), q = RoundToInt64((n + 1) * 0.75L);
    // One element has no quartiles: both positions fall outside it.
    if (r < 1 || q > n) return Fail(ErrArguments);
    if (function == fnQran)
        p = {r - 1, q - 1, false};
    else
        p.First = p.Last = function == fnLquart ? r - 1 : q - 1, p.Mean = false;
    return true;
}

// OrderStatistic on the numbers of a packed field.
bool PackedOrderStatistic(TNumber& out, const TFieldItems& packed, int function) {
    const std::vector<double>& values = packed.Reals();
    TFieldItems ascending;
    TOrder items; // the general order, for chains of near-equal numbers
    std::unique_ptr<TSimple[]> elements;
    if (!Ascending(packed, ascending)) {
        elements = std::make_unique<TSimple[]>(values.size());
        items.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            elements[i].SetRealBits(values[i]);
            items.push_back(&elements[i]);
        }
        if (!InsertionSort(items, false)) return false;
    }
    TPositions p;
    if (!OrderPositions(static_cast<int64_t>(values.size()), function, p)) return false;
    auto at = [&](int64_t i) {
        return items.empty() ? ascending.Reals()[static_cast<size_t>(i)]
                             : items[static_cast<size_t>(i)]->Value;
    };
    if (p.Mean) {
        long double x = at(p.First), y = at(p.Last);
        return SetReal(out, (x + y) / 2, false);
    }
    if (function != fnQran) {
        out.SetReal(at(p.First));
        return true;
    }
    std::vector<double> range;
    for (int64_t i = p.First; i <= p.Last; ++i)
        range.push_back(at(i));
    out.SetLength(0);
    out.Items.SetReals(std::move(range));
    return true;
}

/* median, lquart, uquart, qran -> positions in the sorted order */
bool OrderStatistic(TNumber& out, const TNumber& argument, int function) {
    if (!IsOneDimensional(argument))
        return Fail(function == fnMedian ? ErrMedianDimensions : ErrQuartileDimensions);
    if (IsPackedField(argument)) return PackedOrderStatistic(out, argument.Items, function);
    TOrder sorted;
    if (!SortedElements(argument, false, sorted)) return false;
    TPositions p;
    if (!OrderPositions(static_cast<int64_t>(sorted.size()), function, p)) return false;
    auto at = [&](int64_t i) -> const TNumber& { return *sorted[static_cast<size_t>(i)]; };
    if (p.Mean) {
        long double x, y;
        bool undefined = false;
        if (!ElementReal(at(p.First), x, undefined) || !ElementReal(at(p.Last), y, undefined))
            return false;
        return SetReal(out, (x + y) / 2, undefined);
    }
    if (function != fnQran) {
        out.Assign(at(p.First));
        return true;
    }
    out.SetLength(static_cast<int>(p.Last - p.First + 1));
    for (int64_t i = p.First; i <= p.Last; ++i)
        out.Items[static_cast<size_t>(i - p.First)]->Assign(at(i));
    return true;
}

bool RunningSum(TNumber& out, const TNumber& argument) {
    if (!argument.Has(nkField)) {
        out.Assign(argument);
        return true;
    }
    out.SetLength(argument.Count());
    for (int i = 0; i < argument.Count(); ++i) {
        if (!MayContinue()) return false;
        const TNumber& x = *argument.Items[static_cast<size_t>(i)];
        TNumber& r = *out.Items[static_cast<size_t>(i)];
        // A field of rows: each row on its own.
        if (x.Has(nkField)) {
            if (!RunningSum(r, x)) return false;
        } else if (i == 0) {
            r.Assign(x);
        } else if (!Add(r, x, *out.Items[static_cast<size_t>(i) - 1])) {
            return false;
        }
    }
    return true;
}

bool CumulativeDeviation(TNumber& out, const TNumber& argument) {
    if (!IsOneDimensional(argument)) return Fail(ErrCusumDimensions);
    std::vector<long double> x;
    bool undefined = false;
    if (!AllReals(argument, x, undefined)) return false;
    TSimple mean;
    if (undefined || x.empty())
        mean.SetUndefined();
    else
        mean.SetReal(static_cast<double>(Mean(x)));
    out.SetLength(argument.Count());
    for (int i = 0; i < argument.Count(); ++i) {
        if (!MayContinue()) return false;
        TNumber& r = *out.Items[static_cast<size_t>(i)];
        if (!Subtract(r, *argument.Items[static_cast<size_t>(i)], mean)) return false;
        if (i > 0 && !AddTo(r, *out.Items[static_cast<size_t>(i) - 1])) return false;
    }
    return true;
}

/* diff -> x[i+1] - x[i]; aver -> (x[i+1] + x[i]) / 2 */
bool Neighbours(TNumber& out, const TNumber& argument, int function) {
    bool diff = function == fnDiff;
    if (!argument.Has(nkField)) return Fail(diff ? ErrDiffNotField : ErrAverNotField);
    if (IsMultiDimensional(argument)) return Fail(diff ? ErrDiffDimensions : ErrAverDimensions);
    int n = std::max(argument.Count() - 1, 0);
    out.SetLength(n);
    TSimple two;
    two.SetReal(2);
    for (int i = 0; i < n; ++i) {
        if (!MayContinue()) return false;
        const TNumber& x = *argument.Items[static_cast<size_t>(i)];
        const TNumber& next = *argument.Items[static_cast<size_t>(i) + 1];
        TNumber& r = *out.Items[static_cast<size_t>(i)];
        bool ok = diff ? Subtract(r, next, x) : Add(r, next, x) && Divide(r, r, two);
        if (!ok) return false;
    }
    return true;
}

} // namespace

bool Statistic(TNumber& out, const TNumber& argument, int function) {
    switch (function) {
    case fnMin:
    case fnMax:
        return Extreme(out, argument, function);
    case fnMedian:
    case fnLquart:
    case fnUquart:
    case fnQran:
        return OrderStatistic(out, argument, function);
    case fnSort:
    case fnDsort:
        return SortedCopy(out, argument, function == fnDsort);
    case fnAddon:
        return RunningSum(out, argument);
    case fnCusum:
        return CumulativeDeviation(out, argument);
    case fnDiff:
    case fnAver:
        return Neighbours(out, argument, function);
    case fnSum:
    case fnProd:
    case fnCount:
    case fnMean:
    case fnVari:
    case fnSvari:
    case fnStdev:
    case fnSstdev:
        return Totals(out, argument, function);
    default:
        return Fail(ErrIncompatibleOperand);
    }
}

} // namespace quorbel::fields
