"""Shared fixtures: the built runner, and a way to run it in a temporary folder."""

import os
import pathlib
import subprocess

import pytest


@pytest.fixture(scope="session")
def cli_path():
    path = os.environ.get("VELDMOOR_CLI")
    if not path or not pathlib.Path(path).is_file():
        pytest.fail("VELDMOOR_CLI must name the built veldmoor-cli (ctest sets it)")
    return path


@pytest.fixture
def run_cli(cli_path, tmp_path):
    """Runs `veldmoor-cli run ARGS` in tmp_path; returns the folder, failing on a bad status."""

    def run(*args):
        done = subprocess.run([cli_path, "run", "--quiet", *map(str, args)], cwd=tmp_path,
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return tmp_path

    return run


def text_of(path):
    """A file's text exactly as written, line ends included."""
    return pathlib.Path(path).read_bytes().decode("ascii")


def saved_sections(text):
    """The sections of a saved world: a list of (tag, {field: [numbers]})."""
    sections = []
    for block in text.split("};"):
        lines = [line.strip() for line in block.splitlines()]
        lines = [line for line in lines if line and not line.startswith(("/*", "*/"))]
        heads = [line for line in lines if line.endswith("{")]
        if not heads:
            continue
        fields = {}
        for line in lines[lines.index(heads[0]) + 1:]:
            tag, values = line.rstrip(";").split("=")
            fields[tag] = [int(v) for v in values.split(",")]
        sections.append((heads[0][:-1], fields))
    return sections
