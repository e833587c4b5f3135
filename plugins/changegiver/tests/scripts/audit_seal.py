#!/usr/bin/env python3
"""Completes a hand-written EVA-DTS audit file: in the input (first argument) the G85 line of
the transaction set reads "G85*@" and the SE line "SE*@*0001"; the output (second argument)
gets the set's CRC-16 from crcmod's "crc-16" over the lines from ST up to the line before G85,
each with CR LF, and the number of lines from ST to SE. Lines end as the third argument says
("crlf", the default, or "lf")."""
import sys
import crcmod.predefined

crc16 = crcmod.predefined.mkCrcFun('crc-16')
lines = open(sys.argv[1], 'rb').read().decode('latin-1').splitlines()
end = '\n' if len(sys.argv) > 3 and sys.argv[3] == 'lf' else '\r\n'
st = next(i for i, line in enumerate(lines) if line.startswith('ST*'))
g85 = next(i for i, line in enumerate(lines) if line.startswith('G85*'))
se = next(i for i, line in enumerate(lines) if line.startswith('SE*'))
covered = ''.join(line + '\r\n' for line in lines[st:g85]).encode('latin-1')
lines[g85] = 'G85*%04X' % crc16(covered)
lines[se] = lines[se].replace('@', str(se - st + 1))
with open(sys.argv[2], 'wb') as out:
    out.write((end.join(lines) + end).encode('latin-1'))
