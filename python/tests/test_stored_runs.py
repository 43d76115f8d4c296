"""Stored runs read back from their files (vortanx.load_run), against the run that wrote them."""
import os
import pathlib
import shutil

import numpy as np
import pytest

import vortanx
from conftest import cli

SERIES = ["VT", "IC", "PR", "VL", "DX", "LX"]
EXTENSIONS = ["DVT", "DIC", "DPR", "DVL", "DDX", "DLX"]
# The figures the six files hold; those of the trailers' peaks and the final growth to their
# files' 7 significant digits, the others exactly.
STORED_FIGURES = ["deformation_mm", "current_peak_kA", "pressure_peak_MPa", "velocity_peak_m_s"]
EXACT_FIGURES = ["points", "end_time_us", "bank_energy_J"]


def as_stored(series):
    """A float32 series as a run data file holds it: 7 significant digits of each single."""
    return np.array([float(f"{x:.7g}") for x in series], dtype=np.float32)


def assert_read_back(loaded, run):
    for name in SERIES:
        series = getattr(loaded, name)
        assert series.dtype == np.float32 and series.shape == (run.points,), name
        np.testing.assert_array_equal(series, as_stored(getattr(run, name)), err_msg=name)
    np.testing.assert_array_equal(loaded.time_us, run.time_us)
    for name in EXACT_FIGURES:
        assert getattr(loaded, name) == getattr(run, name), name
    for name in STORED_FIGURES:
        assert getattr(loaded, name) == pytest.approx(getattr(run, name), rel=1e-6), name
    assert loaded.model == run.model


def write_run(folder, **values):
    """A set HOT written to `folder` and then run into it, as `vortanx set` and `vortanx run`."""
    s = vortanx.shipped_set().replace(set_name="HOT", VBank=6000, **values)
    s.write(folder)
    return vortanx.run(s, workspace=folder)


def test_a_stored_run_reads_back_as_the_run_that_wrote_it(binary, workspace):
    run = write_run(workspace)
    for name in ("HOT", "hot.par"):  # a set name or its parameter file, in any case
        loaded = vortanx.load_run(workspace, name)
        assert_read_back(loaded, run)
    assert loaded.points == 200 and loaded.bank_energy_J == 1800
    # What the files do not hold is not made up.
    for name in ("ending", "message", "normal", "init_factor", "plastic_work_J", "efficiency_pct",
                 "strain_max", "profile", "ledger"):
        assert getattr(loaded, name) is None, name
    assert repr(loaded) == "vortanx.RunResult(ending=None, points=200)"
    # The files `vortanx run` writes read back the same, through a str folder too.
    cli(binary, workspace, "run", "PDEFAULT")
    assert_read_back(vortanx.load_run(str(workspace), "PDEFAULT"), vortanx.run(vortanx.shipped_set()))


def test_a_stored_coupled_run_carries_its_profile_until_a_later_run_replaces_it(binary, workspace):
    coarse = {"segments": 6, "layers": 2}
    s = vortanx.shipped_set().replace(set_name="HOT", VBank=6000)
    s.write(workspace)
    run = vortanx.run(s, workspace=workspace, model="coupled", **coarse)
    loaded = vortanx.load_run(workspace, "HOT")
    assert_read_back(loaded, run)
    assert loaded.model == "coupled" and loaded.ending is None
    # NAME.PRF holds 16 significant digits of the model's doubles.
    assert loaded.strain_max == pytest.approx(run.strain_max, rel=1e-15) and loaded.strain_max > 0
    assert loaded.ledger == pytest.approx(run.ledger, rel=1e-15)
    assert list(loaded.profile) == ["z_mm", "growth_mm"]
    for key in loaded.profile:
        np.testing.assert_allclose(loaded.profile[key], run.profile[key], rtol=1e-15)
    # The ledger's plastic work is in the file, and its share of the bank energy with it.
    assert (loaded.plastic_work_J, loaded.efficiency_pct) == (run.plastic_work_J, run.efficiency_pct)

    # A later quasi-static run of the set leaves the coupled run's profile behind: not its own.
    cli(binary, workspace, "run", "HOT")
    prf, identity = workspace / "HOT.PRF", workspace / "HOT.RUN"
    os.utime(prf, ns=(identity.stat().st_mtime_ns - 10**9,) * 2)
    later = vortanx.load_run(workspace, "HOT")
    assert (later.model, later.profile, later.ledger, later.strain_max, later.plastic_work_J) == \
        ("quasi-static", None, None, None, None)


def damage(folder, ext, old, new):
    path = folder / f"HOT.{ext}"
    path.write_bytes(path.read_bytes().replace(old, new, 1))


@pytest.mark.parametrize("spoil, error, said", [
    # A number that is not one.
    (lambda ws, other: damage(ws, "DIC", b"\r\n", b"x\r\n"), vortanx.Error, "^HOT.DIC: "),
    # A file of another run of the set (a shorter one) among the six.
    (lambda ws, other: shutil.copy(other / "HOT.DPR", ws / "HOT.DPR"), vortanx.Error, "^HOT.DPR: "),
    # A file changed since the run: its identity says so.
    (lambda ws, other: damage(ws, "DVL", b"\r\n", b"1\r\n"), vortanx.Error, "^HOT.DVL: "),
    # A damaged bulge profile beside the run.
    (lambda ws, other: (ws / "HOT.PRF").write_text("z,growth\n1,2\n"), vortanx.Error, "^HOT.PRF: "),
    # The set changed after its run.
    (lambda ws, other: os.utime(ws / "HOT.PAR", ns=((ws / "HOT.RUN").stat().st_mtime_ns + 10**9,) * 2),
     vortanx.Error, "^HOT.PAR is newer than its run data file HOT.DVT: .*give force=True"),
    # Files missing: each is named.
    (lambda ws, other: [(ws / f"HOT.{e}").unlink() for e in ("DDX", "DLX")], FileNotFoundError,
     r"^File not found: HOT.DDX and HOT.DLX \(no run of HOT in "),
    (lambda ws, other: (ws / "HOT.PAR").unlink(), FileNotFoundError, "^File not found: HOT.PAR$"),
])
def test_a_damaged_mixed_stale_or_missing_run_is_refused_naming_the_file(workspace, tmp_path, spoil,
                                                                         error, said):
    write_run(workspace)
    other = tmp_path / "other"
    other.mkdir()
    write_run(other, TimeSpan=50)
    spoil(workspace, other)
    with pytest.raises(error, match=said):
        vortanx.load_run(workspace, "HOT")


def test_a_stale_run_reads_with_force_and_a_missing_folder_is_file_not_found(workspace, tmp_path):
    run = write_run(workspace)
    par = workspace / "HOT.PAR"
    os.utime(par, ns=((workspace / "HOT.RUN").stat().st_mtime_ns + 10**9,) * 2)
    assert_read_back(vortanx.load_run(workspace, "HOT", force=True), run)
    with pytest.raises(FileNotFoundError, match="nowhere"):
        vortanx.load_run(tmp_path / "nowhere", "HOT")
    with pytest.raises(FileNotFoundError, match="^File not found: PDEFAULT.DVT, PDEFAULT.DIC, "):
        vortanx.load_run(pathlib.Path(workspace), "PDEFAULT")  # a set never run
