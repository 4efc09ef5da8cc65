#!/usr/bin/env python3
"""Writes a program's debug inputs for dravin: the symbol file, the HEX image
and one symbolic-debug file per module, as a build for a Qel14 chip leaves
them. A scale of 1 is 2 modules of 25 functions (about 2 K words of code);
the inputs grow in proportion to the scale.

  gen.py <directory> <scale> [repeat]

With a repeat count above 1 the symbol file lists each module's block that
many times (every repeat reads the module's debug file again). With
"sparse" as the third word, the segments are far larger than the few bytes
the image holds in each."""
import os
import sys

out, scale = sys.argv[1], int(sys.argv[2])
mode = sys.argv[3] if len(sys.argv) > 3 else "1"
sparse = mode == "sparse"
repeat = 1 if sparse else int(mode)
modules, per_module, words = 2 * scale, 25, 40
os.makedirs(out, exist_ok=True)

hexlines, globals_, segments, blocks = [], [], [], []
address = 0x100  # words
data = 0x20
for m in range(modules):
    sdb = ["[p GLOBOPT QEL14 ]", "[d version 1.1 ]", "[d chip QL14C80 ]", '"1 m%d.c' % m]
    for k in range(5):
        sdb.append("[s S%d s%d_%d 8 `i 1 a 2 0 `uc 1 b 1 2 `*S%d 1 next 1 3 `[3]uc 1 c 3 4 ]" % (k, m, k, k))
    for k in range(10):
        sdb.append('"%d' % (2 + k))
        sdb.append("[v _g%d_%d `S%d 1 e 8 0 ]" % (m, k, k % 5))
        globals_.append("_g%d_%d %X 0 BANK0" % (m, k, data))
        data += 8
    local, lines = [], []
    for f in range(per_module):
        name = "f%d_%d" % (m, f)
        first = 20 + 12 * f
        start = address
        sdb.append('"%d' % first)
        sdb.append("[v _%s `(i 1 e 2 0 ]" % name)
        sdb.append("{")
        sdb.append("[v _p `i 1 p 2 0 ]")
        sdb.append("[v _a `*S%d 1 a 1 2 ]" % (f % 5))
        sdb.append("[v _b `[4]uc 1 a 4 3 ]")
        for l in range(8):
            sdb.append('"%d' % (first + l + 1))
            lines.append("%d %X 0 CODE" % (first + l + 1, address + 5 * l))
        sdb.append("} 7")
        globals_.append("_%s %X 0 CODE" % (name, start))
        globals_.append("__end_of_%s %X 0 CODE" % (name, start + words))
        for v, off in (("p", 0), ("a", 2), ("b", 3)):
            local.append("%s@%s %X 0 COMMON" % (name, v, 0x70 + off))
        seg_size = 0x4000 if sparse else 2 * words
        segments.append("text%d_%d %X %X CODE %X" % (m, f, 2 * start, 2 * start + seg_size - 1, 2 * start))
        blocks.append((2 * start, 2 * words if not sparse else 4))
        address += words if not sparse else 0x2000
    with open(os.path.join(out, "m%d.sdb" % m), "w") as s:
        s.write("\n".join(sdb) + "\n")
    globals_.append("")  # module separator, dropped below
    globals_.append(("#m%d" % m, local, lines))

with open(os.path.join(out, "prog.sym"), "w") as s:
    blocks_of_modules = [g for g in globals_ if isinstance(g, tuple)]
    for g in globals_:
        if isinstance(g, str) and g:
            s.write(g + "\n")
    s.write("%segments\n")
    for g in segments:
        s.write(g + "\n")
    s.write("cstack 70 7F COMMON 70\nbss 20 %X BANK0 20\n" % max(data, 0x21))
    s.write("%locals\n")
    for _ in range(repeat):
        for (tag, local, lines) in blocks_of_modules:
            m = tag[2:]
            s.write("m%s.obj\nm%s.c\n" % (m, m))
            for l in local:
                s.write(l + "\n")
            for l in lines:
                s.write(l + "\n")

with open(os.path.join(out, "prog.hex"), "w") as h:
    base = -1
    for (start, length) in blocks:
        for at in range(start, start + length, 16):
            n = min(16, start + length - at)
            if at >> 16 != base:
                base = at >> 16
                rec = [2, 0, 0, 4, base >> 8, base & 0xFF]
                h.write(":" + "".join("%02X" % b for b in rec) + "%02X\n" % (-sum(rec) & 0xFF))
            rec = [n, (at >> 8) & 0xFF, at & 0xFF, 0] + [(at + i) & 0xFF for i in range(n)]
            h.write(":" + "".join("%02X" % b for b in rec) + "%02X\n" % (-sum(rec) & 0xFF))
    h.write(":00000001FF\n")
