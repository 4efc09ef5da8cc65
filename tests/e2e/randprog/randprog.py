#!/usr/bin/env python3
"""Differential random-program tester for korrin.

Generates small, well-defined C90 programs (globals, arrays, structures,
pointers, functions with parameters and results, if/while/for/switch,
compound assignments, shifts, casts, ?:, && ||, increments), builds each one
for the host with gcc and for a Qel chip with korrin, runs the HEX image in
the test simulator and compares the checksum of the globals.

Every program is rendered twice from one tree: once for the target (plain
C with char, int, short long and long) and once for the host (fixed-width
types, with the 24-bit values kept sign- or zero-extended in 32 bits and
every unsigned operation done in a type at least as wide as the host's
int). Arithmetic that could overflow a signed type is done in the unsigned
type of the same width and converted back; shift counts stay below the
width; divisors are never zero (nor -1); indexes stay within their arrays.
The results then do not depend on the width of int.

Further forms (EXTRAS; --plain leaves them all out and gives the programs
seeds gave before them, --features LIST keeps only those named): do/while,
break/continue, forward goto (also out of a loop), dense and sparse switches
with fall-through, nested loops over a local array, out-parameters,
pointer arithmetic and comparisons within one array, structure arrays with
a variable index, nested structures, unions read through the member last
written, unsigned bit-fields (1-7 bits) read, written and updated, const
tables and strings read with variable indexes (through const char * too),
tables of pointers to functions, and float + - * / on values exact in both
the target's 24-bit float and the host's (compared, read back as integers).
They draw from random streams of their own, so adding them left the rest of
a seed's program as it was.

--calls adds calls of functions that only read (their parameters and the
globals) inside expressions, beside other such calls and run-time routines
(division, remainder, products, shifts by a variable count), with arguments
that hold comparisons, "!", "&&", "||" and "?:" values. As the callees write
nothing, the order in which C leaves the calls of one expression does not
change the result. The form draws from a stream of its own and is off
unless asked for, so seeds give the programs they gave without it.

Usage (from the build tree's root or with --build):
    randprog.py --build build/release --chips QL14C80,QL14EC13,QL12C20
        --seeds 1-200 [--opt both|on|off] [--keep DIR] [-j N] [--cc gcc]
    randprog.py --print SEED --chip QL14C80 [--skip LIST] [--host]   # print one program
    randprog.py --reduce SEED --chip QL14C80 [--opt off]   # leave out statements
        while the program still fails the same way; prints --skip=LIST

--size small keeps the programs within the chips of little memory
(QL12C20, QL14C80, QL14EC13): fewer and smaller globals, fewer functions,
fewer statements and further forms, and on Qel12 no call through a pointer
or to an out-parameter function from within a function (main -> function
-> run-time routine is as deep as the return stack goes). The default size
gives the programs it always gave.

With QEL_E2E_ASMOPT=off in the environment the optimised builds leave out
the assembler's optimisation (korrin --opt=default,-asm), as the end-to-end
tests do.

A failure prints the seed, chip and optimisation, and with --keep leaves
the target and host sources in DIR.

--build-only (the sanitizer build's tests) checks the toolchain's programs
on the seeds' programs, not the generated code: each program is built once
for each chip, optimised or not alternating over the seeds (unless --opt
names one setting), and the build must succeed with its HEX and symbol
files and no sanitizer report. There is no host build and no run in the
simulator.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# name, width in bits, signed, target spelling, host spelling
TYPES = {
    's8': (8, True, 'signed char', 'int8_t'),
    'u8': (8, False, 'unsigned char', 'uint8_t'),
    's16': (16, True, 'int', 'int16_t'),
    'u16': (16, False, 'unsigned int', 'uint16_t'),
    's24': (24, True, 'short long', 'int32_t'),
    'u24': (24, False, 'unsigned short long', 'uint32_t'),
    's32': (32, True, 'long', 'int32_t'),
    'u32': (32, False, 'unsigned long', 'uint32_t'),
}

HOST_PRELUDE = r"""#include <stdint.h>
#include <stdio.h>
static int32_t n24s(uint32_t v) { return (int32_t)((v & 0xFFFFFFu) ^ 0x800000u) - 0x800000; }
static uint32_t n24u(uint32_t v) { return v & 0xFFFFFFu; }
"""


class Profile:
    def __init__(self, small, size='default'):
        self.small = small   # a Qel12 chip
        self.size = size
        # further statements per statement (see block), and whether the
        # program's functions may call through pointers or to out-parameter
        # functions (each such call is a return-stack level more)
        self.extra_rate = 0.15 if small else 0.25
        self.calls_in_extras = True
        if small:   # Qel12: 2048 words, about 45 bytes of RAM, two-level return stack
            self.types = ['s8', 'u8', 's16', 'u16']
            self.n_globals = (2, 4)
            self.n_arrays = (1, 1)
            self.array_len = (2, 3)
            self.n_structs = 0
            self.n_funcs = (1, 2)
            self.n_params = (0, 2)
            self.n_locals = (1, 2)
            self.n_stmts = (2, 4)
            self.expr_depth = 2
            self.block_depth = 1
            self.calls_in_funcs = False
            self.muldiv = 0.05
            self.main_stmts = (2, 4)
        else:
            self.types = list(TYPES)
            self.n_globals = (4, 8)
            self.n_arrays = (1, 3)
            self.array_len = (2, 5)
            self.n_structs = 1
            self.n_funcs = (2, 4)
            self.n_params = (0, 3)
            self.n_locals = (1, 4)
            self.n_stmts = (2, 5)
            self.expr_depth = 2
            self.block_depth = 3
            self.calls_in_funcs = True
            self.muldiv = 0.15
            self.main_stmts = (3, 6)
        if size == 'small':
            # --size small: programs that the chips of 2K (Qel12) and 8K
            # words (Qel14, Qel14E) hold: fewer and smaller globals, fewer
            # functions, and calls at most main -> function -> run-time
            # routine on Qel12.
            self.extra_rate = 0.12 if small else 0.2
            self.calls_in_extras = not small
            self.n_globals = (2, 3) if small else (2, 5)
            self.n_arrays = (1, 1) if small else (1, 2)
            self.array_len = (2, 3)
            self.n_funcs = (1, 2) if small else (1, 3)
            self.n_params = (0, 2)
            self.n_locals = (1, 2) if small else (1, 3)
            self.n_stmts = (2, 3) if small else (2, 4)
            self.block_depth = 1 if small else 2
            self.muldiv = 0.05 if small else 0.08
            self.main_stmts = (2, 4) if small else (3, 5)


def width(t):
    return TYPES[t][0]


def signed(t):
    return TYPES[t][1]


def unsigned_of(t):
    return 'u' + t[1:] if signed(t) else t


def tname(t, side):
    return TYPES[t][2] if side == 'target' else TYPES[t][3]


def wrap(v, t):
    """The value v as a value of type t."""
    w = width(t)
    v &= (1 << w) - 1
    if signed(t) and v >= 1 << (w - 1):
        v -= 1 << w
    return v


# ---------------------------------------------------------------- expressions
# An expression node renders to a string for either side, and has a type t:
# the rendered value has exactly type t on both sides (for the 24-bit types
# the host keeps it in 32 bits, normalised).

class Node:
    def render(self, side):
        raise NotImplementedError


class Const(Node):
    def __init__(self, t, v):
        self.t, self.v = t, v

    def render(self, side):
        v = self.v
        w = width(self.t)
        if side == 'target':
            suffix = ('u' if not signed(self.t) else '') + ('l' if w > 16 else '')
        else:
            suffix = 'u' if not signed(self.t) else ''
        if v < 0:
            text = '-%d%s' % (-v, suffix)
        elif w > 8 and random_hex(v):
            text = '0x%X%s' % (v, suffix)
        else:
            text = '%d%s' % (v, suffix)
        return cast(self.t, text, side)


def random_hex(v):
    return v > 255 and (v * 2654435761) % 3 == 0


def cast(t, text, side):
    if side == 'host' and width(t) == 24:
        return '%s(%s)' % ('n24s' if signed(t) else 'n24u', text)
    return '((%s)(%s))' % (tname(t, side), text)


def calc_type(t, side):
    """The unsigned type an operation of type t is done in."""
    w = width(t)
    if side == 'host':
        return 'uint32_t' if w > 16 else 'unsigned int'
    return {8: 'unsigned int', 16: 'unsigned int', 24: 'unsigned short long', 32: 'unsigned long'}[w]


class Var(Node):
    def __init__(self, t, text):
        self.t, self.text = t, text

    def render(self, side):
        return self.text


class Conv(Node):
    def __init__(self, t, e):
        self.t, self.e = t, e

    def render(self, side):
        return cast(self.t, self.e.render(side), side)


class Bin(Node):
    """+ - * & | ^ in type t, done in the unsigned type of its width."""

    def __init__(self, t, op, a, b, direct=False):
        self.t, self.op, self.a, self.b, self.direct = t, op, a, b, direct

    def render(self, side):
        a, b = self.a.render(side), self.b.render(side)
        if self.direct:   # & | ^ cannot overflow: the operands' own type
            return cast(self.t, '%s %s %s' % (a, self.op, b), side)
        c = calc_type(self.t, side)
        return cast(self.t, '(%s)%s %s (%s)%s' % (c, a, self.op, c, b), side)


class DivMod(Node):
    def __init__(self, t, op, a, b, divisor_mask):
        self.t, self.op, self.a, self.b, self.mask = t, op, a, b, divisor_mask

    def render(self, side):
        a = self.a.render(side)
        if self.mask is None:   # b is a nonzero constant
            d = self.b.render(side)
        else:
            d = cast(self.t, '(%s & %s) + 1' % (self.b.render(side), Const(self.t, self.mask).render(side)), side)
        return cast(self.t, '%s %s %s' % (a, self.op, d), side)


class Shift(Node):
    def __init__(self, t, op, a, count, const):
        self.t, self.op, self.a, self.count, self.const = t, op, a, count, const

    def render(self, side):
        a = self.a.render(side)
        w = width(self.t)
        if self.const:
            n = str(self.count)
        elif w == 24:
            n = '(%s %% 24u)' % self.count.render(side)
        else:
            n = '(%s & %du)' % (self.count.render(side), w - 1)
        if self.op == '<<':
            c = calc_type(self.t, side)
            return cast(self.t, '(%s)%s << %s' % (c, a, n), side)
        return cast(self.t, '%s >> %s' % (a, n), side)


class Unary(Node):
    def __init__(self, t, op, a):
        self.t, self.op, self.a = t, op, a

    def render(self, side):
        a = self.a.render(side)
        if self.op == '!':
            return cast(self.t, '!%s' % a, side)
        c = calc_type(self.t, side)
        return cast(self.t, '%s(%s)%s' % (self.op, c, a), side)


class Cmp(Node):
    def __init__(self, t, op, a, b):
        self.t, self.op, self.a, self.b = t, op, a, b

    def render(self, side):
        return cast(self.t, '%s %s %s' % (self.a.render(side), self.op, self.b.render(side)), side)


class Logic(Node):
    def __init__(self, t, op, a, b):
        self.t, self.op, self.a, self.b = t, op, a, b

    def render(self, side):
        return cast(self.t, '(%s %s %s)' % (self.a.render(side), self.op, self.b.render(side)), side)


class Cond(Node):
    def __init__(self, t, c, a, b):
        self.t, self.c, self.a, self.b = t, c, a, b

    def render(self, side):
        return '(%s ? %s : %s)' % (self.c.render(side), self.a.render(side), self.b.render(side))


class Call(Node):
    def __init__(self, t, f, args):
        self.t, self.f, self.args = t, f, args

    def render(self, side):
        return '%s(%s)' % (self.f.name, ', '.join(a.render(side) for a in self.args))


class Index(Node):
    """An element of an array, the index brought into range."""

    def __init__(self, t, base, length, idx):
        self.t, self.base, self.length, self.idx = t, base, length, idx

    def render(self, side):
        if isinstance(self.idx, int):
            i = str(self.idx)
        else:
            i = '%s %% %du' % (cast('u8', self.idx.render(side), side), self.length)
        return '%s[%s]' % (self.base, i)


# ------------------------------------------------------------------ program

class _Swap:
    """While generating a further form, self.r is the further stream."""

    def __init__(self, g, stream=None):
        self.g = g
        self.stream = stream

    def __enter__(self):
        self.old = self.g.r
        self.g.r = self.stream if self.stream is not None else self.g.x

    def __exit__(self, *exc):
        self.g.r = self.old
        return False


class Text(Node):
    """Text of type t that differs between the sides."""

    def __init__(self, t, fn):
        self.t, self.fn = t, fn

    def render(self, side):
        return self.fn(side)


# The further forms a program may hold, each picked with some probability.
EXTRAS = ['dowhile', 'brkcont', 'goto', 'switch', 'nested', 'outparam', 'ptrarith', 'structidx',
          'nestedstruct', 'union', 'bitfield', 'consttab', 'string', 'funcptr', 'float']
EXTRAS_SMALL = ['dowhile', 'brkcont', 'goto', 'switch', 'bitfield', 'consttab', 'string', 'funcptr']


class Func:
    def __init__(self, name, ret, params):
        self.name, self.ret, self.params = name, ret, params
        self.body = []


class Gen:
    def __init__(self, seed, small, size='default'):
        self.r = random.Random(seed)
        self.p = Profile(small, size)
        self.seed = seed
        self.globals = []      # (name, t)
        self.arrays = []       # (name, t, length)
        self.structs = []      # (tag, [(field, t)], instance, array_len)
        self.funcs = []
        self.label = 0
        self.skip = set()   # statements left out (numbered in rendering order), for reducing
        self.sid = 0
        # The further forms (see EXTRAS) draw from a stream of their own, so
        # the rest of a seed's program is the one --plain gives.
        self.x = random.Random(seed * 7919 + 104729)
        self.fx = random.Random(seed * 31 + 7)   # float statements
        self.float_done = self.fx.random() >= 0.3   # most programs have none
        self.features = set(EXTRAS_SMALL if small else EXTRAS)
        self.xdecl = []        # (target lines, host lines) of further globals
        self.xfuncs = []       # further functions: callables(side) -> lines
        self.xmix = []         # further globals in the checksum
        self.xleaves = []      # callables(scope, t) -> Node or None
        self.bitfields = None  # (instance, array length, [(field, width)])
        self.nested = None     # (instance, array length, [(path, t)])
        self.unions = None     # (instance, [(member, t)])
        self.ctabs = []        # (name, t, length)
        self.strings = []      # (name, text)
        self.outfuncs = []     # (name, [pointer types], [(param, t)])
        self.ftab = None       # (table name, t, [function names], const)

        self.in_leaf = False
        # --calls: functions that only read, called inside expressions (a
        # stream of their own; see gen_calls)
        self.cx = random.Random(seed * 104723 + 3)
        self.qfuncs = []       # (name, return type, [parameter types])
        self.in_call = False

    def xr(self):
        return _Swap(self)

    def cr(self):
        return _Swap(self, self.cx)

    # -- places: (lvalue text, t); pointers are set up in the function's head
    def scalars(self, scope):
        out = [Var(t, n) for n, t in self.globals]
        out += [Var(t, n) for n, t in scope['vars']]
        return out

    def place(self, scope, for_write=True):
        r = self.r
        k = r.random()
        if k < 0.5 or (not self.arrays and not self.structs):
            vs = [Var(t, n) for n, t in self.globals] + [Var(t, n) for n, t in scope['vars'] if not n.startswith('i_')]
            return r.choice(vs)
        if k < 0.75 and self.arrays:
            name, t, n = r.choice(self.arrays)
            if scope['ptrs'] and r.random() < 0.4:
                pname, (aname, pt, plen) = r.choice(scope['ptrs'])
                return Index(pt, pname, plen, r.randrange(plen) if r.random() < 0.5 else self.expr(scope, 'u8', 1))
            # Qel12: a destination index that needs a call (a function or a
            # run-time routine) gets message 712 unless the value is a
            # constant, so written elements there have constant indexes.
            const_idx = r.random() < 0.5 or (for_write and self.p.small)
            idx = r.randrange(n) if const_idx else self.expr(scope, 'u8', 1)
            return Index(t, name, n, idx)
        if self.structs:
            tag, fields, inst, alen = r.choice(self.structs)
            f, t = r.choice(fields)
            w = r.random()
            if w < 0.3:
                return Var(t, '%s.%s' % (inst, f))
            if w < 0.6 and scope['sptr']:
                return Var(t, '%s->%s' % (scope['sptr'], f))
            return Var(t, '%s[%d].%s' % (inst + 'a', r.randrange(alen), f))
        name, t, n = r.choice(self.arrays)
        return Index(t, name, n, r.randrange(n))

    def const(self, t):
        r = self.r
        w = width(t)
        k = r.random()
        if k < 0.4:
            v = r.randrange(-3 if signed(t) else 0, 10)
        elif k < 0.6:
            lo = -(1 << (w - 1)) + 1 if signed(t) else 0
            hi = (1 << (w - 1)) - 1 if signed(t) else (1 << w) - 1
            v = r.choice([lo, hi, hi - 1, 1 << (w - 2), (1 << (w - 1)) - 1, 0x55 & hi, 0xAA & hi])
        else:
            v = wrap(r.getrandbits(w), t)
            if signed(t) and v == -(1 << (w - 1)):
                v += 1
        return Const(t, wrap(v, t))

    def expr(self, scope, t, depth):
        r = self.r
        if self.qfuncs and not self.in_call and self.cx.random() < 0.12:
            self.in_call = True
            with self.cr():
                x = self.call_leaf(scope, t)
            self.in_call = False
            return x
        if depth <= 0 or r.random() < 0.25:
            k = r.random()
            if k < 0.3:
                leaf = self.const(t)
            else:
                p = self.place(scope, False)
                leaf = p if p.t == t else Conv(t, p)
            if self.xleaves and not self.in_leaf and self.x.random() < 0.2:
                self.in_leaf = True
                with self.xr():
                    x = self.r.choice(self.xleaves)(scope, t)
                self.in_leaf = False
                if x is not None:
                    return x if x.t == t else Conv(t, x)
            return leaf
        k = r.random()
        d = depth - 1
        if k < 0.12:
            return Conv(t, self.expr(scope, r.choice(self.p.types), d))
        if k < 0.40:
            op = r.choice('+-+-*&|^' if r.random() < 0.5 + self.p.muldiv else '+-&|^')
            direct = op in '&|^' and r.random() < 0.5
            return Bin(t, op, self.expr(scope, t, d), self.expr(scope, t, d), direct)
        if k < 0.40 + self.p.muldiv:
            op = r.choice('/%')
            if r.random() < 0.5:
                c = self.const(t)
                if c.v in (0, -1):
                    c = Const(t, r.choice([3, 7, 10, 16, 1, 2]))
                return DivMod(t, op, self.expr(scope, t, d), c, None)
            mask = r.choice([0x7, 0x3F, 0x7F])
            return DivMod(t, op, self.expr(scope, t, d), self.expr(scope, t, d), mask)
        if k < 0.62:
            op = r.choice(['<<', '>>'])
            if r.random() < 0.6:
                return Shift(t, op, self.expr(scope, t, d), r.randrange(width(t)), True)
            return Shift(t, op, self.expr(scope, t, d), self.expr(scope, 'u8', 0), False)
        if k < 0.70:
            return Unary(t, r.choice(['-', '~', '!']), self.expr(scope, t, d))
        if k < 0.80:
            u = r.choice(self.p.types)
            return Cmp(t, r.choice(['<', '<=', '>', '>=', '==', '!=']), self.expr(scope, u, d), self.expr(scope, u, d))
        if k < 0.86:
            return Logic(t, r.choice(['&&', '||']), self.cond(scope, d), self.cond(scope, d))
        if k < 0.93:
            return Cond(t, self.cond(scope, d), self.expr(scope, t, d), self.expr(scope, t, d))
        # Calls stand only as the whole value of an assignment (see assign):
        # a callee that writes a global read elsewhere in the same expression
        # would make the result depend on the order of evaluation.
        return self.const(t)

    def cond(self, scope, depth):
        r = self.r
        u = r.choice(self.p.types)
        if r.random() < 0.3:
            return self.expr(scope, u, depth)
        return Cmp('s16', r.choice(['<', '<=', '>', '>=', '==', '!=']), self.expr(scope, u, depth), self.expr(scope, u, depth))

    # -- statements: a list of (indent-free) renderers
    def simple_place(self, scope):
        """A destination whose address needs no value a call could change."""
        r = self.r
        vs = [Var(t, n) for n, t in scope['vars'] if not n.startswith('i_')] + [Var(t, n) for n, t in self.globals]
        if self.arrays and r.random() < 0.4:
            name, t, n = r.choice(self.arrays)
            return Index(t, name, n, r.randrange(n))
        if self.structs and r.random() < 0.3:
            tag, fields, inst, alen = r.choice(self.structs)
            f, t = r.choice(fields)
            return Var(t, '%s[%d].%s' % (inst + 'a', r.randrange(alen), f))
        return r.choice(vs)

    def assign(self, scope):
        r = self.r
        if scope['callees'] and r.random() < 0.2:
            # place = f(args): the arguments hold no calls, and the place's
            # address does not depend on anything the callee may write
            f = r.choice(scope['callees'])
            p = self.simple_place(scope)
            call = Call(f.ret, f, [self.expr(scope, pt, 1) for _, pt in f.params])
            e = call if f.ret == p.t else Conv(p.t, call)
            return lambda side, p=p, e=e: '%s = %s;' % (p.render(side), e.render(side))
        return self.assign_to(scope, self.place(scope))

    def assign_to(self, scope, p):
        r = self.r
        t = p.t
        k = r.random()
        if k < 0.6:
            e = self.expr(scope, t, self.p.expr_depth)
            return lambda side, p=p, e=e: '%s = %s;' % (p.render(side), e.render(side))
        if k < 0.85:
            # compound assignment; signed places only get the operators that cannot overflow
            ops = ['&=', '|=', '^=', '>>=']
            if not signed(t):
                ops += ['+=', '-=', '<<=', '/=', '%=']
                if width(t) > 8:
                    ops.append('*=')
            op = r.choice(ops)
            if op in ('>>=', '<<='):
                n = r.randrange(width(t))
                rhs = Var('s16', str(n))
            elif op in ('/=', '%='):
                rhs = Const(t, r.choice([1, 3, 5, 8, 10, 100]))
            else:
                rhs = self.expr(scope, t, self.p.expr_depth - 1)

            def render(side, p=p, op=op, rhs=rhs, t=t):
                lv, rv = p.render(side), rhs.render(side)
                if side == 'host' and op[0] in '+-*<' or side == 'host' and width(t) == 24 and op[0] in '/%':
                    c = calc_type(t, side)
                    return '%s = %s;' % (lv, cast(t, '(%s)%s %s (%s)%s' % (c, lv, op[:-1], c, rv), side))
                return '%s %s %s;' % (lv, op, rv)
            return render
        # increment or decrement: unsigned places, or char ones (promoted, then converted)
        if signed(t) and width(t) > 8:
            e = self.expr(scope, t, 1)
            return lambda side, p=p, e=e: '%s = %s;' % (p.render(side), e.render(side))
        op = r.choice(['++', '--'])
        pre = r.random() < 0.5

        def render(side, p=p, op=op, pre=pre, t=t):
            lv = p.render(side)
            if side == 'host' and width(t) == 24:
                return '%s = %s;' % (lv, cast(t, '%s %s 1u' % (lv, op[0]), side))
            return '%s%s;' % (op, lv) if pre else '%s%s;' % (lv, op)
        return render

    def block(self, scope, depth, n):
        r = self.r
        out = []
        for _ in range(n):
            # (each float operation is a run-time call: one such statement
            # in a program leaves most programs within a code page)
            if 'float' in self.features and self.fx.random() < 0.04 and not self.float_done:
                self.float_done = True
                old, self.x = self.x, self.fx
                with self.xr():
                    out.append(self.x_float(scope, depth))
                self.x = old
            if self.features and self.x.random() < self.p.extra_rate:
                with self.xr():
                    x = self.extra_stmt(scope, depth)
                if x is not None:
                    out.append(x)
            k = r.random()
            if depth <= 0 or k < 0.55:
                out.append(('s', self.assign(scope)))
            elif k < 0.68:
                c = self.cond(scope, 2)
                # (an if passes the loop context on)
                a = self.block(scope, depth - 1, r.randint(1, 3))
                b = self.block(scope, depth - 1, r.randint(1, 2)) if r.random() < 0.5 else None
                out.append(('if', c, a, b))
            elif k < 0.80 and scope['counters']:
                i = scope['counters'].pop()
                brk, scope['brk'] = scope.get('brk'), None
                body = self.block(scope, depth - 1, r.randint(1, 3))
                scope['brk'] = brk
                scope['counters'].append(i)
                out.append(('for', i, r.randint(1, 4 if self.p.small else 5), body))
            elif k < 0.87 and scope['counters']:
                i = scope['counters'].pop()
                brk, scope['brk'] = scope.get('brk'), None
                body = self.block(scope, depth - 1, r.randint(1, 3))
                scope['brk'] = brk
                scope['counters'].append(i)
                out.append(('while', i, r.randint(1, 4), body))
            else:
                sel = self.expr(scope, 'u8', 1)
                m = r.randint(2, 5)
                cases = []
                brk, scope['brk'] = scope.get('brk'), None
                for v in r.sample(range(m + 2), r.randint(1, m)):
                    cases.append((v, self.block(scope, depth - 1, r.randint(0, 2)), r.random() < 0.8))
                default = self.block(scope, depth - 1, r.randint(1, 2)) if r.random() < 0.6 else None
                scope['brk'] = brk
                out.append(('switch', sel, m + 2, cases, default))
        return out

    # ------------------------------------------------------- further forms
    # Generated with self.r swapped for the further stream (see xr).
    def fscope(self, vars_, counters=()):
        return {'vars': list(vars_), 'locals': [], 'ptrs': [], 'ptr_init': [], 'sptr': None,
                'callees': [], 'counters': list(counters), 'brk': None, 'in_func': True}

    def idx(self, scope, n):
        """An index text in 0..n-1: fn(side)."""
        e = self.expr(scope, 'u8', 0)
        return lambda side, e=e, n=n: '%s %% %du' % (cast('u8', e.render(side), side), n)

    def new_label(self):
        self.label += 1
        return self.label

    def gen_extras(self):
        r = self.r
        f = self.features
        small = self.p.small
        types = self.p.types
        if 'bitfield' in f and r.random() < 0.5:
            fields = [('b%d' % i, r.randint(1, 7)) for i in range(r.randint(2, 3 if small else 4))]
            alen = 0 if small else r.choice([0, 2, 3])
            self.bitfields = (alen, fields)
            insts = ['bf'] + (['bfa[%d]' % alen] if alen else [])
            decl = ['struct B {'] + ['    unsigned %s : %d;' % (n, w) for n, w in fields] + \
                   ['};', 'struct B %s;' % ', '.join(insts)]
            self.xdecl.append(lambda side, decl=decl: decl)
            for n, w in fields:
                self.xmix.append('bf.%s' % n)
                self.xmix += ['bfa[%d].%s' % (i, n) for i in range(alen)]
            self.xleaves.append(lambda sc, t: Text('u8', lambda side, p=self.bf_place(sc): cast('u8', p(side), side)))
        if 'nestedstruct' in f and r.random() < 0.4:
            paths = [('a', r.choice(types)), ('inner.b', r.choice(types)), ('inner.c', r.choice(types)),
                     ('d', r.choice(types))]
            self.nested = (2, paths)

            def decl(side, paths=paths):
                tn = [tname(t, side) for _, t in paths]
                return ['struct N {', '    %s a;' % tn[0], '    struct NI {', '        %s b;' % tn[1],
                        '        %s c;' % tn[2], '    } inner;', '    %s d;' % tn[3], '};', 'struct N ns, nsa[2];']
            self.xdecl.append(decl)
            for path, _ in paths:
                self.xmix += ['ns.%s' % path, 'nsa[0].%s' % path, 'nsa[1].%s' % path]
            self.xleaves.append(lambda sc, t: self.ns_place(sc, False))
        if 'union' in f and r.random() < 0.3:
            ms = [('m0', r.choice(types)), ('m1', r.choice(types)), ('m2', r.choice(types))]
            self.unions = ms
            self.xdecl.append(lambda side, ms=ms: ['union U {'] + ['    %s %s;' % (tname(t, side), n) for n, t in ms] +
                              ['};', 'union U un;'])
        if 'consttab' in f and r.random() < 0.6:
            for k in range(r.randint(1, 2)):
                t = r.choice(types)
                n = r.randint(3, 6 if small else 9)
                vals = [self.const(t).v for _ in range(n)]
                self.ctabs.append(('ct%d' % k, t, n))
                self.xdecl.append(lambda side, k=k, t=t, n=n, vals=vals: ['const %s ct%d[%d] = {%s};' % (
                    tname(t, side), k, n, ', '.join(str(v) for v in vals))])
            self.xleaves.append(lambda sc, t: self.ct_leaf(sc))
        if 'string' in f and r.random() < 0.5:
            alphabet = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:-=!?'
            for k in range(r.randint(1, 2)):
                text = ''.join(r.choice(alphabet) for _ in range(r.randint(1, 6 if small else 12)))
                viaptr = r.random() < 0.5
                self.strings.append(('ps%d' % k if viaptr else 'cs%d' % k, text, viaptr))
                # Every '?' escaped: "??-" and its kind are trigraphs, one
                # character in C90, which would make the string shorter than
                # the indexes drawn for it.
                lit = text.replace('?', '\\?')
                if viaptr:
                    self.xdecl.append(lambda side, k=k, lit=lit: ['const char *ps%d = "%s";' % (k, lit)])
                else:
                    self.xdecl.append(lambda side, k=k, lit=lit: ['const char cs%d[] = "%s";' % (k, lit)])
            self.xleaves.append(lambda sc, t: self.str_leaf(sc))
        if 'funcptr' in f and r.random() < 0.5:
            t = r.choice(types)
            names = []
            for k in range(r.randint(2, 3)):
                name = 'h%d' % k
                names.append(name)
                e = self.expr(self.fscope([('x', t)]), t, 1 if small else 2)
                self.xfuncs.append(lambda side, name=name, e=e, t=t: [
                    'static %s %s(%s x)' % (tname(t, side), name, tname(t, side)), '{',
                    '    return %s;' % e.render(side), '}', ''])
            const = r.random() < 0.5
            self.ftab = (t, names)
            self.xfuncs.append(lambda side, t=t, names=names, const=const: [
                '%s (*%sftab[%d])(%s) = {%s};' % (tname(t, side), 'const ' if const else '', len(names),
                                                  tname(t, side), ', '.join(names)), ''])
        if 'outparam' in f and self.globals and r.random() < 0.6:
            for k in range(r.randint(1, 2)):
                t0 = r.choice(self.globals)[1]
                t1 = r.choice(self.globals)[1]
                tx = r.choice(types)
                sc = self.fscope([('x0', tx), ('(*p0)', t0), ('(*p1)', t1)], ['i_0'])
                body = [('s', self.assign_to(sc, Var(t0, '(*p0)')))]
                body += self.block(sc, 1, r.randint(1, 3))
                body.append(('s', self.assign_to(sc, Var(t1, '(*p1)'))))
                name = 'o%d' % k
                self.xfuncs.append(('func', name, t0, t1, tx, body))
                self.outfuncs.append((name, t0, t1, tx))

    # ------------------------------------------------------------- --calls
    # Generated with self.r swapped for the calls' stream (see cr).
    def gen_calls(self):
        r = self.r
        small = self.p.small
        types = self.p.types
        for k in range(r.randint(2, 3)):
            name = 'q%d' % k
            ret = r.choice(types)
            params = [r.choice(types) for _ in range(r.randint(1, 2))]
            names = [('y%d' % j, t) for j, t in enumerate(params)]
            if small:
                # On Qel12 the callee calls no run-time routine: main, a
                # function, the callee is as deep as the return stack goes.
                e = self.const(ret)
                for pn, pt in names:
                    leaf = Var(pt, pn) if pt == ret else Conv(ret, Var(pt, pn))
                    e = Bin(ret, r.choice('+-&|^'), e, leaf, r.random() < 0.5)
            else:
                sc = self.fscope(names)
                self.in_call = True
                e = self.expr(sc, ret, 1)
                self.in_call = False
                for pn, pt in names:
                    leaf = Var(pt, pn) if pt == ret else Conv(ret, Var(pt, pn))
                    e = Bin(ret, r.choice('+-&|^'), e, leaf, r.random() < 0.5)
            self.qfuncs.append((name, ret, params))
            self.xfuncs.append(lambda side, name=name, ret=ret, names=names, e=e: [
                'static %s %s(%s)' % (tname(ret, side), name,
                                      ', '.join('%s %s' % (tname(t, side), n) for n, t in names)), '{',
                '    return %s;' % e.render(side), '}', ''])

    def cond_value(self, scope, t):
        """A value of type t that is a comparison's, a "!", an "&&" or "||",
        a "?:", or one of those under an operator."""
        r = self.r
        k = r.random()
        if k < 0.3:
            u = r.choice(self.p.types)
            v = Cmp(t, r.choice(['<', '<=', '>', '>=', '==', '!=']), self.expr(scope, u, 1), self.expr(scope, u, 1))
        elif k < 0.45:
            v = Unary(t, '!', self.expr(scope, t, 1))
        elif k < 0.65:
            v = Logic(t, r.choice(['&&', '||']), self.cond(scope, 1), self.cond(scope, 1))
        else:
            v = Cond(t, self.cond(scope, 1), self.expr(scope, t, 1), self.expr(scope, t, 1))
        if r.random() < 0.5:
            other = self.expr(scope, t, 1)
            op = r.choice('+-&|^')
            v = Bin(t, op, v, other) if r.random() < 0.5 else Bin(t, op, other, v)
        return v

    def call_leaf(self, scope, t):
        """A call of a reading function whose arguments hold conditional
        values, alone or beside another call or a run-time routine."""
        r = self.r

        def one():
            name, ret, params = r.choice(self.qfuncs)
            f = Func(name, ret, [])
            args = [self.cond_value(scope, pt) if r.random() < 0.7 else self.expr(scope, pt, 1) for pt in params]
            c = Call(ret, f, args)
            return c if ret == t else Conv(t, c)
        a = one()
        k = r.random()
        if k < 0.35:
            return a
        if k < 0.7:
            b = one()
        elif k < 0.85:
            c = self.const(t)
            if c.v in (0, -1):
                c = Const(t, r.choice([3, 7, 10]))
            b = DivMod(t, r.choice('/%'), self.cond_value(scope, t), c, None)
        else:
            b = Shift(t, r.choice(['<<', '>>']), self.cond_value(scope, t), self.expr(scope, 'u8', 0), False)
        op = r.choice('+-*&|^')
        return Bin(t, op, a, b) if r.random() < 0.5 else Bin(t, op, b, a)

    def bf_place(self, scope):
        alen, fields = self.bitfields
        n, w = self.r.choice(fields)
        k = self.r.random()
        if alen and k < 0.3:
            return lambda side, i=self.idx(scope, alen): 'bfa[%s].%s' % (i(side), n)
        if alen and k < 0.5:
            return lambda side, i=self.r.randrange(alen): 'bfa[%d].%s' % (i, n)
        return lambda side: 'bf.%s' % n

    def ns_place(self, scope, for_write=True):
        path, t = self.r.choice(self.nested[1])
        k = self.r.random()
        if k < 0.4:
            return Var(t, 'ns.%s' % path)
        if k < 0.7:
            return Var(t, 'nsa[%d].%s' % (self.r.randrange(2), path))
        return Text(t, lambda side, i=self.idx(scope, 2): 'nsa[%s].%s' % (i(side), path))

    def ct_leaf(self, scope):
        name, t, n = self.r.choice(self.ctabs)
        return Index(t, name, n, self.r.randrange(n) if self.r.random() < 0.3 else self.expr(scope, 'u8', 0))

    def str_leaf(self, scope):
        name, text, _ = self.r.choice(self.strings)
        return Text('u8', lambda side, i=self.idx(scope, len(text) + 1): '((unsigned char)%s[%s])' % (name, i(side)))

    def loop_body(self, scope, depth, n, kind='loop'):
        brk, scope['brk'] = scope.get('brk'), kind
        body = self.block(scope, depth - 1, n)
        scope['brk'] = brk
        return body

    def extra_stmt(self, scope, depth):
        r = self.r
        f = self.features
        opts = []
        if depth > 0:
            if 'dowhile' in f and scope['counters']:
                opts.append(self.x_dowhile)
            if 'goto' in f:
                opts.append(self.x_goto)
            if 'switch' in f:
                opts.append(self.x_switch)
            if 'nested' in f and len(scope['counters']) >= 2:
                opts.append(self.x_nested)
            if 'ptrarith' in f and self.arrays:
                opts.append(self.x_ptrarith)
        if 'brkcont' in f and scope.get('brk'):
            opts += [self.x_brkcont] * 2
        calls = self.p.calls_in_extras or not scope.get('in_func')
        if self.outfuncs and calls:
            opts.append(self.x_outcall)
        if 'structidx' in f and self.structs:
            opts.append(self.x_structidx)
        if self.unions:
            opts.append(self.x_union)
        if self.bitfields:
            opts.append(self.x_bitfield)
        if self.nested:
            opts.append(lambda sc, d: ('s', self.assign_to(sc, self.ns_place(sc))))
        if self.strings:
            opts.append(self.x_strloop)
        if self.ftab and calls:
            opts.append(self.x_fpcall)
        if not opts:
            return None
        return r.choice(opts)(scope, depth)

    def x_dowhile(self, scope, depth):
        r = self.r
        i = scope['counters'].pop()
        body = self.loop_body(scope, depth, r.randint(1, 3))
        scope['counters'].append(i)
        n = r.randint(1, 4)
        if r.random() < 0.5:
            return ('seq', [('L', lambda side: ['%s = %d;' % (i, n), 'do {', '    %s--;' % i], 0),
                            ('B', body, 1), ('L', lambda side: ['} while (%s != 0);' % i], 0)])
        return ('seq', [('L', lambda side: ['%s = 0;' % i, 'do {'], 0),
                        ('B', body, 1), ('L', lambda side: ['} while (++%s < %d);' % (i, n)], 0)])

    def x_brkcont(self, scope, depth):
        c = self.cond(scope, 1)
        word = 'break' if scope['brk'] != 'loop' or self.r.random() < 0.5 else 'continue'
        return ('s', lambda side: 'if (%s) %s;' % (c.render(side), word))

    def x_goto(self, scope, depth):
        r = self.r
        lab = 'L%d' % self.new_label()
        c = self.cond(scope, 1)
        if scope['counters'] and r.random() < 0.5:
            # out of a loop
            i = scope['counters'].pop()
            before = self.loop_body(scope, depth, r.randint(0, 2))
            after = self.loop_body(scope, depth, r.randint(0, 2))
            scope['counters'].append(i)
            n = r.randint(1, 5)
            return ('seq', [('L', lambda side: ['for (%s = 0; %s < %d; %s++) {' % (i, i, n, i)], 0),
                            ('B', before, 1),
                            ('L', lambda side: ['if (%s) goto %s;' % (c.render(side), lab)], 1),
                            ('B', after, 1), ('L', lambda side: ['}', '%s: ;' % lab], 0)])
        body = self.block(scope, depth - 1, r.randint(1, 3))
        return ('seq', [('L', lambda side: ['if (%s) goto %s;' % (c.render(side), lab)], 0),
                        ('B', body, 0), ('L', lambda side: ['%s: ;' % lab], 0)])

    def x_switch(self, scope, depth):
        r = self.r
        brk = scope.get('brk')
        kind = 'loop' if brk == 'loop' else 'switch'
        cases = []
        if r.random() < 0.5:
            # dense: every value of a small range, so a table can serve
            m = r.randint(3, 8)
            e = self.expr(scope, 'u8', 1)
            sel = lambda side: '%s %% %du' % (cast('u8', e.render(side), side), m)
            values = list(range(m))
            drop = r.random() < 0.3
            if drop:
                values.remove(r.randrange(m))
            casetext = [str(v) for v in values]
        else:
            t = r.choice(self.p.types)
            e = self.expr(scope, t, 1)
            if r.random() < 0.5:
                e = Bin(t, '&', e, Const(t, r.choice([3, 7, 15, 0x30])), True)
            values = set([r.randrange(4)])
            while len(values) < r.randint(2, 6):
                values.add(self.const(t).v)
            values = sorted(values)
            r.shuffle(values)
            casetext = [('%d' % v) if v >= 0 else '-%d' % -v for v in values]
            if width(t) > 16:
                casetext = [c + 'L' if signed(t) else c + 'UL' for c in casetext]
            elif not signed(t):
                casetext = [c + 'U' for c in casetext]
            sel = lambda side: cast(t, e.render(side), side)
        parts = [('L', lambda side: ['switch (%s) {' % sel(side)], 0)]
        for ct in casetext:
            body = self.loop_body(scope, depth, r.randint(0, 2), kind)
            parts.append(('L', lambda side, ct=ct: ['case %s:' % ct], 0))
            parts.append(('B', body, 1))
            if r.random() < 0.7 or not body:   # (a label ends no compound statement)
                parts.append(('L', lambda side: ['break;'], 1))
        if r.random() < 0.6:
            parts.append(('L', lambda side: ['default:'], 0))
            parts.append(('B', self.loop_body(scope, depth, r.randint(1, 2), kind), 1))
        parts.append(('L', lambda side: ['}'], 0))
        return ('seq', parts)

    def x_nested(self, scope, depth):
        r = self.r
        t = r.choice(self.p.types)
        n = r.randint(2, 5)
        la = 'la%d' % self.new_label()
        i = scope['counters'].pop()
        j = scope['counters'].pop()
        init = Bin(t, '+', self.expr(scope, t, 1), Conv(t, Var('u8', i)))
        step = Bin(t, r.choice('+-^|*'), Var(t, '%s[(%s + %s) %% %du]' % (la, i, j, n)), self.expr(scope, t, 1),
                   False)
        ni, nj = r.randint(1, 4), r.randint(1, 4)
        inner = self.loop_body(scope, depth - 1, r.randint(0, 2)) if depth > 1 else []
        scope['counters'] += [j, i]
        dest = self.place(scope)
        res = Var(t, '%s[%d]' % (la, r.randrange(n)))
        res = res if dest.t == t else Conv(dest.t, res)
        return ('seq', [
            ('L', lambda side: ['{', '    %s %s[%d];' % (tname(t, side), la, n),
                                '    for (%s = 0; %s < %d; %s++)' % (i, i, n, i),
                                '        %s[%s] = %s;' % (la, i, init.render(side)),
                                '    for (%s = 0; %s < %d; %s++) {' % (i, i, ni, i),
                                '        for (%s = 0; %s < %d; %s++) {' % (j, j, nj, j),
                                '            %s[(%s * 2u + %s) %% %du] = %s;' % (la, i, j, n, step.render(side))], 0),
            ('B', inner, 3),
            ('L', lambda side: ['        }', '    }', '    %s = %s;' % (dest.render(side), res.render(side)), '}'], 0)])

    def x_ptrarith(self, scope, depth):
        r = self.r
        name, t, n = r.choice(self.arrays)
        k1 = r.randrange(n)
        k2 = r.randint(k1, n)
        q = self.new_label()
        pp, pq = 'pp%d' % q, 'pq%d' % q
        sub = dict(scope)
        sub['vars'] = scope['vars'] + [('(*%s)' % pp, t)]
        e = self.expr(sub, t, 1)
        dest = self.place(scope)
        pre = []
        if k2 - k1 >= 1:
            off = r.randrange(k2 - k1)
            pre.append(self.assign_to(sub, Var(t, '(*(%s + %d))' % (pp, off))))
            pre.append(self.assign_to(sub, Var(t, '%s[-%d]' % (pq, off + 1))))
        cmp = r.choice(['<', '<=', '>', '>=', '==', '!='])
        c2 = r.randrange(k2 - k1 + 1)
        gt = self.place(scope)
        body = self.loop_body(sub, depth, r.randint(0, 2)) if depth > 1 else []
        loopcmp = r.choice(['<', '!='])
        return ('seq', [
            ('L', lambda side: ['{', '    %s *%s, *%s;' % (tname(t, side), pp, pq),
                                '    %s = &%s[%d];' % (pp, name, k1), '    %s = %s + %d;' % (pq, name, k2),
                                '    %s = %s;' % (dest.render(side), cast(dest.t, '(%s - %s) * 3' % (pq, pp), side))] +
             ['    ' + a(side) for a in pre] +
             ['    %s = %s;' % (gt.render(side), cast(gt.t, '(%s + %d %s %s)' % (pp, c2, cmp, pq), side)),
              '    for (; %s %s %s; %s++) {' % (pp, loopcmp, pq, pp),
              '        *%s = %s;' % (pp, e.render(side))], 0),
            ('B', body, 2),
            ('L', lambda side: ['    }', '}'], 0)])

    def x_outcall(self, scope, depth):
        r = self.r
        name, t0, t1, tx = r.choice(self.outfuncs)

        def dest(t):
            cands = [Var(t, v) for v, vt in self.globals if vt == t]
            cands += [Var(t, v) for v, vt in scope['vars'] if vt == t and not v.startswith('i_')]
            for a, at, n in self.arrays:
                if at == t:
                    cands.append(Index(t, a, n, r.randrange(n) if r.random() < 0.5 else self.expr(scope, 'u8', 0)))
            for tag, fields, inst, alen in self.structs:
                cands += [Var(t, '%s.%s' % (inst, f)) for f, ft in fields if ft == t]
                cands += [Var(t, '%sa[%d].%s' % (inst, r.randrange(alen), f)) for f, ft in fields if ft == t]
            return r.choice(cands)
        d0, d1 = dest(t0), dest(t1)
        arg = self.expr(scope, tx, 1)
        return ('s', lambda side: '%s(&%s, &%s, %s);' % (name, d0.render(side), d1.render(side), arg.render(side)))

    def x_structidx(self, scope, depth):
        tag, fields, inst, alen = self.r.choice(self.structs)
        f, t = self.r.choice(fields)
        return ('s', self.assign_to(scope, Text(t, lambda side, i=self.idx(scope, alen): '%sa[%s].%s' % (inst, i(side), f))))

    def x_union(self, scope, depth):
        r = self.r
        m, t = r.choice(self.unions)
        e = self.expr(scope, t, 1)
        dest = self.place(scope)
        back = Var(t, 'un.%s' % m)
        back = back if dest.t == t else Conv(dest.t, back)
        return ('s', lambda side: 'un.%s = %s; %s = %s;' % (m, e.render(side), dest.render(side), back.render(side)))

    def x_bitfield(self, scope, depth):
        r = self.r
        place = self.bf_place(scope)
        k = r.random()
        if k < 0.3:
            if r.random() < 0.3 and not self.p.small:
                # through a pointer
                alen, fields = self.bitfields
                n, w = r.choice(fields)
                e = self.expr(scope, r.choice(self.p.types), 1)
                tgt = 'bfa[%d]' % r.randrange(alen) if alen else 'bf'
                return ('s', lambda side: '{ struct B *pb = &%s; pb->%s = %s; pb->%s ^= 1; }' % (tgt, n, e.render(side), n))
            e = self.expr(scope, r.choice(self.p.types), 1)
            return ('s', lambda side: '%s = %s;' % (place(side), e.render(side)))
        if k < 0.5:
            dest = self.place(scope)
            return ('s', lambda side: '%s = %s;' % (dest.render(side), cast(dest.t, place(side), side)))
        if k < 0.6:
            op = r.choice(['++', '--'])
            return ('s', lambda side: '%s%s;' % (place(side), op))
        op = r.choice(['+=', '-=', '*=', '&=', '|=', '^=', '<<=', '>>=', '/=', '%='])
        if op in ('<<=', '>>='):
            rhs = Var('s16', str(r.randrange(8)))
        elif op in ('/=', '%='):
            rhs = Const('u8', r.choice([1, 2, 3, 5, 7]))
        else:
            rhs = self.expr(scope, 'u8', 1)
        return ('s', lambda side: '%s %s %s;' % (place(side), op, rhs.render(side)))

    def x_strloop(self, scope, depth):
        r = self.r
        name, text, _ = r.choice(self.strings)
        dest = self.place(scope)
        t = dest.t
        step = Bin(t, r.choice('+^'), dest, Conv(t, Var('u8', '((unsigned char)*pc)')), False)
        return ('s', lambda side: '{ const char *pc; for (pc = %s; *pc != 0; pc++) %s = %s; }' % (
            name, dest.render(side), step.render(side)))

    def x_fpcall(self, scope, depth):
        r = self.r
        t, names = self.ftab
        dest = self.place(scope)
        arg = self.expr(scope, t, 1)
        if r.random() < 0.6:
            call = Text(t, lambda side, i=self.idx(scope, len(names)): 'ftab[%s](%s)' % (i(side), arg.render(side)))
            call = call if dest.t == t else Conv(dest.t, call)
            return ('s', lambda side: '%s = %s;' % (dest.render(side), call.render(side)))
        c = self.cond(scope, 1)
        a, b = r.choice(names), r.choice(names)
        call = Text(t, lambda side: 'fq(%s)' % arg.render(side))
        call = call if dest.t == t else Conv(dest.t, call)
        return ('s', lambda side: '{ %s (*fq)(%s); fq = %s ? %s : %s; %s = %s; }' % (
            tname(t, side), tname(t, side), c.render(side), a, b, dest.render(side), call.render(side)))

    # -- float arithmetic whose results both sides get exactly: values are
    # multiples of a power of two small enough for the 16 significant bits
    # of the 24-bit float, so no operation rounds; they are compared and
    # read back as integers.
    def fexpr(self, scope, depth):
        """(text fn, bound, fraction bits)"""
        r = self.r
        if depth > 0 and r.random() < 0.7:
            for _ in range(3):
                a = self.fexpr(scope, depth - 1)
                k = r.random()
                if k < 0.3:
                    op = r.choice('+-')
                    b = self.fexpr(scope, depth - 1)
                    bound, q = a[1] + b[1], max(a[2], b[2])
                    fn = lambda side, a=a, b=b, op=op: '(%s %s %s)' % (a[0](side), op, b[0](side))
                elif k < 0.6:
                    b = self.fexpr(scope, depth - 1)
                    bound, q = a[1] * b[1], a[2] + b[2]
                    fn = lambda side, a=a, b=b: '(%s * %s)' % (a[0](side), b[0](side))
                else:
                    j = r.randint(1, 3)
                    d = r.choice([1, -1]) * (1 << j)
                    bound, q = a[1], a[2] + j
                    fn = lambda side, a=a, d=d: '(%s / (float)%d)' % (a[0](side), d)
                if bound * (1 << q) < (1 << 15):
                    return fn, bound, q
        if r.random() < 0.5:
            k = r.randint(-64, 64)
            v = k / 4.0
            return (lambda side, v=v: '((float)%s)' % repr(v)), max(abs(v), 0.25), 2
        u = r.choice(['s8', 'u8'])
        e = self.expr(scope, u, 1)
        return (lambda side, e=e: '((float)%s)' % e.render(side)), 255, 0

    def x_float(self, scope, depth):
        r = self.r
        a = self.fexpr(scope, 1)
        b = self.fexpr(scope, 1)
        dest = self.place(scope)
        dest2 = self.place(scope)
        cmp = r.choice(['<', '<=', '>', '>=', '==', '!='])

        def render(side):
            ln = 'long' if side == 'target' else 'int32_t'
            return ['{', '    float fa, fb;', '    fa = %s;' % a[0](side), '    fb = %s;' % b[0](side),
                    '    %s = %s;' % (dest.render(side), cast(dest.t, '(%s)(fa * (float)4)' % ln, side)),
                    '    if (fa %s fb)' % cmp,
                    '        %s = %s;' % (dest2.render(side), cast(dest2.t, '(%s)(fb * (float)8)' % ln, side)), '}']
        return ('seq', [('L', render, 0)])

    def render_block(self, stmts, side, ind):
        pad = '    ' * ind
        lines = []
        for s in stmts:
            self.sid += 1
            if self.sid in self.skip:
                continue
            if s[0] == 's':
                lines.append(pad + s[1](side))
            elif s[0] == 'seq':
                # parts: ('L', fn(side) -> lines, extra indent) or ('B', statements, extra indent)
                for kind, v, extra in s[1]:
                    if kind == 'L':
                        lines += ['    ' * (ind + extra) + l for l in v(side)]
                    else:
                        lines += self.render_block(v, side, ind + extra)
            elif s[0] == 'if':
                lines.append(pad + 'if (%s) {' % s[1].render(side))
                lines += self.render_block(s[2], side, ind + 1)
                if s[3] is not None:
                    lines.append(pad + '} else {')
                    lines += self.render_block(s[3], side, ind + 1)
                lines.append(pad + '}')
            elif s[0] == 'for':
                i = s[1]
                lines.append(pad + 'for (%s = 0; %s < %d; %s++) {' % (i, i, s[2], i))
                lines += self.render_block(s[3], side, ind + 1)
                lines.append(pad + '}')
            elif s[0] == 'while':
                i = s[1]
                lines.append(pad + '%s = %d;' % (i, s[2]))
                lines.append(pad + 'while (%s != 0) {' % i)
                lines += self.render_block(s[3], side, ind + 1)
                lines.append(pad + '    %s--;' % i)
                lines.append(pad + '}')
            elif s[0] == 'switch':
                lines.append(pad + 'switch (%s %% %du) {' % (cast('u8', s[1].render(side), side), s[2]))
                for v, body, brk in s[3]:
                    lines.append(pad + 'case %d:' % v)
                    lines += self.render_block(body, side, ind + 1)
                    if brk or not body:
                        lines.append(pad + '    break;')
                if s[4] is not None:
                    lines.append(pad + 'default:')
                    lines += self.render_block(s[4], side, ind + 1)
                lines.append(pad + '}')
        return lines

    def make_scope(self, f, callees):
        r = self.r
        vars_ = list(f.params) if f else []
        for i in range(r.randint(*self.p.n_locals)):
            vars_.append(('l%d' % i, r.choice(self.p.types)))
        ptrs = []
        if self.arrays and not self.p.small and r.random() < 0.7:
            name, t, n = r.choice(self.arrays)
            off = r.randrange(n)
            ptrs.append(('p0', (name, t, n - off), off))
        sptr = None
        if self.structs and r.random() < 0.7:
            sptr = 'ps'
        counters = ['i_0', 'i_1'] if not self.p.small else ['i_0']
        return {'vars': vars_, 'locals': vars_[len(f.params) if f else 0:],
                'ptrs': [(p[0], p[1]) for p in ptrs], 'ptr_init': ptrs,
                'sptr': sptr, 'callees': callees, 'counters': counters[:], 'in_func': f is not None}

    def generate(self):
        r = self.r
        p = self.p
        gi = 0
        for _ in range(r.randint(*p.n_globals)):
            self.globals.append(('g%d' % gi, r.choice(p.types)))
            gi += 1
        for i in range(r.randint(*p.n_arrays)):
            self.arrays.append(('a%d' % i, r.choice(p.types), r.randint(*p.array_len)))
        for i in range(p.n_structs):
            fields = [('f%d' % j, r.choice(p.types)) for j in range(r.randint(2, 4))]
            self.structs.append(('S%d' % i, fields, 's%d' % i, r.randint(2, 3)))
        self.ginit = {n: self.const(t) for n, t in self.globals}
        self.ainit = {n: [self.const(t) for _ in range(k)] for n, t, k in self.arrays}
        if self.features:
            with self.xr():
                self.gen_extras()
        if CALLS[0]:
            with self.cr():
                self.gen_calls()
        for i in range(r.randint(*p.n_funcs)):
            ret = r.choice(p.types)
            params = [('x%d' % j, r.choice(p.types)) for j in range(r.randint(*p.n_params))]
            f = Func('f%d' % i, ret, params)
            callees = self.funcs[:] if p.calls_in_funcs else []
            f.scope = self.make_scope(f, callees)
            f.body = self.block(f.scope, p.block_depth - 1, r.randint(*p.n_stmts))
            f.result = self.expr(f.scope, ret, p.expr_depth)
            self.funcs.append(f)
        main = Func('main', 's16', [])
        main.scope = self.make_scope(None, self.funcs[:])
        main.body = self.block(main.scope, p.block_depth, r.randint(*p.main_stmts))
        self.main = main

    def render_func_head(self, f, side):
        lines = []
        sc = f.scope
        for n, t in sc['locals']:
            lines.append('    %s %s;' % (tname(t, side), n))
        for c in sc['counters']:
            lines.append('    %s %s;' % ('unsigned char', c))
        for pname, (aname, t, n), off in sc['ptr_init']:
            lines.append('    %s *%s = &%s[%d];' % (tname(t, side), pname, aname, off))
        if sc['sptr']:
            tag, _, inst, alen = self.structs[0]
            lines.append('    struct %s *%s = &%sa[%d];' % (tag, sc['sptr'], inst, self.r.randrange(alen)))
        for n, t in sc['locals']:
            lines.append('    %s = %s;' % (n, self.const(t).render(side)))
        return lines

    def render(self, side):
        # Fix every random choice made while rendering (pointer targets, local
        # initial values) so both sides see the same program.
        state = self.r.getstate()
        self.sid = 0
        out = ['/* randprog seed %d (%s%s) */' % (self.seed, 'small' if self.p.small else 'full',
                                                 ', size small' if self.p.size == 'small' else '')]
        if side == 'host':
            out.append(HOST_PRELUDE)
            out.append('uint32_t checksum;')
        else:
            out.append('volatile unsigned long checksum;')
        for tag, fields, inst, alen in self.structs:
            out.append('struct %s {' % tag)
            for f, t in fields:
                out.append('    %s %s;' % (tname(t, side), f))
            out.append('};')
            out.append('struct %s %s, %sa[%d];' % (tag, inst, inst, alen))
        for n, t in self.globals:
            out.append('%s %s = %s;' % (tname(t, side), n, self.ginit[n].v))
        for n, t, k in self.arrays:
            out.append('%s %s[%d] = {%s};' % (tname(t, side), n, k, ', '.join(str(c.v) for c in self.ainit[n])))
        for d in self.xdecl:
            out += d(side)
        out.append('')
        for xf in self.xfuncs:
            if callable(xf):
                out += xf(side)
                continue
            _, name, t0, t1, tx, body = xf
            out.append('static void %s(%s *p0, %s *p1, %s x0)' % (name, tname(t0, side), tname(t1, side), tname(tx, side)))
            out.append('{')
            out.append('    unsigned char i_0;')
            out += self.render_block(body, side, 1)
            out.append('}')
            out.append('')
        for f in self.funcs:
            params = ', '.join('%s %s' % (tname(t, side), n) for n, t in f.params) or 'void'
            out.append('static %s %s(%s)' % (tname(f.ret, side), f.name, params))
            out.append('{')
            out += self.render_func_head(f, side)
            out += self.render_block(f.body, side, 1)
            out.append('    return %s;' % f.result.render(side))
            out.append('}')
            out.append('')
        ul = 'unsigned long' if side == 'target' else 'uint32_t'
        out.append('static void mix(%s v)' % ul)
        out.append('{')
        out.append('    checksum = checksum * 31u + v;')
        out.append('}')
        out.append('')
        out.append('int main(void)')
        out.append('{')
        out += self.render_func_head(self.main, side)
        out += self.render_block(self.main.body, side, 1)
        # checksum of every global
        out.append('    checksum = 0;')
        mix = []
        for n, t in self.globals:
            mix.append(n)
        for n, t, k in self.arrays:
            mix += ['%s[%d]' % (n, i) for i in range(k)]
        for tag, fields, inst, alen in self.structs:
            mix += ['%s.%s' % (inst, f) for f, _ in fields]
            mix += ['%sa[%d].%s' % (inst, i, f) for i in range(alen) for f, _ in fields]
        mix += self.xmix
        ul = 'unsigned long' if side == 'target' else 'uint32_t'
        for m in mix:
            out.append('    mix((%s)%s);' % (ul, m))
        if side == 'host':
            out.append('    printf("%lu\\n", (unsigned long)checksum);')
            out.append('    return 0;')
        else:
            out.append('    for (;;)')
            out.append('        ;')
        out.append('}')
        self.r.setstate(state)
        return '\n'.join(out) + '\n'


def is_small(chip):
    return chip.startswith('QL12')


# --plain leaves the further forms out (the programs seeds gave before them);
# --features limits them.
FEATURES = [None]
# --size small: programs for the chips of little program memory and RAM.
SIZE = ['default']
# --calls: calls of reading functions inside expressions.
CALLS = [False]


def new_gen(seed, chip):
    g = Gen(seed, is_small(chip), SIZE[0])
    if FEATURES[0] is not None:
        g.features &= FEATURES[0]
    return g


def program(seed, chip, skip=()):
    g = new_gen(seed, chip)
    g.generate()
    g.skip = set(skip)
    return g.render('target'), g.render('host')


def count_statements(seed, chip):
    g = new_gen(seed, chip)
    g.generate()
    g.render('target')
    return g.sid


# ------------------------------------------------------------------ running

def run(cmd, cwd, timeout=120):
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout)
        return p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired:
        return -1, 'timeout: ' + ' '.join(cmd)


HOST_CC = ['gcc']


def host_checksum(host, d):
    """The checksum the host build of a program prints: (True, value), or
    (False, what went wrong)."""
    with open(os.path.join(d, 'h.c'), 'w') as f:
        f.write(host)
    rc, out = run(HOST_CC + ['-std=c99', '-O1', '-w', '-o', 'h', 'h.c'], d)
    if rc != 0:
        return False, out
    rc, out = run(['./h'], d)
    if rc != 0:
        return False, out
    return True, int(out.strip())


def build_target(korrin, chip, opt, target, d):
    """Writes the chip's program into d as p.c and builds it there with
    korrin, optimised or not: (status, output)."""
    with open(os.path.join(d, 'p.c'), 'w') as f:
        f.write(target)
    args = [korrin, '--chip=' + chip, '--output=intel']
    if not opt:
        args.append('--opt=none')
    elif os.environ.get('QEL_E2E_ASMOPT') == 'off':
        # as the end-to-end tests do: the default without the assembler's
        # optimisation
        args.append('--opt=default,-asm')
    return run(args + ['p.c'], d)


def check(seed, chip, opt, build, keep, skip=(), expected=None):
    """Returns (status, detail): status 'ok', 'fail' (wrong checksum),
    'build' (korrin refused or failed), 'sim' (did not finish), 'deep'
    (the return stack overflowed where korrin warned that the calls need
    more levels than the chip has, message 1393). `expected` is the host
    build's checksum when the caller has it already (found by
    host_checksum)."""
    target, host = program(seed, chip, skip)
    build = os.path.abspath(build)
    korrin = os.path.join(build, 'stage', 'bin', 'korrin')
    sim = os.path.join(build, 'testbin', 'qel_sim')
    with tempfile.TemporaryDirectory(prefix='randprog') as d:
        if expected is None:
            ok, expected = host_checksum(host, d)
            if not ok:
                return 'host', expected
        else:
            with open(os.path.join(d, 'h.c'), 'w') as f:
                f.write(host)
        rc, out = build_target(korrin, chip, opt, target, d)
        status, detail = 'ok', ''
        if rc != 0:
            # The message numbers only: a line of source echoed above a
            # message ("    56:\t...") may hold a parenthesised constant.
            errors = [l for l in out.splitlines() if not re.match(r'\s+\d+:\t', l) and '(warning)' not in l and '(908)' not in l]
            status, detail = 'build', ' '.join(sorted(set(re.findall(r'\((\d+)\)', '\n'.join(errors))))) + '\n' + out
        else:
            rc, sout = run([sim, '--chip=' + chip, '--sym=p.sym', '--cycles=20000000', '--read=_checksum:4', 'p.hex'], d)
            m = re.search(r'_checksum = 0x([0-9A-Fa-f]+)', sout)
            warned = [l for l in out.splitlines() if '(1393)' in l]
            if warned and 'return stack overflow' in sout:
                status, detail = 'deep', warned[0]
            elif rc != 0 or not m or 'idle loop' not in sout:
                status, detail = 'sim', sout
            elif int(m.group(1), 16) != expected:
                status, detail = 'fail', 'expected 0x%08X, got 0x%s' % (expected, m.group(1))
        if status != 'ok' and keep:
            name = '%s-%d-%s' % (chip, seed, 'O' if opt else 'noO')
            os.makedirs(keep, exist_ok=True)
            shutil.copy(os.path.join(d, 'p.c'), os.path.join(keep, name + '.c'))
            shutil.copy(os.path.join(d, 'h.c'), os.path.join(keep, name + '.host.c'))
        return status, detail


# What a sanitized program prints when one of its checks fires.
SANITIZER_REPORT = re.compile(r'(Sanitizer|runtime error:)')


def check_build(seed, chip, opt, build, keep):
    """Builds the program of `seed` for `chip` and checks the build alone:
    (status, detail) as check() gives them, 'ok' or 'build'."""
    target, _ = program(seed, chip)
    korrin = os.path.join(os.path.abspath(build), 'stage', 'bin', 'korrin')
    with tempfile.TemporaryDirectory(prefix='randprog') as d:
        rc, out = build_target(korrin, chip, opt, target, d)
        missing = [n for n in ('p.hex', 'p.sym')
                   if not os.path.isfile(os.path.join(d, n)) or os.path.getsize(os.path.join(d, n)) == 0]
        status, detail = 'ok', ''
        if rc != 0:
            status, detail = 'build', 'status %d\n%s' % (rc, out)
        elif SANITIZER_REPORT.search(out):
            status, detail = 'build', 'sanitizer report\n' + out
        elif missing:
            status, detail = 'build', 'no %s\n%s' % (' '.join(missing), out)
        if status != 'ok' and keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(os.path.join(d, 'p.c'),
                        os.path.join(keep, '%s-%d-%s.c' % (chip, seed, 'O' if opt else 'noO')))
        return status, detail


def seeds_of(text):
    out = []
    for part in text.split(','):
        if '-' in part:
            a, b = part.split('-')
            out += range(int(a), int(b) + 1)
        else:
            out.append(int(part))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--build', default='build/release')
    ap.add_argument('--cc', default='gcc', help='the host C compiler')
    ap.add_argument('--chips', default='QL14C80,QL14EC13,QL12C20')
    ap.add_argument('--seeds', default='1-10')
    ap.add_argument('--opt', default='both', choices=['both', 'on', 'off'])
    ap.add_argument('--keep')
    ap.add_argument('-j', type=int, default=4)
    ap.add_argument('--print', type=int)
    ap.add_argument('--chip', default='QL14C80')
    ap.add_argument('--host', action='store_true')
    ap.add_argument('-v', action='store_true')
    ap.add_argument('--reduce', type=int, help='leave out statements of this seed while it still fails as before')
    ap.add_argument('--skip', default='', help='statements left out (numbers, with --print)')
    ap.add_argument('--plain', action='store_true', help='none of the further forms (%s)' % ', '.join(EXTRAS))
    ap.add_argument('--features', help='only these further forms (comma-separated)')
    ap.add_argument('--calls', action='store_true',
                    help='calls of functions that only read inside expressions, their arguments holding '
                         'comparisons and logical values, beside other calls and run-time routines')
    ap.add_argument('--size', default='default', choices=['default', 'small'],
                    help='small: fewer globals and functions, smaller arrays and shallower calls, '
                         'for QL12C20, QL14C80 and QL14EC13')
    ap.add_argument('--build-only', action='store_true',
                    help='build each program once a chip (optimisation alternating over the seeds) '
                         'and check the build; no host build, no simulator run')
    a = ap.parse_args()
    SIZE[0] = a.size
    CALLS[0] = a.calls
    if a.plain:
        FEATURES[0] = set()
    elif a.features:
        FEATURES[0] = set(a.features.split(','))
    skip = [int(x) for x in a.skip.split(',') if x]
    HOST_CC[0] = a.cc
    if a.print is not None:
        t, h = program(a.print, a.chip, skip)
        sys.stdout.write(h if a.host else t)
        return 0
    if a.reduce is not None:
        opt = a.opt != 'off'
        status, detail = check(a.reduce, a.chip, opt, a.build, None)
        if status == 'ok':
            print('seed %d passes' % a.reduce)
            return 0
        kind = detail.splitlines()[0] if status == 'build' else ''
        skip = set(skip)
        # leave out the outermost statements first: later ones go with them
        for sid in range(1, count_statements(a.reduce, a.chip) + 1):
            if sid in skip:
                continue
            st, de = check(a.reduce, a.chip, opt, a.build, None, skip | {sid})
            if st == status and (status != 'build' or de.splitlines()[0] == kind):
                skip.add(sid)
        print('--skip=' + ','.join(map(str, sorted(skip))))
        t, h = program(a.reduce, a.chip, skip)
        sys.stdout.write(t)
        return 0
    opts = {'both': [True, False], 'on': [True], 'off': [False]}[a.opt]
    seeds = seeds_of(a.seeds)
    pairs = [(s, c) for s in seeds for c in a.chips.split(',')]
    if a.build_only:
        # One setting a seed: alternating, so that both roads of the code
        # generator see half of the programs.
        def settings(i):
            return opts if a.opt != 'both' else [i % 2 == 0]
        jobs = [(s, c, o) for i, s in enumerate(seeds) for c in a.chips.split(',') for o in settings(i)]
    else:
        jobs = [(s, c, o) for s, c in pairs for o in opts]

    # The host build of a program is the same for both optimisation
    # settings: it is compiled and run once, then each setting is checked
    # against it.
    def check_pair(s, c):
        _, host = program(s, c, ())
        with tempfile.TemporaryDirectory(prefix='randprog') as d:
            ok, expected = host_checksum(host, d)
        if not ok:
            return [(o, ('host', expected)) for o in opts]
        return [(o, check(s, c, o, a.build, a.keep, expected=expected)) for o in opts]

    def build_one(s, c, o):
        return [(o, check_build(s, c, o, a.build, a.keep))]

    bad = deep = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.j) as ex:
        if a.build_only:
            futures = {ex.submit(build_one, s, c, o): (s, c) for s, c, o in jobs}
        else:
            futures = {ex.submit(check_pair, s, c): (s, c) for s, c in pairs}
        for fut in concurrent.futures.as_completed(futures):
            s, c = futures[fut]
            for o, (status, detail) in fut.result():
                if status == 'deep':
                    deep += 1
                    if a.v:
                        print('DEEP seed %d %s %s: %s' % (s, c, 'opt' if o else 'noopt', detail))
                elif status != 'ok':
                    bad += 1
                    first = detail.strip().splitlines()[0] if detail.strip() else ''
                    print('%s seed %d %s %s: %s' % (status.upper(), s, c, 'opt' if o else 'noopt', first))
                    if a.v:
                        print(detail)
    if deep:
        print('%d of %d runs overflowed the return stack as korrin warned (message 1393)' % (deep, len(jobs)))
    print('%d of %d %s failed' % (bad, len(jobs), 'builds' if a.build_only else 'runs'))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
