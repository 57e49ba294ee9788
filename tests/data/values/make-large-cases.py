#!/usr/bin/env python3
"""Writes large-arithmetic.txt: high-precision operations with their exact expected results.

The expected digits come from Python's decimal module: the exact result (a quotient to 400
digits, cut), rounded half up at the highest dropped base-10000 limb, keeping as many limbs
as the longer operand holds, and at least LargeLimbs. Run it again after changing the cases:
    python3 tests/data/values/make-large-cases.py
"""
import decimal
import os
from decimal import Decimal, ROUND_DOWN, ROUND_HALF_UP

CTX = decimal.Context(prec=400, rounding=ROUND_DOWN, Emax=10**9, Emin=-10**9)


def large_limbs(digits):
    return digits // 4 + 1 + (1 if digits % 4 else 0)


def used_limbs(text):
    """Limbs an operand read from its literal holds (HighIndex + 1)."""
    d = Decimal(text)
    if d == 0:
        return 1
    top = d.adjusted() // 4
    bottom = d.as_tuple().exponent // 4
    return top - bottom + 1


def round_limbs(x, limit):
    if x == 0:
        return x
    top = x.adjusted() // 4
    quantum = Decimal(1).scaleb(4 * (top - limit + 1))
    return x.quantize(quantum, rounding=ROUND_HALF_UP, context=CTX)


def canonical(x):
    if x == 0:
        return "0"
    sign, digits, exponent = x.as_tuple()
    text = "".join(map(str, digits)).lstrip("0")
    trailing = len(text) - len(text.rstrip("0"))
    text = text.rstrip("0")
    return ("-" if sign else "") + text + "e" + str(exponent + trailing)


def operand_text(v):
    """The operand as the test's value builder reads it: L for high precision."""
    return v if not v.startswith("R") else v[1:]


def literal(v):
    return v[1:] if v.startswith("L") else v


def expected(a, op, b, digits):
    real_a, real_b = a.startswith("R"), b.startswith("R")
    # A real operand takes part through its 15-digit scientific form.
    da = Decimal(format(float(a[1:]), ".14e")) if real_a else Decimal(literal(a))
    db = Decimal(format(float(b[1:]), ".14e")) if real_b else Decimal(literal(b))
    da, db = da.normalize(CTX) if real_a else da, db.normalize(CTX) if real_b else db
    limit = max(large_limbs(digits), used_limbs(str(da)), used_limbs(str(db)))
    if op == "/":
        if db == 0:
            return "undefined"
        exact = CTX.divide(da, db)
    elif op == "*":
        exact = CTX.multiply(da, db)
    elif op == "+":
        exact = CTX.add(da, db)
    else:
        exact = CTX.subtract(da, db)
    return canonical(round_limbs(exact, limit))


