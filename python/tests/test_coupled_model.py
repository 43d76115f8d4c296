"""The coupled circuit-tube model from Python, against what the command line writes."""
import csv
import io

import numpy as np
import pytest

import vortanx
from conftest import cli
from test_studies import assert_columns_are_the_csv

# A coarse discretisation keeps the runs quick; the command line gets the same.
COARSE = {"segments": 6, "layers": 2}
COARSE_ARGS = ["--model", "coupled", "--segments", "6", "--layers", "2"]
RUN_FILES = [".DVT", ".DIC", ".DPR", ".DVL", ".DDX", ".DLX", ".RUN", ".PRF"]


def read_profile(path):
    """The rows, largest hoop strain and ledger of a bulge profile file."""
    strain, ledger, rows = None, {}, []
    for line in open(path):
        if line.startswith("# largest hoop strain "):
            strain = float(line.split()[-1])
        elif line.startswith("# energy ledger at "):
            for item in line.split(":", 1)[1].split(","):
                name, value = item.split()
                ledger[name] = float(value)
        elif not line.startswith("#") and line.strip() != "z_mm,growth_mm":
            rows.append([float(x) for x in line.split(",")])
    return strain, ledger, np.array(rows)


def test_a_coupled_run_carries_the_profile_and_ledger_that_vortanx_run_writes(binary, workspace,
                                                                              tmp_path):
    cli(binary, workspace, "run", "PDEFAULT", *COARSE_ARGS)
    r = vortanx.run(vortanx.shipped_set(), model="coupled", workspace=str(tmp_path), **COARSE)
    assert r.model == "coupled" and r.ending == "end-of-span"
    # The files it writes are those of the command line, byte for byte, the profile with them.
    for ext in RUN_FILES:
        assert (tmp_path / ("PDEFAULT" + ext)).read_bytes() == \
            (workspace / ("PDEFAULT" + ext)).read_bytes(), ext
    # The file holds 16 significant digits.
    strain, ledger, rows = read_profile(workspace / "PDEFAULT.PRF")
    assert r.strain_max == pytest.approx(strain, rel=1e-15) and strain > 0
    assert r.ledger == pytest.approx(ledger, rel=1e-15)
    shares = sum(v for k, v in r.ledger.items() if k != "bank")
    assert shares == pytest.approx(r.ledger["bank"], rel=1e-4)
    assert r.ledger["bank"] == pytest.approx(1250)
    assert list(r.profile) == ["z_mm", "growth_mm"]
    np.testing.assert_allclose(r.profile["z_mm"], rows[:, 0], rtol=1e-15)
    np.testing.assert_allclose(r.profile["growth_mm"], rows[:, 1], rtol=1e-15)
    # The middle segment's growth is the DX series' last value.
    assert np.float32(r.profile["growth_mm"][2] / 1e3) == r.DX[-1]

    q = vortanx.run(vortanx.shipped_set())
    assert (q.model, q.strain_max, q.profile, q.ledger) == ("quasi-static", None, None, None)


def test_a_library_material_gives_the_run_what_its_card_gives_vortanx_run(binary, workspace,
                                                                          tmp_path):
    cli(binary, workspace, "set", "T6", "--from", "PDEFAULT", "--material", "AA6061-T6")
    cli(binary, workspace, "run", "T6", *COARSE_ARGS)
    s = vortanx.read_set(str(workspace / "T6.PAR"))
    r = vortanx.run(s, model="coupled", material="AA6061-T6", workspace=str(tmp_path), **COARSE)
    for ext in RUN_FILES:
        assert (tmp_path / ("T6" + ext)).read_bytes() == (workspace / ("T6" + ext)).read_bytes(), ext
    # The card's rate law is in it: without the material the same set forms more.
    plain = vortanx.run(s, model="coupled", **COARSE)
    assert plain.deformation_mm > r.deformation_mm * 1.01
    with pytest.raises(KeyError, match="no material 'AA9999'"):
        vortanx.run(s, model="coupled", material="AA9999")


def test_coupled_studies_have_the_model_and_strain_max_columns_of_their_csv(binary, workspace):
    s = vortanx.shipped_set()
    text = cli(binary, workspace, "sweep", "PDEFAULT", "--vary", "VBank=4000,5000", *COARSE_ARGS)
    rows = list(csv.DictReader(io.StringIO(text)))
    columns = vortanx.sweep(s, {"VBank": [4000, 5000]}, model="coupled", **COARSE)
    assert list(columns)[-2:] == ["model", "strain_max"]
    assert_columns_are_the_csv(columns, rows)
    assert "model" not in vortanx.sweep(s, {"VBank": [4000]}) and \
        "strain_max" not in vortanx.sweep(s, {"VBank": [4000]})

    cli(binary, workspace, "tolerance", "PDEFAULT", "--vary=VBank=normal:5000:2%", "--samples",
        "4", "--seed", "7", "--csv", "TOL.CSV", *COARSE_ARGS)
    rows = list(csv.DictReader(open(workspace / "TOL.CSV", newline="")))
    columns = vortanx.tolerance(s, {"VBank": "normal:5000:2%"}, samples=4, seed=7, model="coupled",
                                **COARSE)
    assert_columns_are_the_csv(columns, rows)
    summary = vortanx.tolerance_summary(columns, target="strain_max<=0.2")
    assert summary["target"]["meeting"] == int((columns["strain_max"] <= 0.2).sum())

    # A strain limit below what the run reaches ends it "splits", and the row says so.
    split = vortanx.sweep(s, {"VBank": [5000]}, model="coupled", strain_limit=0.05, **COARSE)
    assert split["ending"][0] == "splits" and split["strain_max"][0] >= 0.05

    found = vortanx.solve(s, target="strain_max=0.1", vary="VBank=3000:6000", model="coupled",
                          **COARSE)
    assert found.status == "found" and found.reached == pytest.approx(0.1, rel=0.005)
    assert set(found.evaluations["model"]) == {"coupled"}
    moved = vortanx.sensitivity(s, outputs=["strain_max"], model="coupled", **COARSE)
    assert np.isfinite(moved["strain_max_elasticity"]).any()


@pytest.mark.parametrize("keywords, message", [
    ({"model": "fem"}, "model= takes 'quasi-static' or 'coupled', not 'fem'"),
    ({"segments": 8}, "segments= needs model='coupled'"),
    ({"model": "quasi-static", "crowbar": True}, "crowbar= needs model='coupled'"),
    ({"material": "AA6061-O"}, "material= needs model='coupled'"),
    ({"model": "coupled", "segments": 401}, "segments= takes a whole number from 1 to 400"),
    ({"model": "coupled", "layers": 0}, "layers= takes a whole number from 1 to 32"),
    ({"model": "coupled", "solver_tol": 0.5}, "solver_tol= takes a number above 0"),
    ({"model": "coupled", "strain_limit": -1}, "strain_limit= takes a number above 0"),
])
def test_model_keywords_are_checked_as_the_command_line_checks_them(keywords, message):
    s = vortanx.shipped_set()
    calls = [lambda: vortanx.run(s, **keywords),
             lambda: vortanx.sweep(s, {"VBank": [5000]}, **keywords),
             lambda: vortanx.solve(s, target="deformation_mm=2", vary="VBank=3000:9000",
                                   **keywords),
             lambda: vortanx.sensitivity(s, outputs=["deformation_mm"], **keywords),
             lambda: vortanx.tolerance(s, {"VBank": "normal:5000:1%"}, samples=2, **keywords)]
    for call in calls:
        with pytest.raises(ValueError, match=message.replace("(", r"\(")):
            call()
