#!/usr/bin/python3
"""Writes the model's expected results for many script texts: hand-picked texts for the
limits and the edge cases, and random texts from a small grammar, mutated programs and runs
of tokens. The committed table is
    generate_cases.py 1500 11 > model_cases.txt
(the model test checks that); other counts and seeds make longer tables for
VELDMOOR_MODEL_CASES=<file> veldmoor_tests --gtest_filter='ScriptModel.Every*'."""

import random
import sys

import script_model

# Names that a run without a world may read: stored names and the biology constants.
READABLE = ["a", "b", "c", "f", "g", "facing", "speed", "energy", "speak", "vector_angle",
            "brain_x", "select_being", "test_y", "being", "biology_area", "biology_water",
            "biology_eagle", "biology_parrot"]
ASSIGNABLE = ["a", "b", "c", "f", "g", "facing", "speed", "vector_angle", "test_x", "being"]
# Statement starts that fail before anything is read.
REFUSED_STARTS = ["vector_x", "random", "water_level", "biology_mouse", "biology_grass",
                  "biology_parrot", "hungry", "time", "weather", "biology_output"]
NUMBERS = ["0", "1", "2", "3", "5", "7", "8", "10", "31", "32", "33", "255", "256", "1000",
           "2047", "32767", "65535", "007"]
OPS = script_model.OPERATORS


class Gen:
    def __init__(self, rng):
        self.r = rng

    def value(self):
        r = self.r
        if r.random() < 0.45:
            return r.choice(NUMBERS)
        return r.choice(READABLE)

    def expr(self):
        r = self.r
        if r.random() < 0.35:
            return self.value()
        op = r.choice(OPS[:18]) if r.random() < 0.97 else "="
        return self.value() + op + self.value()

    def statement(self, depth, functions):
        r = self.r
        k = r.random()
        if depth > 6 or k < 0.45:
            return r.choice(ASSIGNABLE) + "=" + self.expr() + ";"
        if k < 0.60:
            return "if(" + self.expr() + "){" + self.block(depth + 1, functions) + "}"
        if k < 0.70:
            # a loop that ends: count a variable down, or one that may not
            v = r.choice(["a", "b", "c", "g"])
            if r.random() < 0.7:
                n = r.choice(["1", "2", "3", "5", "10", "700", "1000", "1023", "1024"])
                return (v + "=" + n + ";while(" + v + "){" + self.block(depth + 1, functions) +
                        v + "=" + v + "-1;}")
            return "while(" + self.expr() + "){" + self.block(depth + 1, functions) + "}"
        if k < 0.80 and functions:
            return "run(" + r.choice(functions) + ");"
        if k < 0.85:
            return r.choice(REFUSED_STARTS) + "=" + self.expr() + ";"
        if k < 0.88:
            return "function(" + r.choice(["f", "g", "a"]) + "){" + self.block(depth + 1, functions) + "}"
        return r.choice(ASSIGNABLE) + "=" + self.expr() + ";"

    def block(self, depth, functions):
        return "".join(self.statement(depth, functions)
                       for _ in range(self.r.randint(0, 3 if depth < 3 else 1)))

    def program(self):
        r = self.r
        parts = []
        functions = []
        for name in r.sample(["f", "g", "h", "turn"], r.randint(0, 3)):
            parts.append("function(" + name + "){" + self.block(1, functions) + "}")
            functions.append(name)
        if r.random() < 0.2:
            parts.insert(0, self.statement(0, functions))
        parts.append("function(being){" + self.block(1, functions + ["being", "x"]) + "}")
        if r.random() < 0.15:
            parts.append(self.statement(0, functions))
        return "".join(parts)

    def tokens(self, text):
        """Cuts a text into its tokens (as the compiler would), for mutation."""
        out = []
        for c in text:
            k = script_model.char_class(ord(c))
            if out and k == script_model.char_class(ord(out[-1][0])) and k in (
                    ord("="), ord("n"), ord("t")):
                out[-1] += c
            else:
                out.append(c)
        return out

    def mutate(self, text):
        r = self.r
        toks = self.tokens(text)
        for _ in range(r.randint(1, 3)):
            if not toks:
                break
            i = r.randrange(len(toks))
            k = r.random()
            if k < 0.3:
                del toks[i]
            elif k < 0.6:
                toks.insert(i, r.choice(["(", ")", "{", "}", ";", "=", r.choice(OPS)] +
                                        NUMBERS[:4] + READABLE[:6] + ["if", "while", "run",
                                                                      "function"]))
            elif k < 0.8:
                toks.insert(i, toks[i])
            else:
                j = r.randrange(len(toks))
                toks[i], toks[j] = toks[j], toks[i]
        # tokens of one class written side by side join; keep them apart with ;
        out = ""
        for t in toks:
            if out and script_model.char_class(ord(out[-1])) == script_model.char_class(
                    ord(t[0])) and t[0] not in "(){};":
                out += ";"
            out += t
        return out

    def soup(self):
        r = self.r
        alphabet = ["(", ")", "{", "}", ";", "a", "b", "being", "function", "if", "while",
                    "run", "1", "0", "2"] + OPS
        if r.random() < 0.5:
            return "".join(r.choice(alphabet) for _ in range(r.randint(1, 14)))
        # longer runs that open with the entry function, so more of them get past its header
        alphabet += ["(", ")", "{", "}", ";", "=", "while(", "if(", "run(f);", "function(f){"]
        return "function(being){" + "".join(self.soup_token(alphabet) for _ in range(
            r.randint(5, 60)))

    def soup_token(self, alphabet):
        t = self.r.choice(alphabet)
        return t + ";" if t[-1].isalnum() else t

    def compile_bytes(self):
        """Texts for the compiler alone: arbitrary classes, long runs, stray bytes."""
        r = self.r
        pieces = []
        for _ in range(r.randint(1, 8)):
            k = r.random()
            if k < 0.2:
                pieces.append(r.choice("abzAZ_") * r.randint(1, 33))
            elif k < 0.35:
                pieces.append("".join(r.choice("0123456789") for _ in range(r.randint(1, 32))))
            elif k < 0.55:
                pieces.append("".join(r.choice("!%&*+-/<=>^|") for _ in range(r.randint(1, 3))))
            elif k < 0.7:
                pieces.append(r.choice("(){};") * r.randint(1, 32))
            elif k < 0.75:
                pieces.append(chr(r.choice([0, 9, 10, 32, 35, 36, 46, 64, 126, 127, 200, 255])))
            else:
                pieces.append(r.choice(script_model.BUILTIN + ["Facing", "x", "being_", "a1"]))
        return "".join(pieces).encode("latin-1")


