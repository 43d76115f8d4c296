"""Design studies from Python, against the command line's CSV."""
import csv
import io
import json
import os
import signal
import threading

import numpy as np
import pytest

import vortanx
from conftest import cli


def assert_columns_are_the_csv(columns, rows):
    """Each column holds its CSV column's values, number for number (NaN for an empty field)."""
    assert list(columns) == list(rows[0].keys())
    for name, array in columns.items():
        assert len(array) == len(rows), name
        for i, row in enumerate(rows):
            if array.dtype.kind == "U":
                assert array[i] == row[name], (name, i)
            elif row[name] == "":
                assert np.isnan(array[i]), (name, i)
            else:
                assert array[i] == array.dtype.type(row[name]), (name, i)


def test_a_sweep_has_the_columns_of_the_sweep_csv_number_for_number(binary, workspace):
    vary = {"VBank": [3000, 5000, 9000], "CBank": "50:150:3"}
    text = cli(binary, workspace, "sweep", "PDEFAULT", "--vary", "VBank=3000,5000,9000",
               "--vary", "CBank=50:150:3", "--jobs", "2")
    rows = list(csv.DictReader(io.StringIO(text)))
    columns = vortanx.sweep(vortanx.shipped_set(), vary, jobs=3)
    assert len(rows) == 9
    assert_columns_are_the_csv(columns, rows)


def test_a_sweep_refuses_what_the_command_refuses():
    s = vortanx.shipped_set()
    with pytest.raises(vortanx.UsageError, match="outside the limits"):
        vortanx.sweep(s, {"VBank": [1e9]})
    assert vortanx.sweep(s, {"VBank": [60000]}, outside_limits=True)["VBank"][0] == 60000
    with pytest.raises(KeyError, match="VBonk"):
        vortanx.sweep(s, {"VBonk": [1]})
    with pytest.raises(vortanx.UsageError):
        vortanx.sweep(s, {"VBank": "3000:oops"})


def test_a_target_search_finds_the_value_vortanx_solve_finds(binary, workspace):
    text = cli(binary, workspace, "solve", "PDEFAULT", "--target", "deformation_mm=2",
               "--vary", "VBank=3000:9000")
    found = next(line for line in text.splitlines() if line.startswith("VBank="))
    r = vortanx.solve(vortanx.shipped_set(), target="deformation_mm=2", vary="VBank=3000:9000")
    assert r.status == "found"
    assert found.startswith(f"VBank={r.value:.7g} gives deformation_mm=")
    assert r.reached == pytest.approx(2, rel=0.005)
    assert r.evaluations["VBank"][-1] == np.float32(r.value)
    nothing = vortanx.solve(vortanx.shipped_set(), target="deformation_mm=500", vary="VBank=3000:4000")
    assert nothing.status == "no bracket" and nothing.value is None
    with pytest.raises(vortanx.UsageError):
        vortanx.solve(vortanx.shipped_set(), target="nothing=2", vary="VBank=3000:9000")


def test_a_sensitivity_study_has_the_columns_of_its_csv(binary, workspace):
    cli(binary, workspace, "sensitivity", "PDEFAULT", "--output", "deformation_mm", "--csv", "SE.CSV")
    rows = list(csv.DictReader(open(workspace / "SE.CSV", newline="")))
    columns = vortanx.sensitivity(vortanx.shipped_set(), outputs=["deformation_mm"])
    assert_columns_are_the_csv(columns, rows)


TOLERANCES = {"VBank": "normal:5000:1%", "CBank": "uniform:100:5%", "Strength": "normal:2e8:8%"}


def test_a_tolerance_study_has_the_rows_of_vortanx_tolerance(binary, workspace):
    varies = [f"--vary={name}={dist}" for name, dist in TOLERANCES.items()]
    cli(binary, workspace, "tolerance", "PDEFAULT", *varies, "--samples", "30", "--seed", "9",
        "--csv", "TOL.CSV")
    rows = list(csv.DictReader(open(workspace / "TOL.CSV", newline="")))
    columns = vortanx.tolerance(vortanx.shipped_set(), TOLERANCES, samples=30, seed=9)
    assert len(rows) == 30
    assert_columns_are_the_csv(columns, rows)


