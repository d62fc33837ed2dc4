#!/usr/bin/python3
"""The built-in names over a small hand-made island, for random scripts run for one being:
every reading rule and check, the brain cell writer and the copy-back limits. The island is
the one tests/script/model_binding_test.cpp builds: the west half (columns 0..127) is land at
200, cell (10, 20) is at 171, the rest is sea at 0; three beings; time 600, date 77; every
brain cell 0. Readings that need the biology scores, sight, the weather or the generator are
not modelled: a text that reaches one past its checks is left out.
Usage: binding_model.py [count] [seed] > tests/script/model/binding_cases.txt"""

import math
import random
import sys

import script_model

COMPONENT = [math.floor(26880 * math.sin(2 * math.pi * i / 256)) >> 5 for i in range(256)]

BEINGS = [
    dict(location_x=64 * 10 + 5, location_y=64 * 20 + 7, facing=5, speed=0, energy=3000,
         id_number=2, date_of_birth=0, speak=0, state=0),
    dict(location_x=64 * 30, location_y=64 * 40, facing=100, speed=7, energy=3855, id_number=3,
         date_of_birth=55, speak=4321, state=3),
    dict(location_x=64 * 150, location_y=64 * 60, facing=200, speed=39, energy=10, id_number=2,
         date_of_birth=12, speak=65535, state=9),
]


class Unmodelled(Exception):
    pass


class Refused(Exception):
    """A failed check of the reader or the writer, with its message."""


def height(x, y):
    x &= 255
    y &= 255
    if (x, y) == (10, 20):
        return 171
    return 200 if x < 128 else 0


class BoundMachine(script_model.Machine):
    def __init__(self, compiled, index):
        super().__init__(compiled)
        self.index = index
        self.brain = {}  # cell -> value, the running being's

    def stored(self, name):
        return self.values[script_model.BUILTIN.index(name) - 38]

    def test_check(self):
        if not (0 <= self.stored("test_x") <= 16383 and 0 <= self.stored("test_y") <= 16383):
            raise Refused("Test value(s) out of range")

    def brain_cell(self):
        x, y, z = self.stored("brain_x"), self.stored("brain_y"), self.stored("brain_z")
        if not (0 <= x <= 31 and 0 <= y <= 31 and 0 <= z <= 31):
            raise Refused("Brain location(s) out of range")
        return x + 32 * y + 1024 * z

    def read(self, kind, n):
        """The reader: a value, or None after its own message (the interpreter adds its own)."""
        try:
            return self.read_checked(kind, n)
        except Refused as refusal:
            self.note(str(refusal))
            return None

    def write(self, n, v):
        try:
            return self.write_checked(n, v)
        except Refused as refusal:
            self.note(str(refusal))
            return False

    def read_checked(self, kind, n):
        if kind != 0x74 or n < 4 or 8 <= n <= 20 or n >= 38:
            return super().read(kind, n)
        name = script_model.BUILTIN[n]
        running = BEINGS[self.index]
        if name in ("vector_x", "vector_y"):
            a = self.stored("vector_angle") % 256
            return COMPONENT[(a + 64) % 256] if name == "vector_x" else COMPONENT[a]
        if name == "water_level":
            return 128
        if name == "hungry":
            return 1280
        if name == "location_z":
            return height(running["location_x"] // 64, running["location_y"] // 64)
        if name in ("test_z", "is_visible", "weather", "biology_output"):
            self.test_check()
            if name == "biology_output" and not 0 <= self.stored("biology_operator") <= 12:
                raise Refused("Operator out of range")
            if name != "test_z":
                raise Unmodelled(name)
            return height(self.stored("test_x") // 64, self.stored("test_y") // 64)
        if name == "time":
            return 600
        if name == "date":
            return 77
        if name == "current_being":
            return self.index
        if name == "number_beings":
            return len(BEINGS)
        if name in ("location_x", "location_y", "state", "listen", "id_number",
                    "date_of_birth"):
            s = self.stored("select_being")
            if not 0 <= s < len(BEINGS):
                raise Refused("Selected being out of range")
            field = "speak" if name == "listen" else name
            return BEINGS[s][field]
        if name == "brain_value":
            return self.brain.get(self.brain_cell(), 0)
        raise Unmodelled(name)

    def write_checked(self, n, v):
        if n == 37:
            if not 0 <= v <= 255:
                raise Refused("Brain value out of range")
            self.brain[self.brain_cell()] = v
            return True
        return super().write(n, v)

    def run_being(self):
        """script_run_being: gives the result and the being's four fields afterwards."""
        b = BEINGS[self.index]
        self.reset()
        for name in ("facing", "speed", "energy", "speak"):
            self.values[script_model.BUILTIN.index(name) - 38] = b[name]
        self.values[script_model.BUILTIN.index("select_being") - 38] = self.index
        result = self.execute()
        fields = [b["facing"], b["speed"], b["energy"], b["speak"]]
        if result == 0:
            f = self.stored("facing")
            fields = [f & 255 if f >= 0 else 255 - ((-f) & 255),
                      min(max(self.stored("speed"), 0), 39),
                      min(max(self.stored("energy"), 0), 3840),
                      min(max(self.stored("speak"), 0), 65535)]
        return result, fields


READ = ["vector_x", "vector_y", "water_level", "hungry", "location_z", "test_z", "time", "date",
        "current_being", "number_beings", "location_x", "location_y", "state", "listen",
        "id_number", "date_of_birth", "brain_value", "biology_output", "is_visible", "weather",
        "vector_angle", "facing", "speed", "energy", "speak", "select_being", "test_x",
        "test_y", "brain_x", "brain_y", "brain_z", "a", "b", "biology_grass"]
SET = ["vector_angle", "facing", "speed", "energy", "speak", "select_being", "test_x", "test_y",
       "brain_x", "brain_y", "brain_z", "brain_value", "biology_operator", "a", "b"]
NUMBERS = ["0", "1", "2", "3", "5", "12", "13", "31", "32", "39", "40", "64", "128", "255",
           "256", "3840", "3841", "8191", "16383", "16384", "65535"]


def value(r):
    if r.random() < 0.5:
        return r.choice(NUMBERS)
    return r.choice(READ)


def statement(r):
    k = r.random()
    target = r.choice(SET)
    if k < 0.15:
        return target + "=0-" + r.choice(NUMBERS) + ";"
    if k < 0.55:
        return target + "=" + value(r) + ";"
    if k < 0.85:
        return target + "=" + value(r) + r.choice(script_model.OPERATORS[:18]) + value(r) + ";"
    return "if(" + value(r) + "){" + statement(r) + "}"


def program(r):
    return "function(being){" + "".join(statement(r) for _ in range(r.randint(1, 10))) + "}"


def case(text, index):
    compiled, errors = script_model.compile_text(text)
    assert compiled is not None, (text, errors)
    m = BoundMachine(compiled, index)
    result, fields = m.run_being()
    return [
        "case %s %d" % (text.hex(), index),
        "run %d" % result,
        "errors " + "|".join(m.errors),
        "trace " + "".join(m.trace).encode().hex(),
        "fields " + " ".join(str(f) for f in fields),
        "brain " + ",".join("%d:%d" % (c, v) for c, v in sorted(m.brain.items()) if v != 0),
        "values " + ",".join("%d:%d" % (i + 38, v) for i, v in enumerate(m.values) if v != 0),
        "",
    ]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    r = random.Random(seed)
    out = []
    made = 0
    while made < count:
        text = program(r).encode()
        try:
            out.extend(case(text, r.randrange(len(BEINGS))))
        except Unmodelled:
            continue
        made += 1
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
