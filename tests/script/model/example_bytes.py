#!/usr/bin/python3
"""Writes what the model compiles each example script to, after stripping it:
<file> <stripped text in hex> <byte code in hex> <script names>
Usage: example_bytes.py examples/*.txt (run by the model test into a temporary folder)"""

import os
import sys

import script_model

for path in sys.argv[1:]:
    with open(path, "rb") as f:
        text = script_model.text_strip(f.read())
    compiled, errors = script_model.compile_text(text)
    assert compiled is not None, (path, errors)
    print(os.path.basename(path), text.hex(), bytes(compiled.code).hex(),
          ",".join(n.decode() for n in compiled.names[51:]) or "-")
