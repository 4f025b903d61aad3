#!/usr/bin/env python3
"""Writes the stress level of the benchmarks: 30 x 40 cells, 60 snakes of 8 cells, 34 walls.

Snakes lie in the even rows, three to a row, and alternate their heading; walls and the seven
holes sit in the odd rows, so every snake can be dragged up or down from the start.
Usage: make-stress-level.py OUT.json
"""
import json
import sys

COLS, ROWS = 30, 40
SNAKE_LENGTH, SNAKE_STARTS = 8, (0, 11, 22)
COLORS = ["orange", "pink", "darkblue", "blue", "red", "yellow", "green"]
WALL_COUNT = 34


def cell(x, y):
    return {"x": x, "y": y}


def build():
    snakes = []
    for row in range(0, ROWS, 2):
        for start in SNAKE_STARTS:
            xs = list(range(start, start + SNAKE_LENGTH))
            if len(snakes) % 2:
                xs.reverse()
            snakes.append({
                "colorKey": COLORS[len(snakes) % len(COLORS)],
                "canMoveByTail": len(snakes) % 3 != 0,
                "segments": [cell(x, row) for x in xs],
            })
    holes = [{"colorKey": key, "position": cell(9 + (i % 2) * 11, 1 + 6 * i)}
             for i, key in enumerate(COLORS)]
    taken = {(h["position"]["x"], h["position"]["y"]) for h in holes}
    walls = []
    i = 0
    while len(walls) < WALL_COUNT:
        spot = ((7 * i + 3) % COLS, 2 * (i % (ROWS // 2)) + 1)
        i += 1
        if spot not in taken:
            taken.add(spot)
            walls.append(cell(*spot))
    return {"cols": COLS, "rows": ROWS, "timeLimit": 600, "holes": holes, "snakes": snakes,
            "obstacles": walls}


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make-stress-level.py OUT.json")
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        json.dump(build(), out, indent=2)
        out.write("\n")