def test_a_tolerance_study_gives_the_same_rows_for_a_seed_whatever_the_threads():
    s = vortanx.shipped_set()
    one = vortanx.tolerance(s, TOLERANCES, samples=40, seed=3, jobs=1)
    many = vortanx.tolerance(s, TOLERANCES, samples=40, seed=3, jobs=4)
    other = vortanx.tolerance(s, TOLERANCES, samples=40, seed=4, jobs=4)
    assert list(one)[:4] == ["row", "VBank", "CBank", "Strength"]
    for name in one:
        np.testing.assert_array_equal(one[name], many[name])
    assert not np.array_equal(one["VBank"], other["VBank"])
    with pytest.raises(vortanx.UsageError):
        vortanx.tolerance(s, {"VBank": "normal:5000:0"}, samples=10)
    with pytest.raises(vortanx.UsageError):
        vortanx.tolerance(s, TOLERANCES, samples=0)


def test_the_tolerance_summary_is_that_of_the_rows(binary, workspace):
    columns = vortanx.tolerance(vortanx.shipped_set(), TOLERANCES, samples=200, seed=5, jobs=4)
    summary = vortanx.tolerance_summary(columns, target="deformation_mm>=3.5")
    normal = np.isin(columns["ending"], ["end-of-span", "deformation-complete"])
    dx = columns["deformation_mm"][normal].astype(float)
    figures = summary["columns"]["deformation_mm"]
    assert figures["rows"] == summary["normal"] == len(dx) > 150
    assert summary["samples"] == 200
    # The summary reads the CSV's texts of the singles, NumPy the singles themselves.
    assert figures["mean"] == pytest.approx(dx.mean(), rel=1e-7)
    assert figures["sd"] == pytest.approx(dx.std(ddof=1), rel=1e-6)
    for p in (1, 5, 50, 95, 99):
        assert figures[f"p{p}"] == pytest.approx(np.percentile(dx, p), rel=1e-7)
    assert summary["target"]["meeting"] == int((dx >= 3.5).sum())
    assert summary["target"]["share"] == pytest.approx((dx >= 3.5).sum() / 200)
    assert summary["target"]["low"] < summary["target"]["share"] < summary["target"]["high"]
    strongest = summary["correlations"]["deformation_mm"][0][0]
    assert strongest in TOLERANCES
    # One schema with the command line: the object `--json` prints, key for key, number for
    # number; and the text it prints without --json.
    varies = [f"--vary={name}={dist}" for name, dist in TOLERANCES.items()]
    words = ["tolerance", "PDEFAULT", *varies, "--samples", "200", "--seed", "5",
             "--target", "deformation_mm>=3.5"]
    assert summary == json.loads(cli(binary, workspace, *words, "--json"))
    printed = cli(binary, workspace, *words)
    assert vortanx.tolerance_summary_text(columns, target="deformation_mm>=3.5") in printed


def test_sweep_and_tolerance_columns_have_the_same_types():
    s = vortanx.shipped_set()
    sweep = vortanx.sweep(s, {"VBank": [4000, 5000]})
    study = vortanx.tolerance(s, {"VBank": "normal:5000:1%"}, samples=5)
    shared = [name for name in sweep if name in study]
    assert "points" in shared and "deformation_mm" in shared and "VBank" in shared
    kind = lambda a: "str" if a.dtype.kind == "U" else a.dtype  # texts: any length
    assert {name: kind(study[name]) for name in shared} == {name: kind(sweep[name]) for name in shared}


@pytest.mark.parametrize("study", [
    lambda s: vortanx.sweep(s, {"VBank": "3000:9000:200000"}, max_rows=200000),
    lambda s: vortanx.tolerance(s, {"VBank": "normal:5000:1%"}, samples=200000),
    lambda s: vortanx.sensitivity(s, outputs=["deformation_mm"], model="coupled", jobs=1),
], ids=["sweep", "tolerance", "sensitivity"])
def test_ctrl_c_stops_a_study_with_keyboard_interrupt(study):
    # SIGINT soon after a study of minutes starts: it stops with KeyboardInterrupt (one that ran
    # on would end the test by its time limit), and the interpreter goes on as before.
    s = vortanx.shipped_set()
    timer = threading.Timer(0.1, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            study(s)
    finally:
        timer.cancel()
    assert list(vortanx.sweep(s, {"VBank": [4000, 5000]})["VBank"]) == [4000, 5000]
