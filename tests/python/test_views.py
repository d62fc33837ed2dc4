"""The views from Python are the pictures the runner's --snapshot writes: the same frame,
through the desktop palette."""

import numpy as np
import pytest

import veldmoor

pyplot = pytest.importorskip("matplotlib.pyplot")


def picture_of(path):
    """A PNG as (rows, 256, 3) uint8 RGB, whatever its kind (palette or 1-bit)."""
    image = np.rint(pyplot.imread(path) * 255).astype(np.uint8)
    if image.ndim == 2:
        image = np.repeat(image[:, :, None], 3, axis=2)
    return image[:, :, :3]


@pytest.mark.parametrize("seed, cycles", [(42, 700), (7, 1300)])
def test_views_equal_the_runners_snapshot(run_cli, seed, cycles):
    folder = run_cli("--seed", seed, "--cycles", cycles, "--snapshot", "snap")
    with veldmoor.World(seed) as world:
        world.step(cycles)
        before = world.save_text()
        views = world.views()
        assert world.save_text() == before  # drawing changes nothing in the world
    assert sorted(views) == ["brain", "map", "meters", "terrain"]
    for name, rows in [("meters", 50), ("brain", 256), ("terrain", 256), ("map", 256)]:
        assert views[name].shape == (rows, 256, 3) and views[name].dtype == np.uint8
        assert np.array_equal(views[name], picture_of(folder / "snap" / f"{name}.png")), name


def test_the_map_shows_the_island_and_its_beings():
    with veldmoor.World(42) as world:
        world.step(700)
        land = world.land
        plain = world.views(weather=False)["map"]
        stippled = world.views()["map"]
        beings = world.beings
    # without the stipple, sea and land cells take the palette colours of their heights
    sea = plain[land < 128]
    assert (sea[:, 2] > sea[:, 0]).mean() > 0.9  # the sea is blue
    assert not np.array_equal(plain, stippled)
    for row in beings:
        cell = plain[row["y"] // 64, row["x"] // 64]
        assert cell[0] > 100 and cell[1] < 60  # a being's mark is red on the map
