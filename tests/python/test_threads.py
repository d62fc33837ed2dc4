"""Worlds in several Python threads run at once, and each gives exactly what it gives alone."""

import threading

import numpy as np
import pytest

import veldmoor

CYCLES = 1500


def fingerprint(world):
    """Everything a run leaves that the tests can see: the saved text, the weather, every brain
    and the statistics."""
    return {
        "saved": world.save_text(),
        "weather": world.weather,
        "brains": np.stack([world.brain(s) for s in range(len(world))]),
    }


def run_alone(seed):
    with veldmoor.World(seed) as world:
        frame = world.run(cycles=CYCLES, stats_every=100)
        return fingerprint(world) | {"stats": frame}


def assert_same(one, other):
    assert one["saved"] == other["saved"]
    assert np.array_equal(one["weather"], other["weather"])
    assert np.array_equal(one["brains"], other["brains"])
    assert one["stats"].equals(other["stats"])


def test_two_worlds_in_two_threads_equal_each_alone():
    seeds = [42, 7]
    alone = {seed: run_alone(seed) for seed in seeds}
    assert alone[42]["saved"] != alone[7]["saved"]

    together = {}
    start = threading.Barrier(len(seeds))
    running = []

    def worker(seed):
        with veldmoor.World(seed) as world:
            running.append(world)
            start.wait()  # both worlds exist before either runs
            frame = world.run(cycles=CYCLES, stats_every=100)
            together[seed] = fingerprint(world) | {"stats": frame}

    threads = [threading.Thread(target=worker, args=(seed,)) for seed in seeds]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert sorted(together) == sorted(seeds)
    for seed in seeds:
        assert_same(together[seed], alone[seed])


def test_one_world_from_two_threads_takes_one_call_at_a_time():
    with veldmoor.World(3) as reference:
        reference.step(2001)
        expected = reference.save_text()
    with veldmoor.World(3) as world:
        long_run = threading.Thread(target=world.step, args=(2000,))
        long_run.start()
        world.step(1)  # before, after or waiting for the long run, never inside it
        long_run.join()
        assert world.cycle == 2001
        assert world.save_text() == expected


def test_the_brain_pass_threads_change_nothing_but_the_speed():
    saved = []
    for threads in (1, 3):
        with veldmoor.World(42, threads=threads) as world:
            assert world.threads == threads
            world.run(cycles=300)
            saved.append((world.save_text(), world.brain(0)))
    assert saved[0][0] == saved[1][0]
    assert np.array_equal(saved[0][1], saved[1][1])


def test_threads_must_be_a_count_from_one():
    for bad in (0, -1, 65):
        with pytest.raises(ValueError):
            veldmoor.World(1, threads=bad)
    with pytest.raises(TypeError):
        veldmoor.World(1, threads=1.5)


def test_veldmoor_threads_is_the_default(monkeypatch):
    monkeypatch.setenv("VELDMOOR_THREADS", "2")
    with veldmoor.World(5) as world:
        assert world.threads == 2
