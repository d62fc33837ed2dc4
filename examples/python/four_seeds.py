"""Four seeds, a hundred days each: population and births over time, and the Map and Terrain
views of the last day, all in one PNG.

Run it with Debian's Python after `make python` (the cells marked "# %%" also run one by one in
a notebook or an editor that knows them):

    export PYTHONPATH=$PWD/build/python
    /usr/bin/python3 examples/python/four_seeds.py                 # writes four_seeds.png
    /usr/bin/python3 examples/python/four_seeds.py --days 5 --out quick.png

The four worlds run in four threads at once: each run gives up the GIL while it cycles.
"""

# %% Setup
import argparse
import concurrent.futures
import os
import time

import matplotlib

matplotlib.use("Agg")  # no window needed; the figure goes to a file
import matplotlib.pyplot as plt  # noqa: E402
import pandas as pd  # noqa: E402

import veldmoor  # noqa: E402

SEEDS = [42, 7, 1234, 2026]

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--days", type=int, default=100, help="days each world runs (default 100)")
parser.add_argument("--out", default="four_seeds.png", help="the PNG to write")
options = parser.parse_args()


# %% Run the four worlds side by side, one statistics row a day
def run_seed(seed):
    # four worlds share the cores: each steps its brains on its share of them
    world = veldmoor.World(seed, threads=max(1, min(8, (os.cpu_count() or 1) // len(SEEDS))))
    frame = world.run(days=options.days, stats_every=veldmoor.MINUTES_PER_DAY)
    frame["days"] = frame["cycle"] / veldmoor.MINUTES_PER_DAY
    return world, frame


started = time.perf_counter()
with concurrent.futures.ThreadPoolExecutor(len(SEEDS)) as pool:
    results = list(pool.map(run_seed, SEEDS))
elapsed = time.perf_counter() - started
print(f"{len(SEEDS)} worlds x {options.days} days in {elapsed:.1f} s")

stats = pd.concat([frame for _, frame in results], ignore_index=True)
summary = stats.groupby("seed").agg(
    final_population=("population", "last"),
    most=("population", "max"),
    births=("births", "sum"),
    deaths=("deaths", "sum"),
)
print(summary.to_string())

# %% Population and births over time; the last day of the first seed as the desktop shows it
figure = plt.figure(figsize=(12, 10), layout="constrained")
grid = figure.add_gridspec(2, 2, height_ratios=[1, 1.15])
population_axes = figure.add_subplot(grid[0, 0])
births_axes = figure.add_subplot(grid[0, 1])
for world, frame in results:
    label = f"seed {world.seed}"
    population_axes.plot(frame["days"], frame["population"], label=label)
    # the first row is the start of the run, so births of day d stand at d
    births_axes.step(frame["days"][1:], frame["births"][1:], where="pre", label=label)
population_axes.set(title="Population", xlabel="day", ylabel="living beings")
births_axes.set(title="Births per day", xlabel="day", ylabel="births")
for axes in (population_axes, births_axes):
    axes.grid(alpha=0.3)
    axes.legend()

shown = results[0][0]
views = shown.views()
for column, name in enumerate(["map", "terrain"]):
    axes = figure.add_subplot(grid[1, column])
    axes.imshow(views[name], interpolation="nearest")
    axes.set_title(f"{name.capitalize()} view, seed {shown.seed}, day {shown.clock.day}")
    axes.axis("off")

figure.suptitle(f"Veldmoor: {len(SEEDS)} seeds, {options.days} days each")
figure.savefig(options.out, dpi=100)
print(f"wrote {options.out}")

for world, _ in results:
    world.close()
