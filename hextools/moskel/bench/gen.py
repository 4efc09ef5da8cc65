#!/usr/bin/env python3
"""Writes an Intel HEX image of `size` bytes from `base`, 16 bytes a record,
leaving a 256-byte hole every 4 KB. Each byte's value depends only on its
address, so two images that overlap agree where they meet."""
import sys

base, size, path = int(sys.argv[1], 0), int(sys.argv[2], 0), sys.argv[3]
out, upper = [], -1
for a in range(base, base + size, 16):
    if (a & 0xFFF) >= 0xF00:
        continue
    if a >> 16 != upper:
        upper = a >> 16
        body = bytes([2, 0, 0, 4, upper >> 8, upper & 0xFF])
        out.append(":" + body.hex().upper() + "%02X" % (-sum(body) & 0xFF))
    data = bytes(((x * 7) ^ (x >> 8)) & 0xFF for x in range(a, a + 16))
    body = bytes([16, (a >> 8) & 0xFF, a & 0xFF, 0]) + data
    out.append(":" + body.hex().upper() + "%02X" % (-sum(body) & 0xFF))
out.append(":00000001FF")
open(path, "w").write("\n".join(out) + "\n")
