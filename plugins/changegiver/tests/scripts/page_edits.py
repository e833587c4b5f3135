#!/usr/bin/env python3
"""The image a scripted set of page edits must give, from the published layout with struct and
nothing of the plug-in's code: reads a new image, applies the edits at their offsets, seals it
(exclusive OR of the words from 4 to 5108 at 5112) and writes it to the second path.

Edits: location "Hall 2", asset number 4242, scale factor 10; maximum credit 12.5 at 2
decimals, MDB level 3, multi delay 45; note 5 worth 5 and enabled; coin 4 checked into tube 3
(every other coin leaves it, and each coin then without a tube goes to the cash box, the tube record numbered 3 takes coin 4's number, value and
max level); all line A prices 2.5; charge level 12 in the second tube record."""
import struct
import sys

data = bytearray(open(sys.argv[1], 'rb').read())

def u8(at, v): data[at] = v
def u16(at, v): struct.pack_into('<H', data, at, v)
def u32(at, v): struct.pack_into('<I', data, at, v)

data[3120:3140] = b'Hall 2'.ljust(20, b'\0')
u32(3140, 4242)
u8(5, 10)
u32(16, 1250)
u8(29, 3)
u16(22, 45)
u16(34 + 2 * 5, 500)
u8(67 + 5, 1)

def coin(n): return 140 + 20 * n
def tube(k): return 88 + 10 * k

for n in range(1, 65):
    if n != 4:
        u8(coin(n) + 9 + 3, 0)
        if not any(data[coin(n) + 9 + t] for t in range(1, 7)):
            u8(coin(n) + 16, 7)
u8(coin(4) + 9 + 3, 3)
u8(coin(4) + 16, 0)
u8(coin(4) + 9, 1)
for k in range(1, 7):
    if data[tube(k)] == 3:
        u8(tube(k) + 1, data[coin(4)])
        u8(tube(k) + 4, data[coin(4) + 8])
        u16(tube(k) + 2, struct.unpack_from('<I', data, coin(4) + 4)[0])

for r in range(100):
    u32(1448 + 4 * r, 250)
    u32(1856 + 4 * r, 250)
u8(tube(2) + 9, 12)

words = struct.unpack_from('<1280I', data)
xor = 0
for w in words[1:1278]:
    xor ^= w
u32(5112, xor)
open(sys.argv[2], 'wb').write(data)