FIXED = [
    "", "function(being){}", "function(being){facing=10;}", "while(1){}", "0", "65535",
    "65536", "7;007", "a;b;a", "facing;Facing", "a1", "a" * 30, "a" * 31, "9" * 31, ")" * 31,
    "0" * 30, "<=-", "=-", "!", "%", "((a))", "function(being){a=2147483647;b=a+1;c=b-1;}",
    "function(being){a=0-2147483647;a=a-1;b=0-1;c=a/b;d=a%b;e=a*b;}",
    "function(being){a=7;b=0-2;c=a/b;d=a%b;e=a/0;f=a%0;g=0-7;h=g/b;i=g%b;j=g%2;}",
    "function(being){a=1<<3;b=8>>3;c=0-8;d=c>>1;e=0-3;f=8<<e;g=1<<32;h=1<<33;i=c>>31;"
    "j=c>>32;k=c<<e;l=1>>e;m=0-32;n=1<<m;o=0-33;p=8>>o;q=c>>65535;}",
    "function(being){if(0){if(1){a=1;}{}}b=2;}", "function(being){if(0){a=1;",
    "function(being){a=1;", "function(being){run(f);}", "function(f){}function(f){}",
    "function(f){a=1;}function(being){run(f);run(f);}",
    "function(f){run(f);}function(being){run(f);}",
    "function(being){a=b+c+d;}", "function(being){a=b=c;}", "function(being){time=1;}",
    "function(being){vector_x=1;}", "vector_x=1;", "a=1;", "if(1){}function(being){}",
    "function(being){}a=1;", "function(being){}function(f){}", "}", "function(being){}}",
    "function(being){a=(1);}", "function(being){a=if;}", "function(being){a=1+if;}",
    "function(being){a=1+2}", "function(being){a=1+2", "function(being){a=1", "function(being){a",
    "function(being){a=", "function(being){while(", "function(being){if(1", "function(being){run(",
    "function(being){run(a)", "function(1){}", "function(a+b){}", "run(1);", "run(a+1);",
    "if", "if(", "if1", "(", "function(being)", "function(being){", "function(being)a",
    "function(biology_area){}", "function(being){run(being);}", "function(being){being=0;}",
    "function(being){a=3;while(a){a=a-1;}}", "function(being){a=0;while(a){b=1;}c=2;}",
    "function(being){a=1;while(a){a=0;}}",
    "function(being)" + "{if(1)" * 15 + "{}" + "}" * 15 + "}",
    "function(being){" + "if(1){" * 15 + "}" * 16,
    "function(being){" + "if(1){" * 16 + "}" * 17,
    "if(1){" * 16 + "function(being){}" + "}" * 16,
    "function(being){a=2045;while(a){a=a-1;}}",
    "function(being){a=1022;while(a){a=a-1;}}", "function(being){a=1023;while(a){a=a-1;}}",
    "function(being){a=1024;while(a){a=a-1;}}",
    "function(being){" + "a=1;" * 2046 + "}", "function(being){" + "a=1;" * 2045 + "}",
    "function(being){" + "a=1;" * 2047 + "}",
    "function(being){a=1;while(a){b=b+1;if(b==2000){a=0;}}}",
    "function(being){a=2>1;b=1>2;c=1<2;d=2<1;e=1==1;f=1!=1;g=1<=1;h=2<=1;i=1>=1;j=1>=2;"
    "k=1&&0;l=1&&2;m=0||0;n=0||3;o=6&3;p=6^3;q=6|3;r=0-1;s=r>0;t=r<0;u=r>=r;}",
    "function(being){a=0-2147483647;a=a-1;b=a<1;c=1>a;d=a>1;e=a*a;f=32767*65535;g=f*f;}",
    "function(f){a=a+1;}function(being){a=1;while(a<20){run(f);}}",
    "function(f){b=a;}function(being){a=1;run(f);a=2;}",
    "function(being){if(1){run(x);}}",
    "function(being){a=1;if(a){b=1;}else=1;}", "function(being){facing=facing-10;}",
    "function(being){a=1;if(a){while(a){a=0;}}}",
    "function(being){while(0){}}", "function(being){if(0){}}", "function(being){while(0)}",
    "function(being){if(1)}", "function(being){run(a)a;}", "function(being){a+1;}",
    "function(being){a;}", "function(being){(a);}", "function(being){1=a;}",
    "function(being){;}", "function(being){if(1){}}}",
    "function(being){being=being+0;}", "function(being){a=0-1;b=a>>1;c=a<<31;d=a>>33;}",
]


def fnv(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def shorten(line):
    """A long hex field is kept as the FNV-1a hash of its bytes."""
    key, _, rest = line.partition(" ")
    if key in ("bytes", "trace") and len(rest) > 3000:
        return key + " fnv:" + fnv(bytes.fromhex(rest))
    return line


def emit(text, out, pieces=None):
    """pieces: the text as (count, bytes) runs, written compactly."""
    if pieces is not None:
        text = b"".join(p * c for c, p in pieces)
    try:
        lines = script_model.run_case(text)
    except RuntimeError:
        return False
    if pieces is None:
        pieces = [(1, text)] if text else []
    out.append("case " + (".".join(("%d*" % c if c != 1 else "") + p.hex() for c, p in pieces)
                          if pieces else "-"))
    out.extend(shorten(l) for l in lines)
    out.append("")
    return True


def main():
    wanted = int(sys.argv[1]) if len(sys.argv) > 1 else 1500
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    r = random.Random(seed)
    g = Gen(r)
    out = []
    for text in FIXED:
        if len(text) > 200:
            # long fixed texts: a head, the run that repeats, a tail
            for unit in ("a=1;", "if(1){", "{if(1)", "}"):
                head, sep, tail = text.partition(unit * 8)
                if sep:
                    body = tail
                    count = 8
                    while body.startswith(unit):
                        body = body[len(unit):]
                        count += 1
                    assert emit(None, out, [(1, head.encode()), (count, unit.encode()),
                                            (1, body.encode())]), text
                    break
            else:
                assert emit(text.encode(), out), text
            continue
        assert emit(text.encode(), out), text
    # calls into arbitrary positions: into the middle of tokens, past the code
    for k in list(range(1, 48)) + [65535, 1000]:
        emit(("function(g){a=a+1;}function(being){f=%d;run(f);b=2;}" % k).encode(), out)
        emit(("function(being){f=%d;while(f<40){f=f+1;run(f);}}" % k).encode(), out)
    # a statement cut off by the end of the code fails even where the number part that follows
    # holds the byte it lacks (59 numbers in use: 0x3B, ";"; 125: 0x7D, "}"; 40: 0x28, "(")
    numbered = "".join("a=%d;" % (i + 1) for i in range(58))
    emit(("function(being){" + numbered + "b=1").encode(), out)
    emit(("function(being){" + numbered + "run(being)").encode(), out)
    emit(("function(being){" + "".join("a=%d;" % (i + 1) for i in range(124)) + "if(0){").encode(),
         out)
    emit(("function(being){" + "".join("a=%d;" % (i + 1) for i in range(39)) + "if").encode(), out)
    # code that would pass 65535 bytes, and code just inside the limit
    for n in (9360, 9361):
        emit(None, out, [(1, b"function(being){"), (n, b"a=1;"), (1, b"}")])
    emit(None, out, [(16383, b"(a)"), (1, b";")])
    emit(None, out, [(16383, b"(a)"), (1, b";;")])
    # many distinct numbers and names
    emit(("function(being){" + "".join("a=%d;" % (i + 1) for i in range(255)) + "}").encode(), out)
    emit(("function(being){" + "".join("a=%d;" % (i + 1) for i in range(256)) + "}").encode(), out)

    def name(i):
        s = ""
        i += 1
        while i:
            i, d = divmod(i - 1, 26)
            s = chr(97 + d) + s
        return "z" + s

    emit(("function(being){" + "".join("%s=1;" % name(i) for i in range(205)) + "}").encode(), out)
    emit(("function(being){" + "".join("%s=1;" % name(i) for i in range(206)) + "}").encode(), out)
    made = 0
    while made < wanted:
        k = r.random()
        if k < 0.45:
            text = g.program()
        elif k < 0.75:
            text = g.mutate(g.program())
        elif k < 0.87:
            text = g.soup()
        else:
            made += emit(g.compile_bytes(), out)
            continue
        made += emit(text.encode(), out)
    sys.stdout.write("\n".join(out))


main()