CASES = {
    24: [
        # the digits that must be right: thirds, sevenths, signs
        ("L1", "/", "L3"), ("L2", "/", "L3"), ("L-1", "/", "L3"), ("L1", "/", "L-3"),
        ("L-2", "/", "L-3"), ("L1", "/", "L7"), ("L10", "/", "L7"), ("L22", "/", "L7"),
        ("L100", "/", "L7"), ("L1", "/", "L9999"), ("L1", "/", "L10001"),
        ("L1", "/", "L0.0003"), ("L123456789", "/", "L0.0001234"),
        ("L0.000000000000000000000000000001", "/", "L3"),
        ("L987654321987654321", "/", "L123456789"),
        ("L3.14159265358979323846264338327950288", "/", "L2.71828182845904523536"),
        # one-limb divisors at the ends of the seed table
        ("L5", "/", "L1"), ("L5", "/", "L10"), ("L5", "/", "L100"), ("L5", "/", "L1000"),
        ("L5", "/", "L10000"), ("L5", "/", "L9999"), ("L5", "/", "L1000.5"),
        ("L7", "/", "L0.001"), ("L0", "/", "L3"), ("L3", "/", "L0"), ("L0", "/", "L0"),
        # exact quotients and halves at the cut
        ("L1", "/", "L8"), ("L2469135780246913578024691357", "/", "L2"),
        ("L2469135780246913578024691359", "/", "L2"),
        ("L-2469135780246913578024691357", "/", "L2"),
        # sums and differences
        ("L0.1", "+", "L0.2"), ("L1", "-", "L0.9"), ("L5", "-", "L-3"), ("L-5", "-", "L3"),
        ("L-5", "+", "L3"), ("L3", "+", "L-5"), ("L0.3", "-", "L0.3"), ("L9999.9999", "+", "L0.0001"),
        ("L1234567890123456789012345678", "+", "L0.5"),
        ("L1234567890123456789012345678", "+", "L0.4999"),
        ("L-1234567890123456789012345678", "-", "L0.5"),
        ("L1234567890123456789012345678", "-", "L0.5"),
        ("L1", "+", "L0.000000000000000000000000000000000000001"),
        ("L1", "-", "L0.000000000000000000000000000000000000001"),
        ("L1000000000000000000000000000000", "-", "L0.00001"),
        ("L99999999999999999999999999999999", "+", "L1"),
        # products
        ("L2", "*", "L0.5"), ("L-2", "*", "L0.5"), ("L-2", "*", "L-0.5"),
        ("L123456789.123456789", "*", "L987654321.987654321"),
        ("L0.3333333333333333333333333333", "*", "L3"),
        ("L99999999999999999999999999.99", "*", "L99999999999999999999999999.99"),
        ("L1.00000000000000000000000005", "*", "L1"),
        ("L0", "*", "L-7"),
        # a long operand keeps its length
        ("L3.141592653589793238462643383279502884197169399375105820974944592307816406286",
         "*", "L2"),
        ("L3.141592653589793238462643383279502884197169399375105820974944592307816406286",
         "/", "L7"),
        ("L3.141592653589793238462643383279502884197169399375105820974944592307816406286",
         "+", "L1"),
        # a real operand converts from its 15 significant digits
        ("L1", "+", "R1e-15"), ("R0.1", "+", "L0.2"), ("L1", "/", "R3"),
        ("R123456.789", "*", "L1000"), ("L2", "-", "R1e300"),
    ],
    50: [
        ("L1", "/", "L3"), ("L2", "/", "L3"), ("L1", "/", "L7"), ("L1", "/", "L9973"),
        ("L12345678901234567890", "/", "L98765432109876543210.5"),
        ("L1", "+", "L0." + "0" * 59 + "1"),
        ("L0.1", "*", "L0.1"),
    ],
    # Long division works in words of four limbs: divisors and quotients at and around a
    # word's edge, top limbs of 1 and of 9999, quotients ending in zero limbs, numerators
    # shorter than their divisors.
    60: [
        ("L1", "/", "L1234567890123456"), ("L1", "/", "L12345678901234567"),
        ("L1", "/", "L123456789012345"), ("L1", "/", "L1.0000000000000001"),
        ("L1", "/", "L10000.000000000001"), ("L1", "/", "L9999.9999999999999999"),
        ("L1", "/", "L9999999999999999.9999999999999999"),
        ("L99999999999999999999999999999999", "/", "L10000000000000000.0000000000000001"),
        ("L7", "/", "L1234567890123456789012345678901234567"),
        ("L0.0001", "/", "L9999999999999999999999999999999999999999"),
        ("L123456789012345678901234567890", "/", "L0.0000000000000001"),
        ("L1234567890123456000000000000000000000000", "/", "L1234567890123456"),
        ("L5", "/", "L0.00000000000000000000000000000000000000000000000000000000008"),
        ("L314159265358979323846264338327950288419716939937510582097494459",
         "/", "L271828182845904523536028747135266249775724709369995957496696762"),
        ("L-3", "/", "L7.0000000000000000000000000000000000000000000000000000000001"),
    ],
    56: [("L1", "/", "L3"), ("L2", "/", "L7"), ("L1", "/", "L9999")],
    64: [("L1", "/", "L3"), ("L2", "/", "L7"), ("L1", "/", "L9999")],
    250: [
        ("L1", "/", "L7"), ("L1", "/", "L99999999999999999999999999999999.1"),
        ("L3.141592653589793238462643383279502884197169399375105820974944592307816406286"
         "208998628034825342117067982148086513282306647093844609550582231725359408128",
         "/", "L2.718281828459045235360287471352662497757247093699959574966967627724076630"
              "353547594571382178525166427427466391932003059921817413596629043572900334295"),
    ],
    8: [
        ("L1", "/", "L3"), ("L10", "/", "L3"), ("L1", "+", "L0.000000005"),
    ],
}


def main():
    out = [
        "# Generated by make-large-cases.py from Python's decimal module; do not edit.",
        "# <left> <op> <right> = <digits>e<exponent> (trailing zeros dropped), or undefined.",
        "# L... is a high-precision literal, a bare number a real.",
    ]
    for digits, cases in CASES.items():
        out.append(f"digits {digits}")
        for a, op, b in cases:
            out.append(f"{operand_text(a)} {op} {operand_text(b)} = {expected(a, op, b, digits)}")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "large-arithmetic.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
