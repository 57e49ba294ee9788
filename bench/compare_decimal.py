#!/usr/bin/env python3
"""The peer workloads of highprecision_bench and stats_bench, timed in the same run.

    compare_decimal.py decimal   nanoseconds per decimal multiplication, division and addition
                                 at the default precision (24 digits)
    compare_decimal.py stats     milliseconds for sorted and statistics on 10^5 values

Prints "name value" lines; the benchmarks read them and print the ratios. Times are processor
time, as the benchmarks' are, so that other work on the machine does not count.
"""
import decimal
import statistics
import sys
import time
import timeit

COUNT = 100000
OPERATIONS = 1000000


def lcg_values(n):
    """The same pseudo-random reals in [0, 1) as the C++ benchmark makes."""
    x = 12345
    out = []
    for _ in range(n):
        x = (6364136223846793005 * x + 1442695040888963407) % (1 << 64)
        out.append((x >> 11) / float(1 << 53))
    return out


def best_ms(fn, repeat=5):
    return min(timeit.Timer(fn, timer=time.process_time).repeat(number=1, repeat=repeat)) * 1e3


def decimal_workload():
    decimal.getcontext().prec = 24
    env = {"a": decimal.Decimal(1) / decimal.Decimal(3), "b": decimal.Decimal(2) / decimal.Decimal(7)}
    for name, expr in (("multiply", "a * b"), ("divide", "a / b"), ("add", "a + b")):
        timer = timeit.Timer(expr, globals=env, timer=time.process_time)
        seconds = min(timer.repeat(number=OPERATIONS, repeat=3))
        print(f"{name} {seconds / OPERATIONS * 1e9:.2f}")


def stats_workload():
    data = lcg_values(COUNT)
    print(f"sort {best_ms(lambda: sorted(data)):.3f}")
    print(f"median {best_ms(lambda: statistics.median(data)):.3f}")
    print(f"mean {best_ms(lambda: statistics.fmean(data)):.3f}")
    print(f"vari {best_ms(lambda: statistics.pvariance(data), 3):.3f}")
    print(f"stdev {best_ms(lambda: statistics.pstdev(data), 3):.3f}")


if __name__ == "__main__":
    {"decimal": decimal_workload, "stats": stats_workload}[sys.argv[1]]()
