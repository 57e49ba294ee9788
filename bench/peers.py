"""The peers' side of bench/compare: each workload written in Python 3 (run by the Debian
python3) and in Lua 5.4, doing the same work as the calculation. bench/compare imports this
module for the Lua texts and the page shapes and runs it as a script for the Python side:

    python3 peers.py WORKLOAD [N] [FILE]

prints "key seconds" lines, one sample of each key, in processor time (as the in-process
benchmarks' figures are), so that other work on the machine counts as little as possible.
"""
import sys
import time

# ---------------------------------------------------------------------------------------------
# Shapes shared with the calculation's side.

FIB_N = 27
LOOP_N = 1000000
NESTED_N = 1000
HP_DIGITS = 24
HP_LOOP_N = 1000000
HP_PRODUCT = "0.0952380952380952380952380952"  # (1/3)(2/7) as Quorbel shows it, 28 digits
HP_DIVIDE_DIGITS = (28, 250, 2000)
STATS_COUNT = 100000
MULX_SIZE = 100
INVX_COUNT = 100000
STATS_PAGE_N = 100000
GOLDEN = 0.6180339887498949  # the statistics page's values: frac(i * GOLDEN), i = 1 .. n
SUM_N = 1000000


def lcg(n, seed=12345):
    """The same pseudo-random reals in [0, 1) as the C++ benchmarks make."""
    x = seed
    out = []
    for _ in range(n):
        x = (6364136223846793005 * x + 1442695040888963407) % (1 << 64)
        out.append((x >> 11) / float(1 << 53))
    return out


def matrix(rows, cols, seed):
    values = lcg(rows * cols, seed)
    return [values[r * cols:(r + 1) * cols] for r in range(rows)]


def fraction_at(i):
    """One formula in twenty is a fraction."""
    return i % 20 == 10


def page_formulas(n):
    """The page's formulas as (name, expression) in page order: each needs the next one."""
    out = []
    for i in range(n):
        if i + 1 == n:
            out.append((f"v{i}", "0"))
        elif fraction_at(i):
            out.append((f"v{i}", f"(v{i + 1}+1)/2"))
        else:
            out.append((f"v{i}", f"v{i + 1}+1"))
    return out


SLOT = 32     # columns a formula takes with its result, blanks included
PER_ROW = 8   # formulas side by side on a row of the page


