#pragma once
// How operators and scalar functions spread over fields, and the functions and operators
// that exist only for fields: statistics, sorting, sequences, joining and matrices. All of
// them build new fields and leave their operands unchanged; the result may be an operand.

#include "values/Numbers.h"

namespace quorbel {

// Error codes of the field functions and operators.
constexpr uint16_t ErrJoinShape = 166;
constexpr uint16_t ErrCusumDimensions = 168;
constexpr uint16_t ErrDiffDimensions = 170;
constexpr uint16_t ErrDiffNotField = 171;
constexpr uint16_t ErrMedianDimensions = 172;
constexpr uint16_t ErrStdevDimensions = 173;
constexpr uint16_t ErrVariDimensions = 174;
constexpr uint16_t ErrJoinNotField = 175;
constexpr uint16_t ErrQuartileDimensions = 182;
constexpr uint16_t ErrTransDimensions = 183;
constexpr uint16_t ErrAverDimensions = 186;
constexpr uint16_t ErrAverNotField = 187;
constexpr uint16_t ErrMulxOperands = 188;
constexpr uint16_t ErrRightOperand = 193;
constexpr uint16_t ErrArguments = 195;
constexpr uint16_t ErrRightIsOne = 196;
constexpr uint16_t ErrOneDimensionalOnly = 197;
constexpr uint16_t ErrRightOneDimensional = 198;
constexpr uint16_t ErrNotInvertible = 219;

// addto and multo make at most this many elements (error 195 beyond).
constexpr int MaxGeneratedElements = 1 << 20;

// A scalar operation on one pair of elements.
using TPairOperation = bool (*)(TNumber& result, const TNumber& a, const TNumber& b, int code);

// Combines two operands of which at least one is a field, element by element, calling op
// for each scalar pair. A field and a text give 215; two fields of which one is 2-D need the
// same row length and enough rows on the right (177). Stops as soon as an error is pending
// or a break is requested (115).
bool SpreadPair(TNumber& result, const TNumber& a, const TNumber& b, int code, TPairOperation op);

// A scalar function applied to every element of a field; the result has the field's shape.
using TElementFunction = bool (*)(TNumber& result, const TNumber& argument, int function);
bool SpreadFunction(TNumber& result, const TNumber& field, int function, TElementFunction fn);

// True for the codes of the field functions (sum, sort, trans ...).
bool IsFieldFunction(int function);
// True for the codes of the field operators: join, mulx, fill, patt, addin, mulin, mulad,
// addto, multo.
bool IsFieldOperator(int code);

// The field functions by code.
bool ApplyFieldFunction(TNumber& result, const TNumber& argument, int function);
// The field operators by code, left operand A and right operand d or B.
bool FieldOperate(TNumber& result, const TNumber& left, const TNumber& right, int code);

} // namespace quorbel
