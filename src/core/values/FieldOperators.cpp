// The field operators (fill, patt, addin, mulin, mulad, addto, multo, join, mulx) and the
// matrix functions trans, det and invx.

#include <algorithm>
#include <cmath>

#include "calc/Errors.h"
#include "values/FieldWork.h"
#include "values/Fields.h"
#include "values/Simple.h"

namespace quorbel::fields {

namespace {

// A matrix read as reals, row by row.
struct TMatrix {
    // Values are stored row by row, so element (r, c) sits at r * Cols + c; in a 2 x 3 matrix, (1,
    // 2) is A[5].
    int Rows = 0;
    int Cols = 0;
    std::vector<long double> A;
    // Runs parallel to A: true where the element read as undefined, and the matching A entry then
    // holds 0.
    std::vector<bool> Undefined;
    long double At(int r, int c) const { return A[static_cast<size_t>(r * Cols + c)]; }
    bool UndefinedAt(int r, int c) const { return Undefined[static_cast<size_t>(r * Cols + c)]; }
};

// A rectangular field of fields of scalars with at least one row; shapeError otherwise.
bool ReadMatrix(const TNumber& m, TMatrix& out, uint16_t shapeError) {
    // Only the first element is tested here, and Cols is taken from row 0; each row's shape is
    // checked in the loop.
    if (!IsMultiDimensional(m)) return Fail(shapeError);
    out.Rows = m.Count();
    out.Cols = m.Items[0]->Count();
    out.A.assign(static_cast<size_t>(out.Rows) * static_cast<size_t>(out.Cols), 0);
    out.Undefined.assign(out.A.size(), false);
    for (int r = 0; r < out.Rows; ++r) {
        const TNumber* row = m.Items[static_cast<size_t>(r)].get();
        if (!row || !row->Has(nkField) || row->Count() != out.Cols) return Fail(shapeError);
        for (int c = 0; c < out.Cols; ++c) {
            const TNumber& e = *row->Items[static_cast<size_t>(c)];
            if (e.Has(nkField)) return Fail(shapeError);
            bool undefined = false;
            size_t k = static_cast<size_t>(r * out.Cols + c);
            // A failing element read keeps its own error code rather than shapeError.
            if (!ElementReal(e, out.A[k], undefined)) return false;
            out.Undefined[k] = undefined;
        }
    }
    return true;
}

bool AnyUndefined(const TMatrix& m) {
    return std::find(m.Undefined.begin(), m.Undefined.end(), true) != m.Undefined.end();
}

// Reshapes out to rows x cols and narrows each long double to double.
void SetMatrix(TNumber& out, int rows, int cols, const std::vector<long double>& a) {
    out.SetLength(rows);
    for (int r = 0; r < rows; ++r) {
        TNumber& row = *out.Items[static_cast<size_t>(r)];
        row.SetLength(cols);
        for (int c = 0; c < cols; ++c)
            row.Items[static_cast<size_t>(c)]->SetReal(
                static_cast<double>(a[static_cast<size_t>(r * cols + c)]));
    }
}

/* det -> 2 x 2 | 3 x 3 matrix */
bool Determinant(const TMatrix& m, long double& det) {
    // Only 2 x 2 and 3 x 3 matrices are handled; any other shape gives ErrArguments. The 3 x 3
    // case is the six-term expansion, so the identity gives 1.
    if (m.Rows != m.Cols || (m.Rows != 2 && m.Rows != 3)) return Fail(ErrArguments);
    auto a = [&](int r, int c) { return m.At(r, c); };
    if (m.Rows == 2) {
        det = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
        return true;
    }
    det = a(0, 0) * a(1, 1) * a(2, 2) + a(0, 1) * a(1, 2) * a(2, 0) + a(0, 2) * a(1, 0) * a(2, 1) -
          a(0, 2) * a(1, 1) * a(2, 0) - a(0, 1) * a(1, 0) * a(2, 2) - a(0, 0) * a(1, 2) * a(2, 1);
    return true;
}

bool DetOf(TNumber& out, const TNumber& argument) {
    TMatrix m;
    long double det = 0;
    if (!ReadMatrix(argument, m, ErrArguments) || !Determinant(m, det)) {
        // Failures with ErrArguments, or with no error recorded, still set out to 0 so a result is
        // built; a failure with any other pending error leaves out untouched.
        if (!ErrorPending() || Errors().Pending().Code == ErrArguments) out.SetReal(0);
        return false;
    }
    // The determinant was computed with 0 in place of undefined elements, so any undefined element
    // makes the whole result undefined.
    if (AnyUndefined(m))
        out.SetUndefined();
    else
        out.SetReal(static_cast<double>(det));
    return true;
}

bool Inverse(TNumber& out, const TNumber& argument) {
    TMatrix m;
    long double det = 0;
    if (!ReadMatrix(argument, m, ErrArguments) || !Determinant(m, det)) return false;
    // This check comes before the invertibility test, so a matrix with undefined elements yields
    // undefined even when its zero-filled determinant vanishes.
    if (AnyUndefined(m)) {
        out.SetUndefined();
        return true;
    }
    if (fabsl(det) < NearZeroTolerance) return Fail(ErrNotInvertible);
    int n = m.Rows;
    std::vector<long double> inv(static_cast<size_t>(n * n));
    auto a = [&](int r, int c) { return m.At(r, c); };
    if (n == 2) {
        // Diagonal swapped and off-diagonal negated, then divided by det below; for example,
        // [[2,1],[1,1]] with det 1 gives [[1,-1],[-1,2]].
        inv = {a(1, 1), -a(0, 1), -a(1, 0), a(0, 0)};
    } else {
        // The adjugate: element [r][c] is the cofactor of [c][r].
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // The cyclic indices drop row c and column r, and their order carries the
                // cofactor's sign. For r=0, c=1 this gives a(2,1)a(0,2) - a(2,2)a(0,1), which is
                // minus the minor of [1][0].
                int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                inv[static_cast<size_t>(r * 3 + c)] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
            }
    }
    for (long double& x : inv)
        x /= det;
    SetMatrix(out, n, n, inv);
    return true;
}

/* trans -> vector | n x 1 matrix | m x k matrix */
bool Transpose(TNumber& out, const TNumber& argument) {
    // A scalar cannot be transposed.
    if (!argument.Has(nkField)) return Fail(ErrTransDimensions);
    int n = argument.Count();
    // A vector becomes an n x 1 column, each element wrapped in a one-element row: [1,2,3] gives
    // [[1],[2],[3]].
    if (!IsMultiDimensional(argument)) {
        out.SetLength(n);
        for (int i = 0; i < n; ++i) {
            TNumber& row = *out.Items[static_cast<size_t>(i)];
            row.SetLength(1);
            row.Items[0]->Assign(*argument.Items[static_cast<size_t>(i)]);
        }
        return true;
    }
    int k = argument.Items[0]->Count();
    // Every row must be a field of exactly k elements; a null row fails too.
    for (const auto& row : argument.Items)
        if (!row || !row->Has(nkField) || row->Count() != k) return Fail(ErrTransDimensions);
    // An n x 1 column flattens back to a vector, so transposing a vector twice returns the vector.
    if (k == 1) {
        out.SetLength(n);
        for (int i = 0; i < n; ++i)
            out.Items[static_cast<size_t>(i)]->Assign(
                *argument.Items[static_cast<size_t>(i)]->Items[0]);
        return true;
    }
    // Output row c gathers column c of the argument, so a 2 x 3 matrix becomes 3 x 2; cancellation
    // is checked once per output row.
    out.SetLength(k);
    for (int c = 0; c < k; ++c) {
        if (!MayContinue()) return false;
        TNumber& row = *out.Items[static_cast<size_t>(c)];
        row.SetLength(n);
        for (int r = 0; r < n; ++r)
            row.Items[static_cast<size_t>(r)]->Assign(
                *argument.Items[static_cast<size_t>(r)]->Items[static_cast<size_t>(c)]);
    }
    return true;
}

/* A mulx B -> (rows x k) (k x columns) */
bool MatrixProduct(TNumber& out, const TNumber& a, const TNumber& b) {
    TMatrix x, y;
    if (!ReadMatrix(a, x, ErrMulxOperands) || !ReadMatrix(b, y, ErrMulxOperands)) return false;
    // Inner sizes must agree and neither width may be 0; for example, 2 x 3 mulx 3 x 4 gives 2 x
    // 4.
    if (y.Rows != x.Cols || x.Cols == 0 || y.Cols == 0) return Fail(ErrMulxOperands);
    out.SetLength(x.Rows);
    for (int d = 0; d < x.Rows; ++d) {
        if (!MayContinue()) return false;
        TNumber& row = *out.Items[static_cast<size_t>(d)];
        row.SetLength(y.Cols);
        for (int f = 0; f < y.Cols; ++f) {
            long double sum = 0;
            bool undefined = false;
            for (int g = 0; g < x.Cols; ++g) {
                sum += x.At(d, g) * y.At(g, f);
                // Undefined factors entered the sum as 0, so any undefined factor in the dot
                // product marks that element undefined.
                undefined = undefined || x.UndefinedAt(d, g) || y.UndefinedAt(g, f);
            }
            TNumber& e = *row.Items[static_cast<size_t>(f)];
            if (undefined)
                e.SetUndefined();
            else
                e.SetReal(static_cast<double>(sum));
        }
    }
    return true;
}

// The rows a join takes from an operand: a vector is one row, a matrix its rows.
bool JoinRows(const TNumber& v, std::vector<const TNumber*>& rows) {
    // A vector, or an empty field, contributes itself as a single row.
    if (!IsMultiDimensional(v)) {
        rows.push_back(&v);
        return true;
    }
    for (const auto& row : v.Items) {
        // Each row of a matrix operand must itself be a vector; scalar, null or deeper rows give
        // ErrJoinShape.
        if (!row || !row->Has(nkField) || IsMultiDimensional(*row)) return Fail(ErrJoinShape);
        rows.push_back(row.get());
    }
    return true;
}

/* A join B -> the rows of A, then the rows of B, padded with zeros to the longest */
bool Join(TNumber& out, const TNumber& a, const TNumber& b) {
    if (!a.Has(nkField) || !b.Has(nkField)) return Fail(ErrJoinNotField);
    std::vector<const TNumber*> rows;
    if (!JoinRows(a, rows) || !JoinRows(b, rows)) return false;
    // The width is that of the longest row, and shorter rows are padded with 0: [1,2] join
    // [[3],[4,5,6]] gives [[1,2,0],[3,0,0],[4,5,6]].
    int width = 0;
    for (const TNumber* row : rows)
        width = std::max(width, row->Count());
    out.SetLength(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!MayContinue()) return false;
        TNumber& target = *out.Items[r];
        target.SetLength(width);
        for (int c = 0; c < width; ++c) {
            TNumber& e = *target.Items[static_cast<size_t>(c)];
            if (c < rows[r]->Count())
                e.Assign(*rows[r]->Items[static_cast<size_t>(c)]);
            else
                e.SetReal(0);
        }
    }
    return true;
}

