"""Runs per second from Python on the shipped set, against the in-process sweep, and the speed-up
of Python threads that run variants (the module releases the GIL while a run goes on).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--runs N]

Prints medians of five repeats; a timed harness, not a test."""
import argparse
import os
import statistics
import threading
import time

import vortanx


def median_rate(work, count, repeats=5):
    rates = []
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        rates.append(count / (time.perf_counter() - start))
    return statistics.median(rates)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=2000)
    n = parser.parse_args().runs
    s = vortanx.shipped_set()
    sets = [s.replace(VBank=3000 + 4000 * i / n) for i in range(n)]

    def one_thread():
        for t in sets:
            vortanx.run(t)

    def in_process_sweep():
        vortanx.sweep(s, {"VBank": f"3000:7000:{n}"}, jobs=1)

    def threads(count):
        def work():
            chunks = [sets[i::count] for i in range(count)]
            pool = [threading.Thread(target=lambda c=c: [vortanx.run(t) for t in c]) for c in chunks]
            for p in pool:
                p.start()
            for p in pool:
                p.join()
        return work

    python_rate = median_rate(one_thread, n)
    sweep_rate = median_rate(in_process_sweep, n)
    four = median_rate(threads(4), n)
    print(f"vortanx.run from Python, 1 thread : {python_rate:8.0f} runs/s")
    print(f"vortanx.sweep in process, 1 job   : {sweep_rate:8.0f} runs/s")
    print(f"Python over in-process            : {python_rate / sweep_rate:8.2f}")
    print(f"4 Python threads                  : {four:8.0f} runs/s "
          f"(speed-up {four / python_rate:.2f} on {os.cpu_count()} cores)")


if __name__ == "__main__":
    main()
