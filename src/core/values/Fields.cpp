/*
 * Spreads scalar operations and functions over fields and sends the field-only functions and
 * operators to their handlers. Each public entry point hands a filler lambda to
 * fields::BuildResult. Combine picks a path by the shapes of the operands: two scalars go straight
 * to op, packed fields go to CombinePacked, and other fields are split by CombineEach, which calls
 * Combine again for each pair of elements. MapShape does the same for one operand and recurses
 * into nested fields. Every loop polls MayContinue, so a pending error or a break request stops
 * the work at the next element.
 */
#include "values/Fields.h"

#include <algorithm>

#include "calc/Errors.h"
#include "values/FieldWork.h"
#include "values/Simple.h"
#include "worksheet/State.h"

namespace quorbel {

namespace fields {

// Records the code, keeping the current error position, and returns false so that callers can
// write return Fail(code).
bool Fail(uint16_t code) {
    SetErrorKeepPosition(code);
    return false;
}

// A pending error ends the loop without adding a new error; only a requested break is turned into
// ErrUserBreak. The flag is polled once per element with relaxed ordering.
bool MayContinue() {
    if (ErrorPending()) return false;
    if (!ProgramState().BreakRequested.load(std::memory_order_relaxed)) return true;
    return Fail(ErrUserBreak);
}

// Only the first element is examined: a field whose element 0 is itself a field counts as 2-D. A
// packed field holds plain reals, so it is never multi-dimensional.
bool IsMultiDimensional(const TNumber& v) {
    if (IsPackedField(v)) return false;
    return v.Has(nkField) && v.Count() > 0 && v.Items[0] && v.Items[0]->Has(nkField);
}

bool IsOneDimensional(const TNumber& v) {
    return v.Has(nkField) && !IsMultiDimensional(v);
}

// undefined is only ever set and never cleared, so the caller starts it at false; x is 0 on the
// undefined and nested-field paths.
bool ElementRealSlow(const TNumber& e, long double& x, bool& undefined) {
    x = 0;
    if (e.Has(nkUndefined)) {
        undefined = true;
        return true;
    }
    if (e.Has(nkField)) return Fail(ErrFieldNotApplicable);
    return e.ReadDouble(x);
}

} // namespace fields

namespace {

using fields::IsMultiDimensional;
using fields::MayContinue;

// Gives the length of the first row, or 0 when there is no first element; it is used only to
// compare the shapes of 2-D operands.
int RowLength(const TNumber& v) {
    if (fields::IsPackedField(v)) return 0; // its elements are reals
    const TNumber* first = v.Element(0);
    return first ? first->Count() : 0;
}

bool Combine(TNumber& out, const TNumber& a, const TNumber& b, int code, TPairOperation op);

// out[i] := a[i] op b[i] (or a op b[i], a[i] op b when one side is not taken apart).
template <class Left, class Right>
bool CombineEach(TNumber& out, int n, Left left, Right right, int code, TPairOperation op) {
    // out is sized first and each slot is filled in place, so a nested element gets its own
    // recursive Combine.
    out.SetLength(n);
    for (int i = 0; i < n; ++i) {
        if (!MayContinue()) return false;
        const TNumber* x = left(i);
        const TNumber* y = right(i);
        // A side that yields no element at index i stops the whole operation with
        // ErrIncompatibleOperand.
        if (!x || !y) {
            SetErrorKeepPosition(ErrIncompatibleOperand);
            return false;
        }
        if (!Combine(*out.Items[static_cast<size_t>(i)], *x, *y, code, op)) return false;
    }
    return true;
}

// A packed field with a scalar, or two packed fields side by side: the pairs are handed to
// op without making element values, and the results stay packed while they are plain reals.
bool CombinePacked(TNumber& out, const TNumber& a, const TNumber& b, int code, TPairOperation op) {
    bool packedA = fields::IsPackedField(a), packedB = fields::IsPackedField(b);
    // Two packed fields pair up to the shorter one, so 5 and 3 elements give 3 results; one packed
    // field beside a scalar uses its own count.
    int n = packedA && packedB ? std::min(a.Count(), b.Count()) : (packedA ? a : b).Count();
    // x and y are reused for every index; At presents element i of a packed field as an operand
    // for op.
    fields::TPackedElement x, y;
    fields::TResults results(out, n);
    for (int i = 0; i < n; ++i) {
        if (!MayContinue()) return results.Stop();
        if (!results.Done(
                op(results.Next(), packedA ? x.At(a, i) : a, packedB ? y.At(b, i) : b, code)))
            return false;
    }
    results.Finish();
    return true;
}

bool Combine(TNumber& out, const TNumber& a, const TNumber& b, int code, TPairOperation op) {
    bool fieldA = a.Has(nkField), fieldB = b.Has(nkField);
    // Two scalars need no shape work.
    if (!fieldA && !fieldB) return op(out, a, b, code);
    if ((fieldA && b.Has(nkText)) || (fieldB && a.Has(nkText))) {
        SetErrorKeepPosition(ErrFieldToText);
        return false;
    }
    bool packedA = fields::IsPackedField(a), packedB = fields::IsPackedField(b);
    // A packed field beside an unpacked field falls through to the element-by-element paths below,
    // as does table mode with two packed fields.
    if ((packedA && packedB && !ValueState().TableMode) || (packedA && !fieldB) ||
        (packedB && !fieldA))
        return CombinePacked(out, a, b, code, op);
    // elementOf(f)(i) yields element i of f; whole(v)(i) always yields v, so a scalar or a whole
    // row repeats against every element.
    auto elementOf = [](const TNumber& f) { return [&f](int i) { return f.Element(i); }; };
    auto whole = [](const TNumber& v) { return [&v](int) { return &v; }; };
    if (fieldA && fieldB && !ValueState().TableMode) {
        if (IsMultiDimensional(a) || IsMultiDimensional(b)) {
            // Row i of A needs row i of B: a matrix combines with one of the same row length
            // and at least as many rows.
            if (RowLength(a) != RowLength(b) || b.Count() < a.Count()) {
                SetErrorKeepPosition(ErrIncompatibleArrays);
                return false;
            }
            return CombineEach(out, a.Count(), elementOf(a), elementOf(b), code, op);
        }
        // Two 1-D fields give the shorter length, so 4 and 6 elements give 4.
        return CombineEach(out, std::min(a.Count(), b.Count()), elementOf(a), elementOf(b), code,
                           op);
    }
    // From here on, either table mode holds two fields, or exactly one operand is a field.
    if (fieldA) {
        // Each row of the matrix meets the whole of b, and the recursive Combine splits b further
        // where needed.
        if (IsMultiDimensional(a))
            return CombineEach(out, a.Count(), elementOf(a), whole(b), code, op);
        if (fieldB && IsMultiDimensional(b))
            return CombineEach(out, b.Count(), whole(a), elementOf(b), code, op);
        if (fieldB) {
            // A table: row i holds a[i] combined with every element of b.
            out.SetLength(a.Count());
            // In table mode, a with 3 elements and b with 4 elements give 3 rows of 4.
            for (int i = 0; i < a.Count(); ++i) {
                if (!MayContinue()) return false;
                const TNumber* row = a.Element(i);
                if (!row) {
                    SetErrorKeepPosition(ErrIncompatibleOperand);
                    return false;
                }
                if (!CombineEach(*out.Items[static_cast<size_t>(i)], b.Count(), whole(*row),
                                 elementOf(b), code, op))
                    return false;
            }
            return true;
        }
        return CombineEach(out, a.Count(), elementOf(a), whole(b), code, op);
    }
    // Only b is a field, so a repeats against each of its elements.
    return CombineEach(out, b.Count(), whole(a), elementOf(b), code, op);
}

// Mirrors the packed and unpacked split of Combine; nested fields recurse, so the output has the
// same nesting as the input.
bool MapShape(TNumber& out, const TNumber& field, int function, TElementFunction fn) {
    if (fields::IsPackedField(field)) {
        fields::TPackedElement x;
        fields::TResults results(out, field.Count());
        for (int i = 0; i < field.Count(); ++i) {
            if (!MayContinue()) return results.Stop();
            if (!results.Done(fn(results.Next(), x.At(field, i), function))) return false;
        }
        results.Finish();
        return true;
    }
    out.SetLength(field.Count());
    for (int i = 0; i < field.Count(); ++i) {
        if (!MayContinue()) return false;
        const TNumber* item = field.Element(i);
        if (!item) {
            SetErrorKeepPosition(ErrIncompatibleOperand);
            return false;
        }
        TNumber& target = *out.Items[static_cast<size_t>(i)];
        bool ok = item->Has(nkField) ? MapShape(target, *item, function, fn)
                                     : fn(target, *item, function);
        if (!ok) return false;
    }
    return true;
}

} // namespace

bool SpreadPair(TNumber& result, const TNumber& a, const TNumber& b, int code, TPairOperation op) {
    return fields::BuildResult(result, [&](TNumber& out) { return Combine(out, a, b, code, op); });
}

bool SpreadFunction(TNumber& result, const TNumber& field, int function, TElementFunction fn) {
    return fields::BuildResult(result,
                               [&](TNumber& out) { return MapShape(out, field, function, fn); });
}

// Besides the listed codes, every field operator code also counts, through the default branch.
bool IsFieldFunction(int function) {
    switch (function) {
    case fnSum:
    case fnProd:
    case fnCount:
    case fnMin:
    case fnMax:
    case fnMean:
    case fnMedian:
    case fnLquart:
    case fnUquart:
    case fnQran:
    case fnVari:
    case fnStdev:
    case fnSvari:
    case fnSstdev:
    case fnSort:
    case fnDsort:
    case fnCusum:
    case fnDiff:
    case fnAver:
    case fnAddon:
    case fnTrans:
    case fnDet:
    case fnInvx:
    case fnAppend:
        return true;
    default:
        return IsFieldOperator(function);
    }
}

bool IsFieldOperator(int code) {
    switch (code) {
    case fnJoin:
    case fnMulx:
    case fnAddin:
    case fnAddto:
    case fnFill:
    case fnMulin:
    case fnMulto:
    case fnMulad:
    case fnPatt:
        return true;
    default:
        return false;
    }
}

bool ApplyFieldFunction(TNumber& result, const TNumber& argument, int function) {
    return fields::BuildResult(result, [&](TNumber& out) {
        switch (function) {
        // trans, det and invx are matrix functions; every other field function code that reaches
        // the default is handled as a statistic.
        case fnTrans:
        case fnDet:
        case fnInvx:
            return fields::MatrixFunction(out, argument, function);
        default:
            // An operator needs two operands; append has no meaning as a function here.
            if (IsFieldOperator(function) || function == fnAppend)
                return fields::Fail(ErrIncompatibleOperand);
            return fields::Statistic(out, argument, function);
        }
    });
}

// No checks are made here; FieldOperator decides by code.
bool FieldOperate(TNumber& result, const TNumber& left, const TNumber& right, int code) {
    return fields::BuildResult(
        result, [&](TNumber& out) { return fields::FieldOperator(out, left, right, code); });
}

} // namespace quorbel