// A's shape with the scalar at position i of each innermost row taken from pick(i).
template <class Pick> bool FillShape(TNumber& out, const TNumber& a, Pick pick) {
    // Recurses per nesting level, so i is the position within the element's own parent; null items
    // are filled like scalars.
    out.SetLength(a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        if (!MayContinue()) return false;
        const TNumber* item = a.Items[static_cast<size_t>(i)].get();
        TNumber& target = *out.Items[static_cast<size_t>(i)];
        if (item && item->Has(nkField)) {
            if (!FillShape(target, *item, pick)) return false;
        } else {
            target.Assign(pick(i));
        }
    }
    return true;
}

/* A fill x, A patt B */
bool Pattern(TNumber& out, const TNumber& a, const TNumber& b, int code) {
    // fill takes only a scalar on the right, and patt a scalar or a vector.
    if (code == fnFill && b.Has(nkField)) return Fail(ErrRightOperand);
    if (code == fnPatt && IsMultiDimensional(b)) return Fail(ErrRightOneDimensional);
    // Cyclic patt repeats b along every innermost row: [[0,0,0],[0,0]] patt [1,2] gives
    // [[1,2,1],[1,2]]. Otherwise every scalar becomes b.
    bool cyclic = code == fnPatt && b.Has(nkField);
    if (cyclic && b.Count() == 0) return Fail(ErrArguments);
    auto pick = [&](int i) -> const TNumber& {
        return cyclic ? *b.Items[static_cast<size_t>(i % b.Count())] : b;
    };
    // A scalar A becomes b, or b's first element when cyclic.
    if (!a.Has(nkField)) {
        out.Assign(pick(0));
        return true;
    }
    return FillShape(out, a, pick);
}