def page_text(n):
    """The page in the page text form: n formulas in reverse dependency order, every twentieth
    a fraction, with Long Term names. A row of formulas that holds a fraction has a row of
    numerators above it and one of denominators below; other rows stand right under each other,
    so that 1 000 formulas fit on the 256 x 256 page."""
    rows = []
    for first in range(0, n, PER_ROW):
        top, mid, bottom = "", "", ""
        for i in range(first, min(n, first + PER_ROW)):
            col = (i - first) * SLOT
            top, mid, bottom = top.ljust(col), mid.ljust(col), bottom.ljust(col)
            name = f"v{i}="
            if i + 1 < n and fraction_at(i):
                numerator = f"v{i + 1}+1"
                # The bar reaches one cell past its numerator on both sides, as typed.
                mid += name + "─" * (len(numerator) + 2) + "="
                top += " " * (len(name) + 1) + numerator
                bottom += " " * (len(name) + 1 + len(numerator) // 2) + "2"
            elif i + 1 < n:
                mid += f"{name}v{i + 1}+1="
            else:
                mid += f"{name}0="
        rows += [top.rstrip(), mid.rstrip(), bottom.rstrip()] if top.strip() else [mid.rstrip()]
    if len(rows) > 256:
        raise ValueError(f"{n} formulas do not fit on the page")
    return "\n".join(rows) + "\n@@ settings\nLong Term = on\n"


def page_source(n):
    """The same expressions as statements in dependency order (the last formula first)."""
    return "\n".join(f"{name} = {expr}" for name, expr in reversed(page_formulas(n)))


FIB_PAGE = """x=m.fib({n})=
@@ settings
Long Term = on
@@ program m
program m
function fib(n)
  if n < 2 then
    result = n
  else
    result = fib(n - 1) + fib(n - 2)
  end
end
"""

LOOP_PAGE = """x=m.loop({n})=
@@ settings
Long Term = on
@@ program m
program m
function loop(n)
  define s = 0
  define i = 1
  while i <= n do
    let s = s + i
    let i = i + 1
  end
  result = s
end
"""

NESTED_PAGE = """x=m.nested({n})=
@@ settings
Long Term = on
@@ program m
program m
function nested(n)
  define s = 0
  define i = 1
  define j = 1
  while i <= n do
    let j = 1
    while j <= n do
      let s = s + 1
      let j = j + 1
    end
    let i = i + 1
  end
  result = s
end
"""

# Statistics end to end: a field of n reals built, then sorted, and its median, mean, vari and
# stdev (median sorts a copy of its own); the formula x shows their sum as the check.
STATS_PAGE = """x=m.stats({n})=
@@ settings
Long Term = on
@@ program m
program m
function stats(n)
  define d = frac([1 .. n] * {golden})
  define s = sort(d)
  define a = median(d)
  define b = mean(d)
  define c = vari(d)
  define e = stdev(d)
  result = a + b + c + e
end
"""

SUM_PAGE = """x=sum([1 .. {n}])=
@@ settings
Long Term = on
"""

# The same work in Python: with the statistics module, and on floats in two passes (the
# mean, then the squared deviations), as the page computes it.
STATS_SCRIPT = """import math, statistics
def with_statistics(n):
    d = [(i * GOLDEN) % 1.0 for i in range(1, n + 1)]
    s = sorted(d)
    return (statistics.median(d) + statistics.mean(d) + statistics.pvariance(d) +
            statistics.pstdev(d))
def two_pass(n):
    d = [(i * GOLDEN) % 1.0 for i in range(1, n + 1)]
    s = sorted(d)
    t = sorted(d)
    m = (n - 1) // 2
    median = t[m] if n % 2 else (t[m] + t[m + 1]) / 2
    mean = sum(d) / n
    vari = sum((x - mean) * (x - mean) for x in d) / n
    return median + mean + vari + math.sqrt(vari)
"""


def stats_script(form, n):
    """A whole Python program doing the statistics page's work once, in one of the two forms."""
    return f"GOLDEN = {GOLDEN!r}\n{STATS_SCRIPT}print({form}({n}))\n"


# 10^6 high-precision products in a while loop whose counter is high precision too (every
# literal is, with the precision button on).
HP_LOOP_PAGE = """x=m.hpmul({n})=
@@ settings
Long Term = on
High Precision = on
@@ program m
program m
function hpmul(n)
  define a = 1/3
  define b = 2/7
  define c = 0
  define i = 1
  while i <= n do
    let c = a * b
    let i = i + 1
  end
  result = c
end
"""

# ---------------------------------------------------------------------------------------------
# Python


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def loop(n):
    s = 0
    i = 1
    while i <= n:
        s = s + i
        i = i + 1
    return s


def nested(n):
    s = 0
    i = 1
    while i <= n:
        j = 1
        while j <= n:
            s = s + 1
            j = j + 1
        i = i + 1
    return s


def mulx(a, b):
    cols = len(b[0])
    inner = len(b)
    out = []
    for row in a:
        r = []
        for c in range(cols):
            s = 0.0
            for k in range(inner):
                s += row[k] * b[k][c]
            r.append(s)
        out.append(r)
    return out


def invx(a):
    """Gauss-Jordan with partial pivoting."""
    n = len(a)
    m = [row[:] + [1.0 if i == j else 0.0 for j in range(n)] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        pivot = m[c][c]
        m[c] = [x / pivot for x in m[c]]
        for r in range(n):
            if r != c:
                f = m[r][c]
                m[r] = [x - f * y for x, y in zip(m[r], m[c])]
    return [row[n:] for row in m]


def timed(fn, floor=0.05):
    """Processor seconds for one call of fn, averaged over enough calls to last floor."""
    count = 0
    start = time.process_time()
    while True:
        fn()
        count += 1
        spent = time.process_time() - start
        if spent >= floor:
            return spent / count


def run(workload, args):
    if workload == "fib":
        return {"fib": timed(lambda: fib(FIB_N))}
    if workload == "loop":
        return {"loop": timed(lambda: loop(LOOP_N)), "nested": timed(lambda: nested(NESTED_N))}
    if workload == "page":
        # Several sizes give one key each ("page100", "page1000"), one size the key "page".
        out = {}
        for n in (int(a) for a in args):
            text = page_source(n)
            key = "page" if len(args) == 1 else f"page{n}"
            out[key] = timed(lambda: exec(compile(text, "page", "exec"), {}))
        return out
    if workload == "statspage":
        space = {"GOLDEN": GOLDEN}
        exec(STATS_SCRIPT, space)
        n = int(args[0]) if args else STATS_PAGE_N
        out = {"statspage": timed(lambda: space["with_statistics"](n)),
               "statspage-floats": timed(lambda: space["two_pass"](n)),
               "sum": timed(lambda: sum([*range(1, SUM_N + 1)]))}
        # The results, for bench/compare to check the calculation's against.
        out["check:statspage"] = space["with_statistics"](n)
        out["check:statspage-floats"] = space["two_pass"](n)
        out["check:sum"] = float(sum(range(1, SUM_N + 1)))
        return out
    if workload == "decimal":
        import decimal
        count = int(args[0]) if args else 1000000
        decimal.getcontext().prec = HP_DIGITS
        a = decimal.Decimal(1) / decimal.Decimal(3)
        b = decimal.Decimal(2) / decimal.Decimal(7)

        def multiply():
            for _ in range(count):
                a * b

        def divide():
            for _ in range(count // 10):
                a / b

        def empty():
            for _ in range(count):
                pass
        # The loop itself is the interpreter's, not decimal's: it is taken off.
        base = timed(empty)
        return {"multiply": (timed(multiply) - base) / count,
                "divide": (timed(divide) - base / 10) / (count // 10)}
    if workload == "hploop":
        # 10^6 products of 1/3 and 2/7 at 24 digits in a program loop: a for loop over a range
        # and a while loop with its own counter, as the Quorbel page has.
        import decimal
        count = int(args[0]) if args else HP_LOOP_N
        decimal.getcontext().prec = HP_DIGITS
        a = decimal.Decimal(1) / decimal.Decimal(3)
        b = decimal.Decimal(2) / decimal.Decimal(7)

        def for_loop():
            c = decimal.Decimal(0)
            for _ in range(count):
                c = a * b
            return c

        def while_loop():
            c = decimal.Decimal(0)
            i = 1
            while i <= count:
                c = a * b
                i = i + 1
            return c
        # decimal rounds the operands to 24 digits, Quorbel keeps 28: the first 22 agree.
        # Not called loop: that name in this function would hide the loop workload's function.
        for variant in (for_loop, while_loop):
            if str(variant())[:HP_DIGITS] != HP_PRODUCT[:HP_DIGITS]:
                raise SystemExit(f"hploop: {variant.__name__} gives {variant()}")
        return {"hp-for": timed(for_loop), "hp-while": timed(while_loop)}
    if workload == "hpdivide":
        # One division of 1/3 by 2/7 at each precision, the operands as long as the precision.
        import decimal
        out = {}
        for digits in HP_DIVIDE_DIGITS:
            decimal.getcontext().prec = digits
            a = decimal.Decimal(1) / decimal.Decimal(3)
            b = decimal.Decimal(2) / decimal.Decimal(7)
            q = a / b
            if not str(q).startswith("1.16666"):
                raise SystemExit(f"hpdivide: {digits} digits give {q}")
            count = max(1, 200000 // digits)

            def divide():
                for _ in range(count):
                    a / b

            def empty():
                for _ in range(count):
                    pass
            # The loop itself is the interpreter's, not decimal's: it is taken off.
            out[f"divide{digits}"] = (timed(divide) - timed(empty)) / count
        return out
    if workload == "stats":
        import statistics
        data = lcg(STATS_COUNT)
        a, b = matrix(MULX_SIZE, MULX_SIZE, 1), matrix(MULX_SIZE, MULX_SIZE, 2)
        m3 = matrix(3, 3, 3)
        count = int(args[0]) if args else INVX_COUNT

        def inverses():
            for _ in range(count):
                invx(m3)
        return {"sort": timed(lambda: sorted(data)),
                "median": timed(lambda: statistics.median(data)),
                "mean": timed(lambda: statistics.fmean(data)),
                "vari": timed(lambda: statistics.pvariance(data)),
                "stdev": timed(lambda: statistics.pstdev(data)),
                "mulx": timed(lambda: mulx(a, b)),
                "invx": timed(inverses) / count}
    if workload == "zlib":
        import zlib
        out = {}
        for name in ("full", "typical"):
            with open(f"{args[0]}/{name}.cells", "rb") as f:
                cells = f.read()
            packed = zlib.compress(cells, 6)
            out[f"deflate-{name}"] = timed(lambda: zlib.compress(cells, 6))
            out[f"inflate-{name}"] = timed(lambda: zlib.decompress(packed))
        return out
    raise SystemExit(f"unknown workload {workload}")


# ---------------------------------------------------------------------------------------------
# Lua 5.4: texts run with "lua5.4 -"; each prints "key seconds" lines.

LUA_TIMED = """
local function timed(fn)
  local count, start = 0, os.clock()
  while true do
    fn(); count = count + 1
    local spent = os.clock() - start
    if spent >= 0.05 then return spent / count end
  end
end
local function lcg(n, seed)
  -- 64-bit wrap-around, as in the C++ benchmarks
  local x, out = seed, {}
  for i = 1, n do
    x = 6364136223846793005 * x + 1442695040888963407
    out[i] = (x >> 11) / 9007199254740992.0
  end
  return out
end
local function matrix(rows, cols, seed)
  local v, m = lcg(rows * cols, seed), {}
  for r = 1, rows do
    m[r] = {}
    for c = 1, cols do m[r][c] = v[(r - 1) * cols + c] end
  end
  return m
end
"""

LUA = {
    "fib": LUA_TIMED + """
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
print("fib", timed(function() fib(%(fib)d) end))
""",
    "loop": LUA_TIMED + """
local function loop(n)
  local s, i = 0, 1
  while i <= n do s = s + i; i = i + 1 end
  return s
end
local function nested(n)
  local s, i = 0, 1
  while i <= n do
    local j = 1
    while j <= n do s = s + 1; j = j + 1 end
    i = i + 1
  end
  return s
end
print("loop", timed(function() loop(%(loop)d) end))
print("nested", timed(function() nested(%(nested)d) end))
""",
    "page": LUA_TIMED + """
local text = [==[
%(source)s
]==]
print("%(key)s", timed(function() assert(load(text))() end))
""",
    "stats": LUA_TIMED + """
local data = lcg(%(count)d, 12345)
local function sorted(t)
  local c = table.move(t, 1, #t, 1, {})
  table.sort(c)
  return c
end
local function median(t)
  local c, n = sorted(t), #t
  if n %% 2 == 1 then return c[(n + 1) // 2] end
  return (c[n // 2] + c[n // 2 + 1]) / 2
end
local function mean(t)
  local s = 0.0
  for i = 1, #t do s = s + t[i] end
  return s / #t
end
local function vari(t)
  local m, s = mean(t), 0.0
  for i = 1, #t do local d = t[i] - m; s = s + d * d end
  return s / #t
end
local function mulx(a, b)
  local out, inner, cols = {}, #b, #b[1]
  for r = 1, #a do
    local row, o = a[r], {}
    for c = 1, cols do
      local s = 0.0
      for k = 1, inner do s = s + row[k] * b[k][c] end
      o[c] = s
    end
    out[r] = o
  end
  return out
end
local function invx(a)
  local n, m = #a, {}
  for i = 1, n do
    m[i] = {}
    for j = 1, n do m[i][j] = a[i][j]; m[i][n + j] = (i == j) and 1.0 or 0.0 end
  end
  for c = 1, n do
    local p = c
    for r = c + 1, n do if math.abs(m[r][c]) > math.abs(m[p][c]) then p = r end end
    m[c], m[p] = m[p], m[c]
    local row, pivot = m[c], m[c][c]
    for j = 1, 2 * n do row[j] = row[j] / pivot end
    for r = 1, n do
      if r ~= c then
        local f, mr = m[r][c], m[r]
        for j = 1, 2 * n do mr[j] = mr[j] - f * row[j] end
      end
    end
  end
  local out = {}
  for i = 1, n do out[i] = table.move(m[i], n + 1, 2 * n, 1, {}) end
  return out
end
local a, b, m3 = matrix(%(size)d, %(size)d, 1), matrix(%(size)d, %(size)d, 2), matrix(3, 3, 3)
print("sort", timed(function() sorted(data) end))
print("median", timed(function() median(data) end))
print("mean", timed(function() mean(data) end))
print("vari", timed(function() vari(data) end))
print("stdev", timed(function() math.sqrt(vari(data)) end))
print("mulx", timed(function() mulx(a, b) end))
print("invx", timed(function() for _ = 1, %(invx)d do invx(m3) end end) / %(invx)d)
""",
}


def lua_text(workload, **values):
    return LUA[workload] % values


if __name__ == "__main__":
    for key, seconds in run(sys.argv[1], sys.argv[2:]).items():
        print(key, f"{seconds:.9g}")
