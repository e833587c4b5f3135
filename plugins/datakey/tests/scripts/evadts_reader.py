#!/usr/bin/python3
"""An EVA-DTS audit file reader written apart from the program's writer.

Checks the file's framing: every line ends in CR LF, DXS first and DXE last, one transaction
set from ST to SE, the G85 CRC-16 (crcmod's "crc-16") over the lines from ST up to the line
before G85, and the SE segment count and control number. Prints one line per data segment
("TAG*elements", as in the file) and exits 0; prints the fault and exits 1 otherwise.
"""
import sys

import crcmod.predefined


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def main(path):
    data = open(path, 'rb').read()
    if not data.endswith(b'\r\n'):
        fail('last line without CR LF')
    lines = data[:-2].split(b'\r\n')
    for line in lines:
        if b'\n' in line or b'\r' in line:
            fail('line end other than CR LF in %r' % line)
    tags = [line.split(b'*')[0] for line in lines]
    if tags[0] != b'DXS' or tags[1] != b'ST' or tags[-1] != b'DXE':
        fail('envelope: %r' % tags[:2] + [tags[-1]])
    if tags.count(b'ST') != 1 or tags.count(b'SE') != 1 or tags.count(b'G85') != 1:
        fail('not one transaction set')
    st, g85, se = tags.index(b'ST'), tags.index(b'G85'), tags.index(b'SE')
    if not st < g85 < se == len(lines) - 2:
        fail('order of ST, G85, SE')
    covered = b''.join(line + b'\r\n' for line in lines[st:g85])
    crc = crcmod.predefined.mkCrcFun('crc-16')(covered)
    if lines[g85] != b'G85*%04X' % crc:
        fail('G85 %r, expected %04X' % (lines[g85], crc))
    se_fields = lines[se].split(b'*')
    st_fields = lines[st].split(b'*')
    if se_fields[1] != str(se - st + 1).encode() or se_fields[2] != st_fields[2]:
        fail('SE %r for %d segments' % (lines[se], se - st + 1))
    if lines[-1] != b'DXE*1*1':
        fail('DXE %r' % lines[-1])
    for line in lines[st + 1:g85]:
        print(line.decode('cp1252'))


if __name__ == '__main__':
    main(sys.argv[1])
