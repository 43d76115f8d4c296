"""Design studies from Python, against the command line's CSV."""
import csv
import io

import numpy as np
import pytest

import vortanx
from conftest import cli


def test_a_sweep_has_the_columns_of_the_sweep_csv_number_for_number(binary, workspace):
    vary = {"VBank": [3000, 5000, 9000], "CBank": "50:150:3"}
    text = cli(binary, workspace, "sweep", "PDEFAULT", "--vary", "VBank=3000,5000,9000",
               "--vary", "CBank=50:150:3", "--jobs", "2")
    rows = list(csv.DictReader(io.StringIO(text)))
    columns = vortanx.sweep(vortanx.shipped_set(), vary, jobs=3)
    assert list(columns) == list(rows[0].keys())
    assert all(len(a) == len(rows) == 9 for a in columns.values())
    for name, array in columns.items():
        for i, row in enumerate(rows):
            if array.dtype.kind == "U":
                assert array[i] == row[name], (name, i)
            elif row[name] == "":
                assert np.isnan(array[i]), (name, i)
            else:
                assert array[i] == array.dtype.type(row[name]), (name, i)


def test_a_sweep_refuses_what_the_command_refuses():
    s = vortanx.shipped_set()
    with pytest.raises(vortanx.UsageError, match="outside the limits"):
        vortanx.sweep(s, {"VBank": [1e9]})
    assert vortanx.sweep(s, {"VBank": [60000]}, outside_limits=True)["VBank"][0] == 60000
    with pytest.raises(KeyError, match="VBonk"):
        vortanx.sweep(s, {"VBonk": [1]})
    with pytest.raises(vortanx.UsageError):
        vortanx.sweep(s, {"VBank": "3000:oops"})
