#!/usr/bin/python3
"""A slow, plain model of the script compiler and interpreter, used to produce expected
results for tests/script/model_cases.txt. It runs a machine without a world: only numbers,
the biology constants (names 8..20) and stored names (38 on) can be read, so generated
scripts read no other name."""

import sys

OPERATORS = ["-", "+", "*", "&", "^", "|", ">", "<", "==", "!=", "&&", "||", "/", "%", ">>",
             "<<", "<=", ">=", "="]

BUILTIN = [
    "function", "run", "while", "if", "vector_x", "vector_y", "random", "water_level",
    "biology_area", "biology_height", "biology_water", "biology_moving_sun", "biology_total_sun",
    "biology_bush", "biology_grass", "biology_tree", "biology_insect", "biology_mouse",
    "biology_parrot", "biology_lizard", "biology_eagle", "biology_output", "hungry",
    "location_z", "test_z", "is_visible", "time", "date", "current_being", "number_beings",
    "location_x", "location_y", "state", "listen", "id_number", "date_of_birth", "weather",
    "brain_value", "vector_angle", "facing", "speed", "energy", "speak", "brain_x", "brain_y",
    "brain_z", "select_being", "test_x", "test_y", "biology_operator", "being",
]
assert len(BUILTIN) == 51

ENTRY_NAME = 50
READONLY_LIMIT = 36
KEYWORD_COUNT = 4
VALUE_COUNT = 218
STEP_LIMIT = 2048
CODE_LIMIT = 65535


class Failure(Exception):
    pass


def wrap(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def char_class(c):
    if c in b"(){};":
        return c
    if c in b"!%&*+-/<=>^|":
        return ord("=")
    if ord("0") <= c <= ord("9"):
        return ord("n")
    if ord("A") <= c <= ord("Z") or ord("a") <= c <= ord("z") or c == ord("_"):
        return ord("t")
    return None


class Compiled:
    def __init__(self):
        self.code = bytearray(b"\0\0")
        self.numbers = [0] * 256
        self.names = [n.encode() for n in BUILTIN]
        self.errors = []


def compile_text(text):
    """Gives (Compiled or None, errors)."""
    m = Compiled()

    def report(msg):
        m.errors.append(msg)
        raise Failure()

    def emit(byte, index=None):
        for b in [byte] + ([] if index is None else [index]):
            if len(m.code) + 1 > CODE_LIMIT:
                report("Maximum script size reached")
            m.code.append(b)

    def number_intern(digits):
        value = int(digits.decode())
        if value > 65535:
            report("Number out of range")
        numbers_in_use = m.numbers_in_use
        for i in range(numbers_in_use):
            if m.numbers[i] == value:
                return i
        if numbers_in_use == 256:
            report("Maximum numbers reached")
        m.numbers[numbers_in_use] = value
        m.numbers_in_use += 1
        return numbers_in_use

    def token_compile(kind, token):
        if kind == ord("="):
            if token not in OPERATORS_B:
                report("Unknown syntax")
            emit(0x3D, OPERATORS_B.index(token))
        elif kind == ord("n"):
            emit(0x6E, number_intern(token))
        elif kind == ord("t"):
            if token in m.names:
                emit(0x74, m.names.index(token))
            else:
                if len(m.names) == 256:
                    report("Maximum variables reached")
                m.names.append(token)
                emit(0x74, len(m.names) - 1)
        else:
            for b in token:
                emit(b)

    m.numbers_in_use = 1
    try:
        token = b""
        kind = None
        for c in text:
            k = char_class(c)
            if k is None:
                report("Unknown syntax")
            if kind is not None and kind != k:
                token_compile(kind, token)
                token = b""
            token += bytes([c])
            if len(token) == 31:
                report("Maximum script size reached")
            kind = k
        if kind is not None:
            token_compile(kind, token)
        L = len(m.code)
        m.code[0] = L & 255
        m.code[1] = L >> 8
        m.code += bytes([m.numbers_in_use & 255, m.numbers_in_use >> 8])
        for i in range(1, m.numbers_in_use):
            m.code += bytes([m.numbers[i] & 255, m.numbers[i] >> 8])
    except Failure:
        return None, m.errors
    return m, m.errors


OPERATORS_B = [o.encode() for o in OPERATORS]


def operate(op, x, y):
    d = wrap(x - y)
    e = wrap(-d)
    if op == 0:
        return wrap(x - y)
    if op == 1:
        return wrap(x + y)
    if op == 2:
        return wrap(x * y)
    if op == 3:
        return wrap(x & y)
    if op == 4:
        return wrap(x ^ y)
    if op == 5:
        return wrap(x | y)
    if op == 6:
        return 1 if e < 0 else 0
    if op == 7:
        return 1 if d < 0 else 0
    if op == 8:
        return 1 if d == 0 else 0
    if op == 9:
        return 1 if d != 0 else 0
    if op == 10:
        return 1 if x != 0 and y != 0 else 0
    if op == 11:
        return 1 if x != 0 or y != 0 else 0
    if op == 12:
        if y == 0:
            return 0
        q = abs(x) // abs(y)
        return wrap(q if (x < 0) == (y < 0) else -q)
    if op == 13:
        if y == 0:
            return 0
        r = abs(x) % abs(y)
        return wrap(r if x >= 0 else -r)
    if op in (14, 15):
        # a negative count shifts the other way by its magnitude; counts are taken mod 32
        right = (op == 14) == (y >= 0)
        count = (abs(y) & 0xFFFFFFFF) % 32
        if right:
            return x >> count  # Python's >> on a negative int is arithmetic
        return wrap(x << count)
    if op == 16:
        return 1 if d <= 0 else 0
    if op == 17:
        return 1 if e <= 0 else 0
    return None


class Machine:
    def __init__(self, compiled):
        self.c = compiled
        self.code = bytes(compiled.code)
        self.L = self.code[0] | (self.code[1] << 8)
        self.names = compiled.names
        self.errors = []
        self.trace = []  # pieces while the log is open
        self.log_open = True  # opened by a successful load
        self.depth = 0
        self.reset()

    # the run log
    def log_text(self, s):
        if self.log_open:
            self.trace.append(s)

    def log_newline(self):
        if self.log_open:
            self.trace.append("\n" + "  " * max(self.depth, 0))

    def log_indent(self, change):
        if self.log_open:
            self.depth += change

    def log_name(self, n):
        return self.names[n].decode() if n < len(self.names) else ""

    def note(self, msg):
        """report_error without stopping: for the reader's and the writer's own messages."""
        if self.log_open:
            self.log_text(" [ ERROR : " + msg + " ]")
            self.log_newline()
            self.log_open = False
        self.errors.append(msg)

    def report(self, msg):
        self.note(msg)
        raise Failure()

    def reset(self):
        self.being_started = 0
        self.braces = []  # (data bytes, position)
        n = self.code[self.L] | (self.code[self.L + 1] << 8)
        self.numbers = [0] * 256
        for i in range(1, n):
            p = self.L + 2 + 2 * (i - 1)
            self.numbers[i] = self.code[p] | (self.code[p + 1] << 8)
        self.values = [0] * VALUE_COUNT

    def byte(self, k):
        # bytes past the code part read as 0
        return self.code[k] if 0 <= k < self.L else 0

    def read(self, kind, n):
        if kind == 0x6E:
            return self.numbers[n]
        if kind != 0x74:
            return None
        if n < KEYWORD_COUNT:
            return None
        if 8 <= n <= 20:
            return n - 8
        if n >= 38:
            return self.values[n - 38]
        raise RuntimeError("world name read without a world: %d" % n)

    def write(self, n, v):
        if n == 37:
            raise RuntimeError("brain_value written without a world")
        if n >= 38:
            self.values[n - 38] = v
            return True
        return False

    def push(self, data, position):
        if len(self.braces) == 16:
            self.report("Maximum braces reached")
        self.braces.append((bytes(data), position))

    def pop(self):
        if not self.braces:
            self.report("Too many }")
        self.braces.pop()

    def block_end_trace(self):
        self.log_text("}")
        self.log_indent(-1)
        self.log_newline()

    def evaluate(self, t, end):
        """t: a function giving byte k of the expression. Gives (consumed, value)."""
        x = self.read(t(0), t(1))
        if x is None:
            self.report("First value failed")
        if t(2) == end:
            return 3, x
        if t(2) != 0x3D:
            self.report("Unknown syntax")
        y = self.read(t(4), t(5))
        if y is None:
            self.report("Second value failed")
        v = operate(t(3), x, y)
        if v is None:
            self.report("Unknown syntax")
        if t(6) != end:
            self.report("Wrong end")
        return 7, v

    def statement(self, pos):
        def t(k):
            return self.byte(pos + k)

        n = t(1)
        if t(0) == 0x7D:
            if not self.braces:
                self.report("Too many }")
            if self.braces[-1][0][0] != 0:
                return 0
            self.pop()
            self.block_end_trace()
            return 1
        if t(0) != 0x74:
            self.report("Line start incorrect")
        if 4 <= n <= 17:
            self.report("Output set as input variable")
        if n < KEYWORD_COUNT:
            if t(2) != 0x28:
                self.report("if/while not followed by (")
            r, v = self.evaluate(lambda k: t(3 + k), 0x29)
            if n in (0, 1):
                if t(3) != 0x74:
                    self.report("Function isn't variable")
                if r != 3:
                    self.report("Non-function applied")
            else:
                self.log_text(self.log_name(n))
                self.log_text(" ( ) {")
                if v == 0:
                    self.log_text(" }")
                else:
                    self.log_indent(1)
                self.log_newline()
            if n == 0 and v != 0:
                self.report("Function defined prior")
            if n == 1:
                if v < 1 or v > 65535:
                    self.report("Function out of range")
                if t(6) != 0x3B:
                    self.report("Without ;")
                ret = pos + 7
                self.push([0x66, v & 255, (v >> 8) & 255, ret & 255, (ret >> 8) & 255, 0, 0, 0], 0)
                self.log_text("run( ")
                self.log_text(self.log_name(t(4)))
                self.log_text(" ){")
                self.log_indent(1)
                self.log_newline()
                return 0
            if t(r + 3) != 0x7B:
                self.report("Without {")
            if n == 0:
                if not self.write(t(4), pos + r + 4):
                    self.report("Function setting failed")
                if t(4) == ENTRY_NAME:
                    try:
                        self.push(None or [0] * 8, 0)
                    except Failure:
                        self.errors.append("Error starting being")
                        raise
                    self.being_started = 1
                    self.log_text("function( being ){")
                    self.log_indent(1)
                    self.log_newline()
                    return 7
                if self.being_started == 1:
                    self.report("Code after being")
            elif v != 0:
                if n == 3:
                    self.push([0] * 8, 0)
                else:
                    self.push([t(3 + k) for k in range(8)], pos + r + 4)
                return r + 4
            i = r + 4
            depth = 1
            while True:
                b = t(i)
                i += 1
                if b in (0x3D, 0x6E, 0x74):
                    i += 1
                if b == 0x7B:
                    depth += 1
                if b == 0x7D:
                    depth -= 1
                if pos + i > self.L:
                    self.report("No } to end of file")
                if depth == 0:
                    return i
        if not self.being_started:
            self.report("Code outside function")
        if n <= READONLY_LIMIT:
            self.report("Unknown syntax")
        if t(2) != 0x3D or t(3) != 18:
            self.report("Input variable without equals")
        r, v = self.evaluate(lambda k: t(4 + k), 0x3B)
        if not self.write(n, v):
            self.report("Assign value failed")
        self.log_text(self.log_name(n))
        self.log_text(" = ")
        self.log_text(str(v))
        self.log_text(" ;")
        self.log_newline()
        return r + 4

    def execute(self):
        pos = 2
        steps = 0
        self.steps = 0
        try:
            while pos < self.L and steps < STEP_LIMIT:
                r = self.statement(pos)
                if r > 0:
                    pos += r
                else:
                    data, position = self.braces[-1]
                    if data[0] == 0x66:
                        self.braces[-1] = (bytes([0x72]) + data[1:], position)
                        pos = data[1] | (data[2] << 8)
                    elif data[0] == 0x72:
                        pos = data[3] | (data[4] << 8)
                        self.pop()
                        self.block_end_trace()
                    else:
                        _, v = self.evaluate(lambda k: data[k] if k < 8 else 0, 0x29)
                        if v != 0:
                            pos = position
                        else:
                            self.pop()
                            self.block_end_trace()
                            pos += 1
                steps += 1
                self.steps = steps
            if steps >= STEP_LIMIT:
                self.report("Code execution too long")
            if not self.being_started:
                self.report("No being code")
            self.log_open = False
            return 0
        except Failure:
            return -1


def run_case(text):
    """All observable results of compiling and running one stripped text, as lines."""
    out = []
    compiled, errors = compile_text(text)
    if compiled is None:
        out.append("compile -1")
        out.append("errors " + "|".join(errors))
        return out
    out.append("compile 0")
    out.append("bytes " + bytes(compiled.code).hex())
    out.append("names " + ",".join(n.decode() for n in compiled.names[51:]))
    m = Machine(compiled)
    result = m.execute()
    out.append("run %d" % result)
    out.append("errors " + "|".join(m.errors))
    out.append("trace " + "".join(m.trace).encode().hex())
    out.append("depth %d" % m.depth)
    out.append("braces %d" % len(m.braces))
    out.append("started %d" % m.being_started)
    out.append("values " + ",".join(
        "%d:%d" % (i + 38, v) for i, v in enumerate(m.values) if v != 0))
    # a second run starts afresh and writes no trace
    first_trace = "".join(m.trace)
    m.reset()
    again = m.execute()
    assert "".join(m.trace) == first_trace
    out.append("again %d %s" % (again, ",".join(
        "%d:%d" % (i + 38, v) for i, v in enumerate(m.values) if v != 0)))
    out.append("all_errors " + "|".join(m.errors))
    return out


if __name__ == "__main__":
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        text = bytes.fromhex(line)
        print("case " + line)
        for l in run_case(text):
            print(l)
        print()


def text_strip(text):
    """White space and /* */ comments removed, as the loader strips a script."""
    out = bytearray()
    r = 0
    white = b"\t\n\v\f\r "
    while r < len(text):
        c = text[r]
        r += 1
        if c == ord("/") and r < len(text):
            d = text[r]
            r += 1
            if d == ord("*"):
                last = b""
                while r < len(text):
                    last = (last + bytes([text[r]]))[-2:]
                    r += 1
                    if last == b"*/":
                        break
                continue
            out.append(c)
            if d not in white:
                out.append(d)
            continue
        if c not in white:
            out.append(c)
    return bytes(out)
