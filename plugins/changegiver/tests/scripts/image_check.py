#!/usr/bin/env python3
"""Describes a change-giver configuration image from the published layout, with struct and
nothing of the plug-in's code: its length, start and end words, whether the exclusive OR of
the words from offset 4 to 5108 equals the word at 5112, and a few fields. Prints one line:
"length=5120 start=ok end=ok checksum=ok serial=123 asset=0 fw=1.2.3"."""
import struct
import sys

data = open(sys.argv[1], 'rb').read()
words = struct.unpack_from('<1280I', data.ljust(5120, b'\0'))
xor = 0
for w in words[1:1278]:
    xor ^= w
print('length=%d start=%s end=%s checksum=%s serial=%d asset=%d fw=%d.%d.%d' % (
    len(data),
    'ok' if words[0] == 0x01234567 else 'bad',
    'ok' if words[1279] == 0x89123456 else 'bad',
    'ok' if xor == words[1278] else 'bad',
    struct.unpack_from('<I', data, 3096)[0],
    struct.unpack_from('<I', data, 3140)[0],
    data[3152], data[3153], data[3154]))
