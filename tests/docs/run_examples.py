#!/usr/bin/env python3
"""Runs the examples of Markdown files as a user would and compares what they print.

Usage: run_examples.py BUILD_DIR FILE.md... [--rewrite]

An example is a fenced block marked `console` (commands) or `pycon` (Python); every other block
is shown, not run. The examples of one file run in order, in a fresh folder in which
`vortanx init demo` has made the workspace `demo` (as the set-up leaves a new user), with the
build's `vortanx` first on PATH and its Python module on PYTHONPATH. A later block may use the
files an earlier one of the same file made; files never share anything.

In a `console` block each command starts with "$ " (a line ending in "\\" goes on with the next
one), and the lines up to the next command are what it prints, standard output and standard
error together. A line "..." stands for any lines, none included; blanks at line ends do not
count. A command must end with exit status 0 unless what it prints holds a line of the
program's errors ("vortanx CMD: ..."). `cd` moves the folder the next commands run in.

A `pycon` block is a Python session (">>> " and "... " lines, then what it prints), checked as
doctest checks it (with "..." for any text); the sessions of one file share one interpreter:
a later session has the names an earlier one made.

--rewrite writes each `console` example's output as the program prints it now, in place (the
"..." lines of the old text are lost), for a reviewed rewrite after the program changed.
"""
import doctest
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^( *)```(\w*)\s*$")
ERROR_LINE = re.compile(r"^vortanx( [a-z-]+)?: ")


def blocks(text):
    """(kind, first line number, indent, lines) of each fenced block; a block in a list item is
    indented as its fences are."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent = m.group(1)
        start = i + 1
        j = start
        while j < len(lines) and lines[j].rstrip() != indent + "```":
            j += 1
        body = [l[len(indent):] if l.startswith(indent) else l.lstrip() for l in lines[start:j]]
        yield m.group(2), start, indent, body
        i = j + 1


def commands(lines):
    """(command, expected lines, index of the first and past the last line) of a console block."""
    out = []
    i = 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            raise ValueError(f"line {i + 1} of the block is no command: {lines[i]!r}")
        first = i
        cmd = lines[i][2:]
        while cmd.endswith("\\") and i + 1 < len(lines):
            i += 1
            cmd = cmd[:-1] + "\n" + lines[i]
        i += 1
        body_start = i
        while i < len(lines) and not lines[i].startswith("$ "):
            i += 1
        out.append((cmd, lines[body_start:i], first, body_start, i))
    return out


def matches(expected, actual):
    """Whether `actual` lines fit `expected`, in which "..." stands for any lines."""
    expected = [e.rstrip() for e in expected]
    actual = [a.rstrip() for a in actual]
    while expected and expected[-1] == "":
        expected.pop()
    while actual and actual[-1] == "":
        actual.pop()

    def fit(e, a):
        if e == len(expected):
            return a == len(actual)
        if expected[e] == "...":
            return any(fit(e + 1, k) for k in range(a, len(actual) + 1))
        return a < len(actual) and expected[e] == actual[a] and fit(e + 1, a + 1)

    return fit(0, 0)


def run_file(path, build, rewrite):
    text = path.read_text(encoding="utf-8")
    lines = text.split("\n")
    home = pathlib.Path(tempfile.mkdtemp(prefix="vortanx-docs-"))
    env = dict(os.environ)
    env["PATH"] = f"{build}{os.pathsep}{env.get('PATH', '')}"
    env["PYTHONPATH"] = str(build / "python")
    env.pop("VORTANX_LPT1", None)
    env["COLUMNS"] = "100"
    faults = []
    cwd = home
    if str(build / "python") not in sys.path:
        sys.path.insert(0, str(build / "python"))
    globs = {"__name__": "__docs__"}
    edits = []  # (first, past the last line, new lines) of rewritten outputs
    try:
        subprocess.run([str(build / "vortanx"), "init", "demo"], cwd=home, env=env, check=True,
                       stdout=subprocess.DEVNULL)
        for kind, start, indent, block in blocks(text):
            if kind == "console":
                try:
                    cmds = commands(block)
                except ValueError as e:
                    faults.append(f"{path}:{start + 1}: {e}")
                    continue
                for cmd, expected, first, body_start, end in cmds:
                    script = f"{cmd}\nstatus=$?\npwd > \"$VORTANX_DOCS_PWD\"\nexit $status\n"
                    pwd_file = home / ".pwd"
                    env["VORTANX_DOCS_PWD"] = str(pwd_file)
                    done = subprocess.run(["bash", "-c", script], cwd=cwd, env=env,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                          stdin=subprocess.DEVNULL, timeout=600)
                    if pwd_file.exists():
                        cwd = pathlib.Path(pwd_file.read_text().strip())
                    actual = done.stdout.decode("utf-8", "replace").split("\n")
                    where = f"{path}:{start + first + 1}"
                    if rewrite:
                        while actual and actual[-1] == "":
                            actual.pop()
                        edits.append((start + body_start, start + end,
                                      [(indent + a).rstrip() for a in actual]))
                        continue
                    if not matches(expected, actual):
                        faults.append(f"{where}: $ {cmd}\n--- shown\n" + "\n".join(expected) +
                                      "\n--- printed\n" + "\n".join(actual))
                    elif done.returncode != 0 and not any(ERROR_LINE.match(l) for l in expected):
                        faults.append(f"{where}: $ {cmd}\nended with status {done.returncode}")
            elif kind == "pycon" and not any((build / "python").glob("vortanx*.so")):
                print(f"{path}:{start}: Python example skipped (no module built)", file=sys.stderr)
            elif kind == "pycon":
                source = "\n".join(block) + "\n"
                test = doctest.DocTestParser().get_doctest(source, globs, str(path), str(path),
                                                           start)
                runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
                report = []
                old = os.getcwd()
                os.chdir(cwd)
                try:
                    runner.run(test, out=report.append, clear_globs=False)
                finally:
                    os.chdir(old)
                    # A doctest runs in a copy of the names it is given: the next session
                    # starts from those this one left.
                    globs.update(test.globs)
                if runner.failures:
                    faults.append(f"{path}:{start}: Python example\n" + "".join(report))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if rewrite and edits:
        for first, end, new in sorted(edits, reverse=True):
            lines[first:end] = new
        path.write_text("\n".join(lines), encoding="utf-8")
    return faults


def main():
    args = [a for a in sys.argv[1:] if a != "--rewrite"]
    rewrite = "--rewrite" in sys.argv[1:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = pathlib.Path(args[0]).resolve()
    faults = []
    for name in args[1:]:
        faults += run_file(pathlib.Path(name), build, rewrite)
    for fault in faults:
        print(fault + "\n", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
