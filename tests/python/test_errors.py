"""Every way a call can fail raises: VeldmoorError with the engine's words for what the engine
refuses, ValueError or TypeError for a bad argument; the world is left as it was."""

import os
import re
import signal
import threading

import pytest

import veldmoor
from conftest import text_of

SAVED_HEAD = "sim{sig=22084;ver=0;};lnd{tim=0;dat=0,0;gen=10794,16170;};"
BEING = "bng{loc=8000,8100;fac=0;spd=0;nrg=2000;idn=3;dob=0;spk=0;rnd=1,2;brn=1,2,3,4,5,6;};"


@pytest.fixture
def world():
    with veldmoor.World(42) as w:
        yield w


def test_the_error_class_is_a_runtime_error():
    assert issubclass(veldmoor.VeldmoorError, RuntimeError)


@pytest.mark.parametrize("call, error, words", [
    (lambda w: w.step(-1), ValueError, "cycles must not be negative, not -1"),
    (lambda w: w.step(2 ** 64), ValueError, "cycles must be at most"),
    (lambda w: w.step(1.5), TypeError, "cycles must be an int"),
    (lambda w: w.step(True), TypeError, "cycles must be an int, not a bool"),
    (lambda w: w.run(), ValueError, "give the length of the run"),
    (lambda w: w.run(days=-2), ValueError, "days must not be negative"),
    (lambda w: w.run(days=2 ** 62), ValueError, "days must be at most"),
    (lambda w: w.run(cycles="10"), TypeError, "cycles must be an int"),
    (lambda w: w.run(cycles=5, stats_every=0), ValueError, "stats_every must be at least 1"),
    (lambda w: w.run(cycles=5, stats_every=-60), ValueError, "stats_every must not be negative"),
    (lambda w: w.run(10), TypeError, ""),  # the length is given by name only
    (lambda w: w.brain(22), ValueError, "slot 22 holds no being: the world has 22 (slots 0..21)"),
    (lambda w: w.brain(-1), ValueError, "slot must not be negative"),
    (lambda w: w.brain("0"), TypeError, "slot must be an int"),
    (lambda w: w.save(3), TypeError, "a path must be a str or an os.PathLike"),
])
def test_bad_arguments_raise_and_change_nothing(world, call, error, words):
    before = world.save_text()
    with pytest.raises(error, match="^" + re.escape(words)):
        call(world)
    assert world.save_text() == before and world.cycle == 0


@pytest.mark.parametrize("seed, error, words", [
    (-1, ValueError, "seed must not be negative, not -1"),
    (2 ** 32, ValueError, "seed must be at most 4294967295, not 4294967296"),
    (2 ** 100, ValueError, "seed must be at most 4294967295"),
    ("42", TypeError, "seed must be an int"),
    (4.0, TypeError, "seed must be an int"),
])
def test_bad_seeds_raise(seed, error, words):
    with pytest.raises(error, match=f"^{words}"):
        veldmoor.World(seed)


def test_numpy_integers_are_whole_numbers():
    np = pytest.importorskip("numpy")
    with veldmoor.World(np.uint32(42)) as world:
        world.step(np.int64(3))
        assert world.seed == 42 and world.cycle == 3
        assert world.brain(np.int16(0)).shape == (32, 32, 32)


def test_no_seed_draws_one_and_keeps_it(run_cli):
    seeds = []
    for _ in range(3):
        with veldmoor.World() as world:
            seeds.append(world.seed)
            text = world.save_text()
    assert len(set(seeds)) == 3  # worlds made one after another do not share a clock seed
    folder = run_cli("--seed", seeds[-1], "--cycles", 0, "--save", "w.vld")
    assert text == text_of(folder / "w.vld")


@pytest.mark.parametrize("text, words", [
    # refused without a message of the engine's own
    ("sim{sig=22085;ver=0;};", "it is no saved world this program reads"),
    ("sim{sig=22084;ver=1;};", "it is no saved world this program reads"),
    ("lnd{tim=0;dat=0,0;gen=1,2;};", "it is no saved world this program reads"),
    (SAVED_HEAD + "bng{loc=1,2;xyz=3;};", "it is no saved world this program reads"),
    (SAVED_HEAD + "sim{sig=22084;ver=0;};", "it is no saved world this program reads"),
    # refused with the engine's message
    (SAVED_HEAD + "};", "Process file failed"),
    (SAVED_HEAD + "bng{fac=300;};", "Expected byte too big"),
    (SAVED_HEAD + BEING * 90, "Too many apes for memory"),
    (b"", "No file presented"),
])
def test_refused_worlds_raise_the_engines_words(text, words):
    with pytest.raises(veldmoor.VeldmoorError,
                       match=f"^the text: the world file was refused: .*{words}"):
        veldmoor.World.load(text)
    with veldmoor.World(1) as world:  # nothing of the refused world is left behind
        assert world.seed == 1


def test_a_file_that_cannot_be_read_raises_naming_it(tmp_path):
    missing = tmp_path / "none.vld"
    with pytest.raises(veldmoor.VeldmoorError,
                       match=rf"^'{missing}': cannot open: No such file or directory"):
        veldmoor.World.load(missing)
    (tmp_path / "bad.vld").write_bytes(b"sim{sig=1;ver=0;};")
    with pytest.raises(veldmoor.VeldmoorError, match=r"'.*bad.vld': the world file was refused"):
        veldmoor.World.load(str(tmp_path / "bad.vld"))
    with pytest.raises(TypeError, match="expected the text"):
        veldmoor.World.load(42)


def test_a_failed_save_raises_and_keeps_the_old_file(tmp_path, world):
    with pytest.raises(veldmoor.VeldmoorError, match=r"^'.*/no/such/folder/w.vld': cannot"):
        world.save(tmp_path / "no" / "such" / "folder" / "w.vld")
    target = tmp_path / "w.vld"
    target.write_text("old")
    os.chmod(tmp_path, 0o500)
    try:
        if os.access(tmp_path, os.W_OK):
            pytest.skip("running as a user who may write anywhere")
        with pytest.raises(veldmoor.VeldmoorError, match=r"w.vld': cannot"):
            world.save(target)
    finally:
        os.chmod(tmp_path, 0o700)
    assert target.read_text() == "old"


def test_a_closed_world_raises(world):
    world.close()
    world.close()  # closing twice is harmless
    assert repr(world) == "<veldmoor.World (closed)>"
    for call in (lambda: world.step(), lambda: world.save_text(), lambda: world.beings,
                 lambda: world.clock, lambda: len(world), lambda: world.brain(0)):
        with pytest.raises(veldmoor.VeldmoorError, match="^the world is closed$"):
            call()


def test_ctrl_c_stops_a_long_run_between_cycles(world):
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            world.step(10 ** 9)
    finally:
        timer.cancel()
    stopped = world.cycle
    assert 0 < stopped < 10 ** 9
    world.step(1)  # the world is whole and runs on
    assert world.cycle == stopped + 1


def test_a_run_gives_up_the_gil(world):
    seen = []
    runner = threading.Thread(target=world.step, args=(3000,))
    runner.start()
    while runner.is_alive():
        seen.append(repr(world))
    runner.join()
    # this thread ran Python code while the other was inside the cycles
    assert "<veldmoor.World (running)>" in seen
    assert world.cycle == 3000