/* A addin d, A mulin d -> r[0] = A[0], r[i] = r[i-1] op d */
bool Progression(TNumber& out, const TNumber& a, const TNumber& d, int code) {
    // A scalar A comes back unchanged, and d is not used.
    if (!a.Has(nkField)) {
        out.Assign(a);
        return true;
    }
    // Each element is built from the previous result, not from A, so only A[0] and A's length
    // matter: [5,0,0] addin 2 gives [5,7,9].
    int operation = code == fnAddin ? opAdd : opMultiply;
    out.SetLength(a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        if (!MayContinue()) return false;
        TNumber& r = *out.Items[static_cast<size_t>(i)];
        if (i == 0)
            r.Assign(*a.Items[0]);
        else if (!Operate(r, *out.Items[static_cast<size_t>(i) - 1], d, operation))
            return false;
    }
    return true;
}

/* A mulad B -> r[0] = A[0] b0, r[i] = (A[i] + r[i-1]) b_i */
bool MulAdd(TNumber& out, const TNumber& a, const TNumber& b) {
    if (IsMultiDimensional(b)) return Fail(ErrRightOperand);
    if (b.Has(nkField) && b.Count() == 0) return Fail(ErrArguments);
    auto factor = [&](int i) -> const TNumber& {
        // The factors cycle through b like patt, and a scalar b is the factor throughout: [1,2,3]
        // mulad 2 gives 2, (2+2)*2=8, (3+8)*2=22.
        return b.Has(nkField) ? *b.Items[static_cast<size_t>(i % b.Count())] : b;
    };
    // A scalar A gives A times the first factor.
    if (!a.Has(nkField)) return Multiply(out, a, factor(0));
    out.SetLength(a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        if (!MayContinue()) return false;
        TNumber& r = *out.Items[static_cast<size_t>(i)];
        const TNumber& x = *a.Items[static_cast<size_t>(i)];
        bool ok =
            i == 0 ? Multiply(r, x, factor(0))
                   : Add(r, x, *out.Items[static_cast<size_t>(i) - 1]) && Multiply(r, r, factor(i));
        if (!ok) return false;
    }
    return true;
}

// A list of reals as a field.
void SetList(TNumber& out, const std::vector<double>& x) {
    out.SetLength(static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        out.Items[i]->SetReal(x[i]);
}

// A number operand of addto and multo: a field is 193, no value (undefined, infinite or
// not-a-number) is 195.
bool StepOperand(const TNumber& v, long double& x) {
    if (v.Has(nkField)) return Fail(ErrRightOperand);
    bool undefined = false;
    if (!ElementReal(v, x, undefined)) return false;
    // Infinite and not-a-number values are rejected along with undefined ones.
    if (undefined || !std::isfinite(x)) return Fail(ErrArguments);
    return true;
}

/* A addto d -> A with its gaps filled by steps of d */
bool FillGaps(TNumber& out, const TNumber& a, const TNumber& d) {
    if (!IsOneDimensional(a)) return Fail(ErrOneDimensionalOnly);
    long double step;
    if (!StepOperand(d, step)) return false;
    // A step of 0 reaches nothing; the element cap catches the tiny ones.
    if (step == 0) return Fail(ErrArguments);
    // Every element of A must be a finite number before any filling starts.
    std::vector<long double> target(static_cast<size_t>(a.Count()));
    for (int j = 0; j < a.Count(); ++j)
        if (!StepOperand(*a.Items[static_cast<size_t>(j)], target[static_cast<size_t>(j)]))
            return false;
    std::vector<double> r;
    if (!target.empty()) r.push_back(static_cast<double>(target[0]));
    for (size_t j = 1; j < target.size(); ++j) {
        if (!MayContinue()) return false;
        // k counts whole steps from the last value toward the next target, truncated toward 0.
        // [1,2] addto 0.3 gives k=3 and appends 1.3, 1.6 and 1.9; the target 2 itself is then not
        // added, and the next target is measured from 1.9.
        long double k = truncl((target[j] - r.back()) / step);
        // The cap counts the elements already generated, and a not-a-number k fails because the
        // comparison is negated.
        if (!(fabsl(k) <= MaxGeneratedElements - static_cast<long double>(r.size())))
            return Fail(ErrArguments);
        // The direction follows the targets, not the sign of d, so a negative step still climbs
        // from 0 to 2.
        long double signedStep = k > 0 ? step : -step;
        for (long double i = 0; i < fabsl(k); ++i)
            r.push_back(static_cast<double>(r.back() + signedStep));
        // Snaps a last value that lands within tolerance of the target onto the target itself,
        // dropping the accumulated rounding.
        if (fabsl(r.back() - target[j]) < NearZeroTolerance)
            r.back() = static_cast<double>(target[j]);
    }
    SetList(out, r);
    return true;
}

/* [a, b] multo q -> a, a q, a q^2 ... up to b */
bool GeometricFill(TNumber& out, const TNumber& a, const TNumber& q) {
    if (q.Has(nkField)) return Fail(ErrRightOperand);
    if (!IsOneDimensional(a)) return Fail(ErrOneDimensionalOnly);
    long double factor, first, last;
    if (!StepOperand(q, factor)) return false;
    // A factor of 1 within tolerance would never move, so it has its own error.
    if (fabsl(factor - 1) < NearZeroTolerance) return Fail(ErrRightIsOne);
    // Further elements restart from the first one: the last pair decides.
    if (a.Count() < 2 || factor == 0) return Fail(ErrArguments);
    if (!StepOperand(*a.Items[0], first) || !StepOperand(*a.Items.back(), last)) return false;
    // The factor must lead toward last: [100,1] multo 0.5 falls, while [1,100] multo 0.5 fails.
    bool rising = factor > 1 && first < last, falling = factor < 1 && first > last;
    if (!rising && !falling) return Fail(ErrArguments);
    // A factor near 1 would need more terms than a field may hold.
    if (first > 0 && last > 0 && factor > 0 &&
        logl(last / first) / logl(factor) >= MaxGeneratedElements)
        return Fail(ErrArguments);
    std::vector<double> r;
    // Terms are kept until one passes last by more than the tolerance: [1,10] multo 2 gives 1, 2,
    // 4, 8, and 10 itself is not included.
    for (long double t = first;; t *= factor) {
        if (static_cast<int>(r.size()) >= MaxGeneratedElements) return Fail(ErrArguments);
        // A term at or below 0, for example from a negative factor, writes the terms so far to out
        // before failing, so the caller keeps them.
        if (t <= 0) {
            SetList(out, r);
            return Fail(ErrArguments);
        }
        if (rising ? t - last > NearZeroTolerance : last - t > NearZeroTolerance) break;
        // Cancellation is checked every 1024 terms, starting with the first.
        if (r.size() % 1024 == 0 && !MayContinue()) return false;
        r.push_back(static_cast<double>(t));
    }
    SetList(out, r);
    return true;
}

} // namespace

// Any function code other than trans and det goes to the inverse.
bool MatrixFunction(TNumber& out, const TNumber& argument, int function) {
    switch (function) {
    case fnTrans:
        return Transpose(out, argument);
    case fnDet:
        return DetOf(out, argument);
    default:
        return Inverse(out, argument);
    }
}

// Codes outside the listed operators fail with ErrIncompatibleOperand.
bool FieldOperator(TNumber& out, const TNumber& a, const TNumber& b, int code) {
    switch (code) {
    case fnJoin:
        return Join(out, a, b);
    case fnMulx:
        return MatrixProduct(out, a, b);
    case fnFill:
    case fnPatt:
        return Pattern(out, a, b, code);
    case fnAddin:
    case fnMulin:
        return Progression(out, a, b, code);
    case fnMulad:
        return MulAdd(out, a, b);
    case fnAddto:
        return FillGaps(out, a, b);
    case fnMulto:
        return GeometricFill(out, a, b);
    default:
        return Fail(ErrIncompatibleOperand);
    }
}

} // namespace quorbel::fields
