#!/usr/bin/env python3
"""Builds the change-giver's new configuration image from the published field tables, with
struct and nothing of the plug-in's code, and writes its 5120 bytes to the file named by the
first argument. Bytes a new image leaves unset are 0."""
import struct
import sys

img = bytearray(5120)


def put(fmt, offset, *values):
    struct.pack_into('<' + fmt, img, offset, *values)


put('I', 0, 0x01234567)
put('B', 4, 1)
put('B', 5, 5)
put('B', 6, 2)
put('BBB', 8, 1, 1, 0)
put('I', 12, 100)
put('I', 16, 5000)
put('BB', 20, 1, 0)
put('HH', 22, 30, 60)
put('BBB', 28, 1, 2, 1)
put('H', 32, 978)
put('BB', 34, 0, 1)
for n in range(1, 17):
    put('H', 34 + 2 * n, [5, 10, 20, 50][n - 1] if n <= 4 else 0)
    put('B', 67 + n, 1 if n <= 4 else 0)
put('B', 84, 0)
put('I', 88, 100)
put('I', 92, 1000)
put('B', 96, 0)
tubes = [  # number, coin, value, max, max user, medium, min, actual, charge
    (1, 1, 200, 72, 68, 34, 3, 0, 0),
    (2, 3, 50, 66, 66, 33, 3, 0, 0),
    (3, 3, 5, 96, 96, 48, 3, 0, 0),
    (4, 5, 10, 82, 82, 41, 3, 0, 0),
    (5, 4, 20, 74, 74, 37, 3, 0, 0),
    (6, 2, 100, 68, 68, 34, 3, 0, 0),
]
for n, t in enumerate(tubes, start=1):
    put('BBHBBBBBB', 88 + 10 * n, *t)
put('B', 158, 0)
coins = [  # value, max level, enable, route (tube number, or 7 for the cash box)
    (1, 96, 0, 7), (2, 96, 0, 7), (5, 96, 1, 3), (10, 82, 1, 4),
    (20, 74, 1, 5), (50, 66, 1, 2), (100, 68, 1, 6), (200, 72, 1, 1),
]
for n, (value, level, enable, route) in enumerate(coins, start=1):
    at = 140 + 20 * n
    put('B', at, n)
    put('I', at + 4, value)
    put('BB', at + 8, level, enable)
    if route == 7:
        put('B', at + 16, 7)
    else:
        put('B', at + 9 + route, route)
    put('H', at + 18, value)
for line, (day, month) in ((1448, (1, 4)), (2268, (1, 9))):
    put('100I', line, *([100] * 100))
    put('IB', line + 400, 0, 0)
    put('100I', line + 408, *([200] * 100))
    put('IB', line + 808, 0, 0)
    put('BB', line + 816, day, month)
put('B', 3155, 1)
put('I', 5116, 0x89123456)
checksum = 0
for offset in range(4, 5112, 4):
    checksum ^= struct.unpack_from('<I', img, offset)[0]
put('I', 5112, checksum)

with open(sys.argv[1], 'wb') as out:
    out.write(img)
