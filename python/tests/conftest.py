"""Shared fixtures: the vortanx binary of the build and a fresh workspace made by it."""
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def binary():
    path = os.environ.get("VORTANX_BINARY")
    if not path or not os.path.exists(path):
        pytest.fail("VORTANX_BINARY must name the built vortanx program")
    return path


@pytest.fixture
def workspace(tmp_path, binary):
    folder = tmp_path / "ws"
    subprocess.run([binary, "init", str(folder)], check=True, capture_output=True)
    return folder


def cli(binary, workspace, *args):
    """Runs a vortanx command on the workspace; fails the test on a non-zero status."""
    done = subprocess.run([binary, *args, "--dir", str(workspace)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout
