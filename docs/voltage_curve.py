"""Draws docs/aa6061-voltage.png from the CSV of a coupled sweep over VBank (standard input):
the middle segment's radial growth and the largest hoop strain against the bank voltage, with
the forming limit given as the first argument."""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

limit, out = float(sys.argv[1]), sys.argv[2]
rows = list(csv.DictReader(sys.stdin))
volts = [float(r["VBank"]) / 1000 for r in rows]
growth = [float(r["deformation_mm"]) for r in rows]
strain = [float(r["strain_max"]) for r in rows]
fig, ax = plt.subplots(figsize=(6, 3.6), dpi=100)
ax.plot(volts, growth, "o-", color="tab:blue", label="radial growth, middle segment")
ax.set_xlabel("VBank, kV")
ax.set_ylabel("radial growth, mm", color="tab:blue")
right = ax.twinx()
right.plot(volts, strain, "s--", color="tab:red", label="largest hoop strain")
right.axhline(limit, color="tab:red", lw=0.8)
right.annotate(f"forming limit {limit}", (volts[0], limit), textcoords="offset points",
               xytext=(2, 3), fontsize=8, color="tab:red")
right.set_ylabel("true hoop strain", color="tab:red")
ax.set_title("Shipped coil, AA6061-O tube, coupled model")
ax.grid(True, alpha=0.3)
fig.tight_layout()
fig.savefig(out)
