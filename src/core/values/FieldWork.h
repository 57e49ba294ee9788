#pragma once
// Internal to the field units: shape tests, element reading and the loop guard.

#include <exception>
#include <memory>
#include <vector>

#include "calc/Errors.h"
#include "values/Simple.h"

namespace quorbel::fields {

// Records code (keeping the error position) and gives false.
bool Fail(uint16_t code);
// Element loops stop at a pending error and at the cancel button (115).
bool MayContinue();

// A field that holds its elements packed, as reals alone.
inline bool IsPackedField(const TNumber& v) {
    return v.Has(nkField) && v.Items.IsPacked();
}

// A field whose first element is a field.
bool IsMultiDimensional(const TNumber& v);
// A field whose first element is not a field (an empty field too).
bool IsOneDimensional(const TNumber& v);

// Calls f (returning false to stop) for every scalar element at any depth, in order; a
// scalar is its own only element. Without recursion, so that deep nesting is no danger.
template <class F> bool ForEachScalar(const TNumber& v, F f) {
    if (!v.Has(nkField)) return f(v);
    std::vector<std::pair<const TNumber*, size_t>> stack{{&v, 0}};
    while (!stack.empty()) {
        auto& [field, next] = stack.back();
        if (next == field->Items.size()) {
            stack.pop_back();
            continue;
        }
        const TNumber* item = field->Items[next++].get();
        if (!item) continue;
        if (item->Has(nkField))
            stack.emplace_back(item, 0);
        else if (!f(*item))
            return false;
    }
    return true;
}

// An element read as a real: texts are read as numbers (902), a field gives 163. An
// undefined element reads as 0 and sets undefined.
bool ElementRealSlow(const TNumber& e, long double& x, bool& undefined);
inline bool ElementReal(const TNumber& e, long double& x, bool& undefined) {
    if (e.Kind == nkReal) {
        x = e.Value;
        return true;
    }
    return ElementRealSlow(e, x, undefined);
}

// A field of n results built one at a time: packed while every result is a plain real,
// as elements from the first one that is not. Each result is computed into Next() and handed
// over by Done(ok). Stop() leaves what was built as elements, with the rest of the n empty,
// as a field built element by element would stand.
class TResults {
public:
    TResults(TNumber& out, int n) : out_(out), n_(n) { reals_.reserve(static_cast<size_t>(n)); }
    TNumber& Next() {
        if (!packing_) return *out_.Items[static_cast<size_t>(done_)];
        scratch_.Clear();
        return scratch_;
    }
    bool Done(bool ok) {
        if (packing_) {
            if (ok && scratch_.Kind == nkReal) {
                reals_.push_back(scratch_.Value);
                ++done_;
                return true;
            }
            Unpack();
            out_.Items[static_cast<size_t>(done_)]->MoveFrom(scratch_);
        }
        ++done_;
        return ok;
    }
    bool Stop() {
        if (packing_) Unpack();
        return false;
    }
    void Finish() {
        if (!packing_) return;
        out_.SetLength(0);
        out_.Items.SetReals(std::move(reals_));
    }

private:
    void Unpack() {
        packing_ = false;
        out_.SetLength(n_);
        for (size_t k = 0; k < reals_.size(); ++k) {
            TNumber& e = *out_.Items[k];
            e.Value = reals_[k];
            e.Kind = nkReal;
        }
    }

    TNumber& out_;
    int n_;
    int done_ = 0;
    bool packing_ = true;
    std::vector<double> reals_;
    TSimple scratch_;
};

// An element of a packed field as a value, for the scalar operations.
struct TPackedElement {
    TSimple Value;
    TPackedElement() { Value.Kind = nkReal; }
    const TNumber& At(const TNumber& field, int i) {
        Value.Value = field.Items.Reals()[static_cast<size_t>(i)];
        return Value;
    }
};

// The units' entry points; each builds its result into out.
bool Statistic(TNumber& out, const TNumber& argument, int function);      // Statistics.cpp
bool MatrixFunction(TNumber& out, const TNumber& argument, int function); // FieldOperators.cpp
bool FieldOperator(TNumber& out, const TNumber& a, const TNumber& b, int code);

// Builds into a temporary and moves it into result when it succeeded or built something,
// catching what escapes the build.
template <class Build> bool BuildResult(TNumber& result, Build build) {
    if (ErrorPending()) return false;
    try {
        TSimple out;
        bool ok = build(out);
        // A failed operation leaves what it had built; with nothing built, the old result.
        if (ok || out.Kind != 0) result.MoveFrom(out);
        return ok;
    } catch (const std::exception& e) {
        SetRuntimeError(e);
        return false;
    }
}

} // namespace quorbel::fields
