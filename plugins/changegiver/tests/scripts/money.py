#!/usr/bin/env python3
"""Reads lines "<decimals> <text>" from the file named by the first argument and prints, per line, the count of
10^-decimals units that the text's leading number gives, rounded half away from zero with
decimal's ROUND_HALF_UP, or "none" when it is negative or does not fit 32 bits."""
import re
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext

getcontext().prec = 200
leading = re.compile(r'[ \t\n\v\f\r]*([+-]?(?:\d+\.?\d*|\.\d+))')

for raw in open(sys.argv[1], encoding='latin-1').read().split('\n'):
    if not raw:
        continue
    decimals, _, text = raw.partition(' ')
    m = leading.match(text)
    value = Decimal(m.group(1)) if m else Decimal(0)
    count = (value * (Decimal(10) ** int(decimals))).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    print('none' if count < 0 or count > 0xFFFFFFFF else int(count))
