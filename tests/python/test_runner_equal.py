"""A world driven from Python is the world veldmoor-cli runs: the same seed and length give the
same files, byte for byte."""

import pathlib

import pytest

import veldmoor
from conftest import text_of


@pytest.mark.parametrize("seed, cycles", [(42, 0), (42, 1500), (7, 700)])
def test_saved_text_and_xml_equal_the_runners(run_cli, seed, cycles):
    folder = run_cli("--seed", seed, "--cycles", cycles, "--save", "w.vld", "--xml", "w.xml")
    with veldmoor.World(seed) as world:
        if cycles:
            world.step(cycles)
        saved = world.save_text()
        xml = world.xml()
        assert world.cycle == cycles
    assert saved == text_of(folder / "w.vld")
    assert xml == text_of(folder / "w.xml")


def test_run_in_days_and_cycles_is_one_run(run_cli):
    folder = run_cli("--seed", 3, "--cycles", 1440 + 30, "--save", "w.vld")
    with veldmoor.World(3) as world:
        world.run(days=1, cycles=30)
        assert world.clock == veldmoor.Clock(day=1, minute=30, century=0)
        assert world.save_text() == text_of(folder / "w.vld")


def test_statistics_equal_the_runners_csv(run_cli):
    folder = run_cli("--seed", 42, "--cycles", 1000, "--stats", "s.csv", "--stats-every", 60)
    with veldmoor.World(42) as world:
        frame = world.run(cycles=1000, stats_every=60)
    assert list(frame.columns) == text_of(folder / "s.csv").splitlines()[0].split(",")
    assert frame.to_csv(index=False, lineterminator="\n") == text_of(folder / "s.csv")


def test_statistics_over_several_runs_continue_the_count(run_cli):
    # one run of 500 cycles and two of 200 and 300 give the same rows, the joint row once
    with veldmoor.World(42) as world:
        whole = world.run(cycles=500, stats_every=60)
    with veldmoor.World(42) as world:
        first = world.run(cycles=200, stats_every=60)
        second = world.run(cycles=300, stats_every=60)
    assert first["cycle"].tolist() == [0, 60, 120, 180, 200]
    assert second["cycle"].tolist() == [200, 240, 300, 360, 420, 480, 500]
    # rows on the common grid agree; births and deaths differ only where a row split a period
    for frame in (first, second):
        for _, row in frame.iterrows():
            if row["cycle"] % 60 == 0:
                same = whole[whole["cycle"] == row["cycle"]].iloc[0]
                columns = ["day", "minute", "population", "females", "males", "awake",
                           "mean_energy"]
                assert row[columns].tolist() == same[columns].tolist()
    assert first["births"].sum() + second["births"].sum() == whole["births"].sum()
    assert first["deaths"].sum() + second["deaths"].sum() == whole["deaths"].sum()


def test_a_loaded_world_runs_as_the_runner_runs_it(run_cli):
    folder = run_cli("--seed", 9, "--cycles", 600, "--save", "start.vld")
    run_cli("--load", "start.vld", "--cycles", 900, "--save", "later.vld")
    start = folder / "start.vld"
    expected = text_of(folder / "later.vld")
    # a path as str and as pathlib.Path, and the text as str and as bytes
    for source in (str(start), pathlib.Path(start), text_of(start),
                   start.read_bytes()):
        with veldmoor.World.load(source) as world:
            assert world.seed == 0 and world.cycle == 0
            assert world.save_text() == text_of(start)
            world.step(900)
            assert world.save_text() == expected


def test_save_writes_the_saved_text(tmp_path):
    target = tmp_path / "w.vld"
    with veldmoor.World(5) as world:
        world.step(100)
        world.save(target)
        assert text_of(target) == world.save_text()
        world.step(100)
        world.save(str(target))  # replaces the older file
        assert text_of(target) == world.save_text()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["w.vld"]
