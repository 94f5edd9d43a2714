#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Side-by-side speed of Corvane's core and a scipy root solve of the same charge balance.

Runs, in one go on the same machine, chemistry_bench's one-pH and 1,001-point titration
cases and the same problems solved with scipy.optimize.brentq (xtol 1e-14, its tightest rtol) on the balance
written out in Python, and prints the CPU time of each and their ratio. Not a test: the
ratio depends on the machine and its load, so both sides are measured in the same run.

    /usr/bin/python3 bench/scipy_ratio.py build/release/bench/chemistry_bench

Needs Debian's python3-scipy.
"""

import json
import math
import statistics
import subprocess
import sys
import time

from scipy.optimize import brentq

LN10 = math.log(10.0)

# EDTA (H6Y 2+), phosphoric acid and glycine (H2Gly+), with NaOH and HCl: chemistry_bench's
# three-acid solution. Each acid: (pKa list, charge of the fully protonated form, C).
THREE_ACIDS = ([([0.0, 1.5, 2.0, 2.66, 6.16, 10.24], 2, 0.01),
                ([2.15, 7.20, 12.35], 0, 0.05),
                ([2.34, 9.60], 1, 0.02)], 0.08, 0.01)


def fractions(pks, pH):
    n = len(pks)
    exponents = [0.0]
    for k in range(1, n + 1):
        exponents.append(exponents[-1] + pks[n - k])
    terms = [e - k * pH for k, e in enumerate(exponents)]
    top = max(terms)
    terms = [10.0 ** (t - top) for t in terms]
    total = sum(terms)
    return [t / total for t in terms]


def balance(acids, base, acid, pH, pKw=14.0):
    value = 10.0 ** -pH - 10.0 ** (pH - pKw) + base - acid
    for pks, charge, c in acids:
        n = len(pks)
        for k, alpha in enumerate(fractions(pks, pH)):
            value += c * (charge - n + k) * alpha
    return value


def solve(acids, base, acid):
    return brentq(lambda pH: balance(acids, base, acid, pH), -5.0, 20.0, xtol=1e-14, rtol=8.9e-16)


def titration(points=1001):
    # 20 mL of 0.1 M phosphoric acid with 0.1 M NaOH to 80 mL, with the slope dpH/dV from
    # the derivative of the balance (implicit differentiation), as chemistry_bench's curve.
    pks, sample, ct, v0 = [2.15, 7.20, 12.35], 0.1, 0.1, 20.0
    curve = []
    for i in range(points):
        v = 80.0 * i / (points - 1)
        c = sample * v0 / (v0 + v)
        b = ct * v / (v0 + v)
        pH = solve([(pks, 0, c)], b, 0.0)
        alpha = fractions(pks, pH)
        mean = sum(k * a for k, a in enumerate(alpha))
        variance = sum((k - mean) ** 2 * a for k, a in enumerate(alpha))
        h, w = 10.0 ** -pH, 10.0 ** (pH - 14.0)
        by_ph = -LN10 * (h + w) - LN10 * c * variance
        by_volume = ((ct - b) - c * (3 - mean)) / (v0 + v)
        curve.append((v, pH, -by_volume / by_ph))
    return curve


def cpu_seconds(work, repeats):
    times = []
    for _ in range(repeats):
        start = time.process_time()
        work()
        times.append(time.process_time() - start)
    return statistics.median(times)


def corvane_seconds(bench, name):
    out = subprocess.run([bench, f"--benchmark_filter={name}$", "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    for run in json.loads(out)["benchmarks"]:
        if run.get("aggregate_name") == "median":
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
            return run["cpu_time"] * scale
    raise RuntimeError(f"no median for {name}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    one_ph = cpu_seconds(lambda: [solve(*THREE_ACIDS) for _ in range(200)], 5) / 200
    curve = cpu_seconds(titration, 5)
    ours_one = corvane_seconds(bench, "BM_SolutionPhThreeAcids")
    ours_curve = corvane_seconds(bench, "BM_TitrationCurve1001Points")
    print(f"load average {open('/proc/loadavg').read().split()[0]}")
    print(f"one pH, three acids:      scipy {one_ph * 1e6:9.2f} us   Corvane "
          f"{ours_one * 1e6:7.2f} us   ratio {one_ph / ours_one:6.0f}")
    print(f"1,001-point titration:    scipy {curve * 1e3:9.2f} ms   Corvane "
          f"{ours_curve * 1e3:7.3f} ms   ratio {curve / ours_curve:6.0f}")


if __name__ == "__main__":
    main()
