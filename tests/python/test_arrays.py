"""The arrays show the world the engine holds: the saved world's fields, the runner's dumps of
the land, weather and brains, and the XML summary's words."""

import re

import numpy as np
import pytest

import veldmoor
from conftest import saved_sections, text_of

STATE_BITS = {"awake": 1, "hungry": 2, "swimming": 4, "eating": 8, "moving": 16, "speaking": 32,
              "reproducing": 64}


@pytest.fixture(scope="module")
def ran():
    """A world of seed 42 after 1000 cycles, its arrays taken once, and the world closed."""
    with veldmoor.World(42) as world:
        world.step(1000)
        taken = {
            "saved": world.save_text(), "xml": world.xml(), "beings": world.beings,
            "land": world.land, "weather": world.weather, "clock": world.clock,
            "brains": [world.brain(s) for s in range(len(world))],
            "previous": [world.brain(s, previous=True) for s in range(len(world))],
            "count": len(world),
        }
    return taken


def test_beings_hold_the_saved_fields(ran):
    saved = [fields for tag, fields in saved_sections(ran["saved"]) if tag == "bng"]
    beings = ran["beings"]
    assert len(beings) == len(saved) == ran["count"] > 0
    assert beings["slot"].tolist() == list(range(len(saved)))
    for row, fields in zip(beings, saved):
        assert [row["x"], row["y"]] == fields["loc"]
        assert [row["facing"]] == fields["fac"]
        assert [row["speed"]] == fields["spd"]
        assert [row["energy"]] == fields["nrg"]
        assert [row["genome"]] == fields["idn"]
        assert [row["date_of_birth"]] == fields["dob"]
        assert [row["speak"]] == fields["spk"]
        assert row["random"].tolist() == fields["rnd"]
        assert row["brain_state"].tolist() == fields["brn"]


def test_beings_sex_and_state_are_the_summarys(ran):
    words = re.findall(r"<being id=\"(\d+)\">(.*?)</being>", ran["xml"], re.S)
    beings = ran["beings"]
    assert len(words) == len(beings)
    for row, (genome, body) in zip(beings, words):
        assert row["genome"] == int(genome)
        assert row["sex"] == re.search(r"<sex>(\w+)</sex>", body).group(1)
        states = re.findall(r"<state>(\w+)</state>", body)
        assert row["state"] == sum(STATE_BITS.get(s, 0) for s in states)
        assert (states == ["asleep"]) == (row["state"] == 0)
        assert (row["awake"] != 0) == ((row["state"] & 1) == 1)
    # after a thousand cycles of brain steps every being has a name of six letters
    assert all(re.fullmatch(r"\S( \S){5}", name) for name in beings["name"])


def test_clock_is_the_saved_clock(ran):
    land = dict(saved_sections(ran["saved"]))["lnd"]
    assert ran["clock"] == veldmoor.Clock(land["dat"][0], land["tim"][0], land["dat"][1])
    assert ran["clock"] == (0, 1000, 0)


def test_land_weather_and_brains_equal_the_runners_dumps(run_cli, ran):
    folder = run_cli("--seed", 42, "--cycles", 1000, "--dump-land", "land.bin",
                     "--dump-weather", "weather.bin", "--dump-brains", "brains.bin")
    land = np.fromfile(folder / "land.bin", dtype=np.uint8).reshape(256, 256)
    assert ran["land"].dtype == np.uint8 and ran["land"].shape == (256, 256)
    assert np.array_equal(ran["land"], land)
    values = np.fromfile(folder / "weather.bin", dtype="<i4")[:32768]
    # value index 256 x + 2 y is the pressure of cell (x, y); the array is indexed [y, x]
    pressures = values[0::2].reshape(128, 128).T
    assert ran["weather"].dtype == np.int32 and ran["weather"].shape == (128, 128)
    assert np.array_equal(ran["weather"], pressures)
    grids = np.fromfile(folder / "brains.bin", dtype=np.uint8).reshape(ran["count"], 2, 32768)
    for slot in range(ran["count"]):
        assert ran["brains"][slot].shape == (32, 32, 32)
        assert np.array_equal(ran["brains"][slot].ravel(), grids[slot, 0])
        assert np.array_equal(ran["previous"][slot].ravel(), grids[slot, 1])
    assert any(grid.any() for grid in ran["brains"])


def test_land_is_indexed_by_row_then_column():
    # the runner's dump is row by row, so a test of the dump alone cannot tell x from y: a
    # being stands on land, and its cell (x / 64, y / 64) must be at land[y, x]
    with veldmoor.World(42) as world:
        land = world.land
        for row in world.beings:
            assert land[row["y"] // 64, row["x"] // 64] >= 128


def test_arrays_are_copies_that_keep_their_moment():
    with veldmoor.World(11) as world:
        beings, weather, brain = world.beings, world.weather, world.brain(0)
        taken = beings.copy(), weather.copy(), brain.copy()
        world.step(60)
        assert not np.array_equal(world.weather, taken[1])
        assert np.array_equal(beings, taken[0])
        assert np.array_equal(weather, taken[1])
        assert np.array_equal(brain, taken[2])
        brain[:] = 7  # writing a copy leaves the world alone
        assert not np.array_equal(world.brain(0), brain)
    assert np.array_equal(beings, taken[0])  # and outlives the world


HAND_WORLD = """sim{sig=22084;ver=0;};
lnd{tim=100;dat=5,3;gen=10794,16170;};
bng{loc=8000,8100;fac=64;spd=3;nrg=2000;idn=3;dob=36399;spk=0;rnd=1,2;brn=1,2,3,4,5,6;};
bng{loc=100,200;fac=0;spd=0;nrg=100;idn=0;dob=3;spk=9;rnd=3,4;brn=6,5,4,3,2,1;};
"""


def test_hand_made_world_reads_into_the_arrays():
    with veldmoor.World.load(HAND_WORLD) as world:
        assert world.clock == veldmoor.Clock(day=5, minute=100, century=3)
        beings = world.beings
        assert beings["x"].tolist() == [8000, 100] and beings["y"].tolist() == [8100, 200]
        assert beings["sex"].tolist() == ["female", "male"]  # gene 0 is 3 for a female
        # born on the last day before the century wrapped, and two days ago
        assert beings["age"].tolist() == [6, 2]
        assert beings["name"].tolist() == ["", ""]  # blank brains give no name
        assert beings["brain_state"][1].tolist() == [6, 5, 4, 3, 2, 1]
        assert not world.brain(0).any() and not world.brain(1, previous=True).any()


def test_a_world_with_no_beings_gives_empty_arrays():
    with veldmoor.World.load("sim{sig=22084;ver=0;};") as world:
        assert len(world) == 0
        assert world.beings.shape == (0,)
        assert world.beings.dtype.names[:3] == ("slot", "x", "y")
        frame = world.run(cycles=3, stats_every=1)
        assert frame["population"].tolist() == [0, 0, 0, 0]
        assert frame["mean_energy"].tolist() == [0, 0, 0, 0]
