"""Scripts from Python: the same run as the runner's --script, its trace, and every refusal and
failure raised with the engine's words."""

import pathlib

import pytest

import veldmoor
from conftest import text_of

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
WANDERER = EXAMPLES / "wanderer.txt"


def test_a_scripted_run_equals_the_runners(run_cli):
    folder = run_cli("--seed", 42, "--cycles", 1500, "--script", WANDERER, "--trace", "t.txt",
                     "--save", "w.vld")
    trace = folder / "mine.txt"
    with veldmoor.World(42) as world:
        world.load_script(WANDERER, trace=trace)
        assert world.script_loaded
        world.step(1500)
        assert world.script_loaded
        assert world.save_text() == text_of(folder / "w.vld")
    assert text_of(trace) == text_of(folder / "t.txt") != ""


def test_the_script_may_come_as_text_and_without_a_trace(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    texts = [WANDERER.read_text(), WANDERER.read_bytes(), str(WANDERER)]
    saved = []
    for text in texts:
        with veldmoor.World(5) as world:
            world.load_script(text)
            world.step(900)
            saved.append(world.save_text())
    assert saved[0] == saved[1] == saved[2]
    assert list(tmp_path.iterdir()) == []  # no run log unless one is asked for


@pytest.mark.parametrize("text, words", [
    ("function ( being ) { facing = 70000 ; }", "Number out of range"),
    ("function ( being ) { facing = 1 ; } #", "Unknown syntax"),
    ("", "No file presented"),
])
def test_refused_scripts_raise_the_engines_words(text, words):
    with veldmoor.World(42) as world:
        with pytest.raises(veldmoor.VeldmoorError,
                           match=f"^the text: the script was refused: {words}$"):
            world.load_script(text.encode())
        world.step(600)  # the built-in behaviour steers on


def test_a_refused_script_leaves_none_loaded():
    with veldmoor.World(42) as reference:
        reference.step(900)
        expected = reference.save_text()
    with veldmoor.World(42) as world:
        world.load_script(WANDERER)
        with pytest.raises(veldmoor.VeldmoorError, match="Number out of range"):
            world.load_script("function ( being ) { speed = 99999 ; }")
        assert not world.script_loaded
        world.step(900)
        assert world.save_text() == expected


def test_a_failing_run_stops_after_its_cycle_and_drops_the_script(tmp_path):
    endless = "function ( being ) { while ( 1 ) { } }"
    with veldmoor.World(42) as reference:
        reference.step(600)  # past dawn: beings are awake and the script runs
        reference.load_script(endless)
        with pytest.raises(veldmoor.VeldmoorError, match="^cycle 601: Code execution too long$"):
            reference.step(100)
        assert reference.cycle == 601 and not reference.script_loaded
        reference.step(99)  # the built-in behaviour takes over and nothing more is raised
        after = reference.save_text()
    with veldmoor.World(42) as world:
        world.step(600)
        world.load_script(endless, trace=tmp_path / "t.txt")
        with pytest.raises(veldmoor.VeldmoorError):
            world.run(cycles=100, stats_every=10)
        world.step(99)
        assert world.save_text() == after
    assert "[ ERROR : Code execution too long ]" in text_of(tmp_path / "t.txt")


def test_a_trace_that_cannot_be_written_refuses_the_script(tmp_path):
    with veldmoor.World(42) as world:
        with pytest.raises(veldmoor.VeldmoorError,
                           match=r"cannot create the trace file '.*/no/such/t.txt'"):
            world.load_script(WANDERER, trace=tmp_path / "no" / "such" / "t.txt")
        assert not world.script_loaded
        with pytest.raises(TypeError):
            world.load_script(WANDERER, trace=7)
        with pytest.raises(veldmoor.VeldmoorError, match="cannot open"):
            world.load_script(tmp_path / "none.txt")
