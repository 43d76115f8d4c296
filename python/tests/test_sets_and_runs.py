"""Parameter sets and single runs from Python, against the command line's own files."""
import pathlib
import subprocess
import threading

import numpy as np
import pytest

import vortanx
from conftest import cli

EXTENSIONS = {"VT": "DVT", "IC": "DIC", "PR": "DPR", "VL": "DVL", "DX": "DDX", "LX": "DLX"}


def run_file_items(path):
    return [float(item) for item in path.read_bytes().decode().split()]


def test_a_set_reads_as_attributes_and_a_mapping_and_replace_stores_as_a_file_does():
    s = vortanx.shipped_set()
    assert s.set_name == "PDEFAULT"
    assert s.VBank == 5000 and s["CBank"] == 100
    assert list(s) == list(vortanx.VALUE_NAMES) and len(dict(s)) == 22
    t = s.replace(VBank=6500.123456789, description="hotter")
    assert t.VBank == np.float32(6500.124) and t.description == "hotter"  # 7 digits, as stored
    assert s.VBank == 5000  # the original is unchanged
    with pytest.raises(KeyError, match="VBonk"):
        s.replace(VBonk=1)
    # A text takes a unit of the value's kind, as the command line does.
    u = s.replace(ODT="55mm", VBank="5.5kV", TimeStep="0.25us")
    assert (u.ODT, u.VBank, u.TimeStep) == (np.float32(0.055), 5500, 0.25)
    with pytest.raises(vortanx.UsageError, match="ODT takes a length: mm, m, in"):
        s.replace(ODT="55uF")
    # A bad value is a ValueError as well; a value of the wrong type is a TypeError naming it.
    with pytest.raises(ValueError):
        s.replace(ODT="55uF")
    assert s.replace(VBank=np.float32(6000), CBank=np.int64(50)).CBank == 50
    for keywords, said in [({"VBank": None}, "VBank takes a number or a text with a unit, not NoneType"),
                           ({"CBank": [1]}, "CBank takes a number or a text with a unit, not list"),
                           ({"ODT": True}, "ODT takes a number or a text with a unit, not bool"),
                           ({"set_name": 5}, "set_name takes a text, not int"),
                           ({"description": 1.5}, "description takes a text, not float")]:
        with pytest.raises(TypeError, match=f"^{said}$"):
            s.replace(**keywords)
    with pytest.raises(vortanx.UsageError, match="not a number"):
        s.replace(ODT="wide")
    with pytest.raises(KeyError):
        s["nope"]


def test_the_module_has_the_programs_version_and_takes_path_like_folders(binary, workspace):
    done = subprocess.run([binary, "--version"], capture_output=True, text=True, check=True)
    assert done.stdout == f"vortanx {vortanx.__version__}\n"
    s = vortanx.read_set(workspace / "PDEFAULT.PAR")  # a pathlib.Path
    assert s == vortanx.shipped_set()
    written = s.replace(set_name="P2").write(workspace)
    assert vortanx.read_set(pathlib.Path(written)).set_name == "P2"
    assert vortanx.run(s, workspace=workspace).written_to == str(workspace)


def test_a_set_made_from_keywords_starts_from_the_shipped_set():
    assert vortanx.ParameterSet() == vortanx.shipped_set()
    s = vortanx.ParameterSet(VBank=6000, ODT="55mm", set_name="HOT")
    assert (s.VBank, s.ODT, s.set_name, s.CBank) == (6000, np.float32(0.055), "HOT", 100)
    with pytest.raises(KeyError):
        vortanx.ParameterSet(VBonk=1)


def test_messages_name_the_keywords_not_the_options(workspace):
    s = vortanx.shipped_set()
    with pytest.raises(vortanx.UsageError, match="exists \\(force=True replaces it\\)"):
        s.write(workspace)
    with pytest.raises(vortanx.UsageError, match="^no distributions given$"):
        vortanx.tolerance(s, {}, samples=10)


def test_names_and_descriptions_are_checked_and_kept_in_the_files_code_page(workspace):
    s = vortanx.shipped_set().replace(set_name="UMLAUT", description="Rohr für Ümformung")
    assert s.description == "Rohr für Ümformung"
    path = s.write(str(workspace))
    assert b"Rohr f\x81r \x9amformung" in open(path, "rb").read()  # code page 437
    assert vortanx.read_set(path).description == "Rohr für Ümformung"
    for bad in ({"description": "line\nbreak"}, {"description": "€"}, {"description": "x" * 51},
                {"set_name": "a/b"}, {"set_name": "TOOLONGNAME"}):
        with pytest.raises(vortanx.UsageError):
            vortanx.shipped_set().replace(**bad)


def test_limits_are_checked_as_the_set_command_checks_them():
    s = vortanx.shipped_set().replace(VBank=1e9)
    with pytest.raises(vortanx.UsageError, match=r"VBank=1E\+09 is outside the limits of Capacitor Charging Voltage"):
        s.check()
    s.check(outside_limits=True)
    with pytest.raises(vortanx.UsageError, match="1000"):
        vortanx.shipped_set().replace(TimeSpan=900).check()


