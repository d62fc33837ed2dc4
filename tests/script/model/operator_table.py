#!/usr/bin/python3
"""Writes the model's value of every operator over pairs of edge values:
a line "values v0 v1 ...", then for each operator 0..18 "op <k> <results row by row>" with
x running over the values in the outer loop and y in the inner one; "none" where the operator
is not one that computes (18, "=").
Usage: operator_table.py > tests/script/model/operator_table.txt"""

import script_model

VALUES = [-2147483648, -2147483647, -65536, -65535, -256, -33, -32, -31, -8, -7, -3, -2, -1, 0,
          1, 2, 3, 7, 8, 31, 32, 33, 64, 255, 256, 1000, 65535, 65536, 1 << 30, 2147483646,
          2147483647]

print("values " + " ".join(str(v) for v in VALUES))
for op in range(19):
    row = []
    for x in VALUES:
        for y in VALUES:
            v = script_model.operate(op, x, y)
            row.append("none" if v is None else str(v))
    print("op %d %s" % (op, " ".join(row)))
