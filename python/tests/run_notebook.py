"""Executes a notebook in a temporary folder with nbclient; fails on the first cell that raises.

The executed notebook is not written back: the stored one keeps no outputs."""
import sys
import tempfile

import nbclient
import nbformat


def main(path):
    nb = nbformat.read(path, as_version=4)
    with tempfile.TemporaryDirectory() as folder:
        nbclient.NotebookClient(nb, timeout=300, kernel_name="python3",
                                resources={"metadata": {"path": folder}}).execute()
    print(f"{path}: {len(nb.cells)} cells ran")


if __name__ == "__main__":
    main(sys.argv[1])