def test_a_written_set_reads_back_and_a_missing_file_is_file_not_found(workspace):
    s = vortanx.shipped_set().replace(set_name="HOT", VBank=6000)
    path = s.write(str(workspace))
    assert vortanx.read_set(path) == s
    with pytest.raises(vortanx.UsageError, match="exists"):
        s.write(str(workspace))
    s.write(str(workspace), force=True)
    with pytest.raises(FileNotFoundError, match="NOPE.PAR"):
        vortanx.read_set(str(workspace / "NOPE.PAR"))
    damaged = workspace / "HOT.PAR"
    damaged.write_bytes(damaged.read_bytes().replace(b",6000,", b",6O00,"))
    with pytest.raises(vortanx.Error, match=r'HOT.PAR, item 3 \(VBank\): "6O00" is not a number'):
        vortanx.read_set(str(damaged))


def test_a_run_equals_the_files_vortanx_run_writes(binary, workspace, tmp_path):
    cli(binary, workspace, "run", "PDEFAULT")
    r = vortanx.run(vortanx.read_set(str(workspace / "PDEFAULT.PAR")))
    assert r.points == 200 and r.normal
    assert r.time_us.dtype == np.float32 and r.time_us[0] == np.float32(0.5)
    for name, ext in EXTENSIONS.items():
        items = run_file_items(workspace / f"PDEFAULT.{ext}")
        series = getattr(r, name)
        assert series.dtype == np.float32 and series.shape == (r.points,)
        # The files hold 7 significant digits of each single.
        as_stored = np.array([float(f"{x:.7g}") for x in series], dtype=np.float32)
        np.testing.assert_array_equal(as_stored, np.array(items[: r.points], dtype=np.float32))
        assert items[r.points] == r.points  # the trailer's count
    assert r.deformation_mm == pytest.approx(r.DX[-1] * 1000, rel=1e-6)

    # The six files and their identity written from Python are byte for byte those of
    # `vortanx run`.
    other = tmp_path / "other"
    other.mkdir()
    written = vortanx.run(vortanx.shipped_set(), workspace=str(other))
    assert written.written_to == str(other)
    for ext in [*EXTENSIONS.values(), "RUN"]:
        assert (other / f"PDEFAULT.{ext}").read_bytes() == (workspace / f"PDEFAULT.{ext}").read_bytes()


def test_a_calculation_fault_is_an_exception_or_a_fault_result():
    s = vortanx.shipped_set().replace(RBank=1e30)
    with pytest.raises(vortanx.CalculationFault, match="Overdamped circuit"):
        vortanx.run(s)
    r = vortanx.run(s, raise_on_fault=False)
    assert r.ending == "fault" and "Overdamped" in r.message and r.deformation_mm is None


def test_runs_on_python_threads_give_the_results_of_runs_one_after_another():
    sets = [vortanx.shipped_set().replace(VBank=v) for v in (3000, 4000, 5000, 6000, 7000, 8000)]
    alone = [vortanx.run(s).deformation_mm for s in sets]
    together = [None] * len(sets)

    def work(i):
        together[i] = vortanx.run(sets[i]).deformation_mm

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(sets))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together == alone


def test_a_library_material_sets_the_five_material_values_and_its_card_goes_beside(workspace, binary):
    names = [m.name for m in vortanx.materials()]
    assert names[:3] == ["AA1100-O", "AA6061-O", "AA6061-T6"] and "AISI-304" in names
    t6 = vortanx.material("aa6061-t6")
    assert (t6.D, t6.p, t6.K, t6.eps0, t6.strain_limit) == (6500, 4, 380e6, 0.002, 0.113)
    assert vortanx.material("AA6061-O").D is None
    assert all(v["source"] for v in t6.values if v["quantity"] != "description")
    base = vortanx.shipped_set()
    s = base.with_material("AA6061-T6")
    assert (s.RHOT, s.Strength, s.HardeningExponent) == (np.float32(4.01e-8), np.float32(3.8e8),
                                                         np.float32(0.052))
    assert {k for k in base.keys() if base[k] != s[k]} == {"RHOT", "Strength", "InitialCond",
                                                            "HardeningExponent"}
    with pytest.raises(KeyError, match="no material 'unobtainium' in the library .it has AA1100-O, "):
        base.with_material("unobtainium")
    s.replace(set_name="T6").write(str(workspace), material="AA6061-T6")
    assert b"D=6500\r\np=4\r\n" in (workspace / "T6.MAT").read_bytes()
    cli(binary, workspace, "set", "T6CLI", "--from", "PDEFAULT", "--material", "AA6061-T6")
    for ext in ("PAR", "MAT"):  # the same files as the set command's
        assert (workspace / f"T6CLI.{ext}").read_bytes() == \
            (workspace / f"T6.{ext}").read_bytes().replace(b"T6.PAR", b"T6CLI.PAR").replace(b'"T6"', b'"T6CLI"')
    s.replace(set_name="T6").write(str(workspace), force=True)
    assert not (workspace / "T6.MAT").exists()  # the replaced set's card goes with it


def test_threads_writing_one_set_name_write_one_after_the_other(binary, workspace):
    # Eight threads run eight sets of one set name into the workspace: the set's lock lets one
    # write at a time, so the files left are one run's whole set, each round.
    base = vortanx.shipped_set().replace(set_name="MIX")
    failures = []

    def run(volts):
        try:
            vortanx.run(base.replace(VBank=volts), workspace=str(workspace))
        except Exception as e:  # noqa: BLE001 - said by the assertion below
            failures.append(e)

    for _ in range(3):
        threads = [threading.Thread(target=run, args=(3000 + 250 * i,)) for i in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert failures == []
        base.write(str(workspace), force=True)
        done = subprocess.run([binary, "export", "MIX", "--force", "--dir", str(workspace)],
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
