#pragma once
// How operators and scalar functions spread over fields, and the door to the functions that
// exist only for fields (statistics, sorting, sequences, matrices).

#include "values/Numbers.h"

namespace quorbel {

// A scalar operation on one pair of elements.
using TPairOperation = bool (*)(TNumber& result, const TNumber& a, const TNumber& b, int code);

// Combines two operands of which at least one is a field, element by element, calling op
// for each scalar pair. A field and a text give 215. Stops as soon as an error is pending or
// a break is requested (115). The result is built apart, so it may be one of the operands.
bool SpreadPair(TNumber& result, const TNumber& a, const TNumber& b, int code, TPairOperation op);

// A scalar function applied to every element of a field; the result has the field's shape.
using TElementFunction = bool (*)(TNumber& result, const TNumber& argument, int function);
bool SpreadFunction(TNumber& result, const TNumber& field, int function, TElementFunction fn);

// True for the codes of the field functions and field operators (sum, sort, join ...).
bool IsFieldFunction(int function);
// The field functions. Records 460 until they are built, so that no caller mistakes the
// missing result for a success.
bool ApplyFieldFunction(TNumber& result, const TNumber& argument, int function);

} // namespace quorbel
