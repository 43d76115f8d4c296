"""Draws docs/coupled-frequency.png: the coupled model's radial growth of the shipped set-up at
constant bank energy (1250 J) against the bank capacitance. Reads the lines that the loop in
docs/model.md prints ("C=20 V=11180 ... = 4.676085 mm") from standard input."""
import math
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

caps, growth = [], []
for line in sys.stdin:
    m = re.match(r"C=(\S+) .*= (\S+) mm", line)
    if m:
        caps.append(float(m.group(1)))
        growth.append(float(m.group(2)))
freq = [1 / (2 * math.pi * math.sqrt(2.364e-6 * c * 1e-6)) / 1e3 for c in caps]
fig, ax = plt.subplots(figsize=(6, 3.6), dpi=100)
ax.semilogx(caps, growth, "o-")
ax.set_xlabel("CBank, uF (VBank = sqrt(2 x 1250 J / CBank))")
ax.set_ylabel("radial growth, middle segment, mm")
for c, g, f in zip(caps, growth, freq):
    ax.annotate(f"{f:.1f} kHz", (c, g), textcoords="offset points", xytext=(0, 6), fontsize=7,
                ha="center")
ax.set_title("Coupled model, shipped set-up at 1250 J, three periods")
ax.grid(True, which="both", alpha=0.3)
fig.tight_layout()
fig.savefig(sys.argv[1])
