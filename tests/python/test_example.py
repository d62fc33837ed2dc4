"""The example script runs and writes its plot (for one day here; the example itself takes
minutes)."""

import os
import pathlib
import subprocess
import sys

import pytest

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "four_seeds.py"


def test_the_example_writes_its_plot(tmp_path):
    pytest.importorskip("matplotlib")
    pytest.importorskip("pandas")
    done = subprocess.run([sys.executable, str(EXAMPLE), "--days", "1", "--out", "plot.png"],
                          cwd=tmp_path, capture_output=True, text=True, env=os.environ.copy())
    assert done.returncode == 0, done.stderr
    assert "4 worlds x 1 days" in done.stdout and "wrote plot.png" in done.stdout
    picture = (tmp_path / "plot.png").read_bytes()
    assert picture.startswith(b"\x89PNG\r\n\x1a\n")
    # the figure is 12 x 10 inches at 100 dots an inch
    width = int.from_bytes(picture[16:20], "big")
    height = int.from_bytes(picture[20:24], "big")
    assert (width, height) == (1200, 1000)
