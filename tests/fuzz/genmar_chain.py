#!/usr/bin/env python3
"""Record-level fuzzing of genmar, its output checked by the assembler and linker.

Valid intermediate-code files (the seeds) are mutated a record or a token at
a time: records dropped, duplicated, swapped, moved or cut short, the file
truncated, numbers and names changed or exchanged, records of another seed
spliced in. Each mutant goes through genmar (with the C and p-code libraries
a build gives it); when genmar reports success, its assembly goes through
vessik and the object through brolk with a start-up module. A run fails when

  - genmar exits 0 and vessik or brolk refuses what it wrote (genmar let a
    malformed input through),
  - genmar fails and leaves an output under the output's name,
  - genmar is killed by a signal, reports a sanitizer error or hangs.

Each failing input is kept in the artifact directory with the messages that
showed it.

  genmar_chain.py --stage=DIR --seeds=DIR [--seeds=DIR...] [--programs=DIR]
                  [--seconds=N] [--runs=N] [--seed=R] [--timeout=S]
                  [--artifacts=DIR] [--chip=QL14C80]

--programs makes further seeds from the C programs of a directory (korrin
--pass1, the parser's words of a build). Exit status 0 when no run failed.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

SANITIZER = re.compile(r"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer")


def records(text):
    """The file's lines grouped into records: a "[" record runs to the "]"
    that closes it, other lines ("{", "}", line markers) stand alone. The
    version line is the first record."""
    lines = text.split("\n")
    out, cur, depth = [], [], 0
    for line in lines:
        cur.append(line)
        if line.startswith("[;"):
            toks = []
        else:
            toks = line.split()
        for t in toks:
            if t.startswith("[") and len(t) > 1:
                depth += 1
            elif t == "]":
                depth -= 1
        if depth <= 0:
            out.append("\n".join(cur))
            cur, depth = [], 0
    if cur:
        out.append("\n".join(cur))
    return out


NUMBER = re.compile(r"^-?\d+[A-Z]*$")
NAME = re.compile(r"^_?[A-Za-z_][A-Za-z0-9_@?]*$")


class Mutator:
    def __init__(self, rng, seeds):
        self.rng = rng
        self.seeds = seeds

    def tokens(self, recs):
        """(record index, token index, token) of every token of the body records."""
        out = []
        for i in range(1, len(recs)):
            for j, t in enumerate(recs[i].split(" ")):
                out.append((i, j, t))
        return out

    def set_token(self, recs, i, j, value):
        parts = recs[i].split(" ")
        parts[j] = value
        recs[i] = " ".join(parts)

    def step(self, recs):
        r = self.rng
        n = len(recs)
        if n < 2:
            return
        k = r.randrange(12)
        i = r.randrange(1, n)
        if k == 0:  # drop a record
            del recs[i]
        elif k == 1:  # duplicate a record
            recs.insert(r.randrange(1, n + 1), recs[i])
        elif k == 2:  # swap two records
            j = r.randrange(1, n)
            recs[i], recs[j] = recs[j], recs[i]
        elif k == 3:  # cut the file after a record, or inside one
            del recs[i + 1:]
            if r.randrange(2):
                recs[i] = recs[i][: r.randrange(len(recs[i]) + 1)]
        elif k == 4:  # cut a record short
            recs[i] = recs[i][: r.randrange(len(recs[i]) + 1)]
        elif k == 5:  # splice a record of another seed
            other = records(r.choice(self.seeds) or "")
            if len(other) > 1:
                recs.insert(r.randrange(1, n + 1), other[r.randrange(1, len(other))])
        else:
            toks = self.tokens(recs)
            if not toks:
                return
            ti, tj, t = r.choice(toks)
            numbers = [x for x in toks if NUMBER.match(x[2])]
            names = [x for x in toks if NAME.match(x[2])]
            if k in (6, 7) and numbers:  # change a number
                ti, tj, t = r.choice(numbers)
                v = int(re.match(r"-?\d+", t).group(0))
                v = r.choice([v + 1, v - 1, 0, 1, 2, 255, 256, 65535, 65536, -1, 2147483647, v * 2, r.randrange(100)])
                self.set_token(recs, ti, tj, str(v))
            elif k in (8, 9) and names:  # exchange a name for another of the file, or a new one
                ti, tj, t = r.choice(names)
                other = r.choice(names)[2] if r.randrange(4) else "_fz%d" % r.randrange(10)
                self.set_token(recs, ti, tj, other)
            elif k == 10:  # drop a token
                self.set_token(recs, ti, tj, "")
            else:  # repeat a token
                self.set_token(recs, ti, tj, t + " " + t)

    def mutate(self, text):
        recs = records(text)
        for _ in range(1 + self.rng.randrange(3)):
            self.step(recs)
        return "\n".join(recs)


def run(argv, cwd, timeout):
    """(status, output text, hung); status is negative for a signal."""
    try:
        p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=timeout)
        return p.returncode, p.stdout.decode("latin-1"), False
    except subprocess.TimeoutExpired as e:
        return -9, (e.stdout or b"").decode("latin-1"), True


def only_external(link_output, text):
    """The link failed only on names the input declares and never defines
    (a function without a body, as C declares one that another module or
    an object file gives): no fault of genmar's."""
    if set(re.findall(r"\((\d+)\)", link_output)) != {"500"}:
        return False
    declared = set(re.findall(r"\[v (\S+) ", text))
    names = re.findall(r"(\S+?)\(", link_output.split("(500)", 1)[1])
    # "?name" and "??name" are the function's frame symbols.
    return bool(names) and all(n.lstrip("?") in declared for n in names)


class Chain:
    """genmar, vessik and brolk with the words a build of one chip gives them."""

    def __init__(self, stage, chip, work, timeout):
        self.stage, self.chip, self.work, self.timeout = stage, chip, work, timeout
        self.bin = os.path.join(stage, "bin")
        # The words come from the driver itself, for a program with a
        # function call into each library.
        probe = os.path.join(work, "probe")
        os.makedirs(probe)
        with open(os.path.join(probe, "p.c"), "w") as f:
            f.write("#include <string.h>\nchar b[8];\nvoid main(void) { strcpy(b, \"ab\"); }\n")
        status, text, _ = run([os.path.join(self.bin, "korrin"), "--chip=" + chip, "-V", "p.c"], probe, 120)
        if status != 0:
            sys.exit("genmar_chain: the probe build failed:\n" + text)
        self.genmar = self.vessik = self.brolk = None
        for line in text.splitlines():
            w = line.split()
            if not w:
                continue
            prog = os.path.basename(w[0])
            if prog == "genmar" and any(x.startswith("-A") and x.endswith(".as") for x in w):
                self.genmar = w
            elif prog == "vessik" and "-op.obj" in w:
                self.vessik = w
            elif prog == "brolk" and self.brolk is None:
                self.brolk = w
        if not (self.genmar and self.vessik and self.brolk):
            sys.exit("genmar_chain: no genmar, vessik or brolk line in the probe build:\n" + text)
        # The options, then the input, then the libraries: genmar takes
        # every word after the first file name as a file.
        words = [x for x in self.genmar[1:] if not x.startswith("-D") and not x.startswith("-A") and x != "p.tov"]
        self.genmar = [os.path.join(self.bin, "genmar")] + [x for x in words if x.startswith("-")]
        self.libraries = [x for x in words if not x.startswith("-")]
        self.vessik = [os.path.join(self.bin, "vessik")] + [x for x in self.vessik[1:] if x not in ("p.as", "-op.obj")]
        # The options, the output, then the start-up module and the object.
        self.brolk = [os.path.join(self.bin, "brolk")] + [
            x for x in self.brolk[1:] if x.startswith("-") and not x.startswith("-M") and not x.startswith("-h")]
        self.brolk += ["-ol.obj", os.path.join(probe, "startup.obj")]

    def seed_from(self, source, into):
        """Intermediate code of one C program, or None when the front end refuses it."""
        d = os.path.join(self.work, "front")
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        for e in os.listdir(os.path.dirname(source)):
            if e.endswith(".h"):
                shutil.copy(os.path.join(os.path.dirname(source), e), d)
        shutil.copy(source, d)
        base = os.path.basename(source)
        status, _, _ = run([os.path.join(self.bin, "korrin"), "--chip=" + self.chip, "--pass1", base], d, 120)
        tov = os.path.join(d, base[:-2] + ".tov")
        if status != 0 or not os.path.exists(tov):
            return None
        with open(tov, encoding="latin-1") as f:
            return f.read()

    def check(self, text, d):
        """None when the chain holds for this input, else what went wrong."""
        with open(os.path.join(d, "m.tov"), "w", encoding="latin-1") as f:
            f.write(text)
        status, out, hung = run(self.genmar + ["-Am.as", "m.tov"] + self.libraries, d, self.timeout)
        if hung:
            return "genmar hangs\n" + out
        if status < 0 or SANITIZER.search(out):
            return "genmar crashes (status %d)\n%s" % (status, out)
        if status != 0:
            if os.path.exists(os.path.join(d, "m.as")):
                return "genmar fails and leaves m.as\n" + out
            return None
        status, vout, _ = run(self.vessik + ["-om.obj", "m.as"], d, self.timeout)
        if status != 0:
            return "genmar succeeds but vessik refuses its output\n" + out + vout
        if "(1091)" in out:
            return None  # no main function (a warning): the start-up module cannot link
        status, lout, _ = run(self.brolk + ["m.obj"], d, self.timeout)
        if status != 0 and not only_external(lout, text):
            return "genmar succeeds but brolk refuses its output\n" + out + lout
        return None


def failure_kind(why):
    """The first line of a failure and the message numbers it shows: a
    reduced input must fail the same way."""
    return why.splitlines()[0], sorted(set(re.findall(r"\((\d+)\)", why)) - {"520", "746", "757", "1091"})


def reduce(chain, text, d):
    """The input cut down, line by line and then token by token, as long as
    it fails the same way."""
    os.makedirs(d, exist_ok=True)
    why = chain.check(text, d)
    if not why:
        return text, None
    kind = failure_kind(why)

    def fails(t):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        w = chain.check(t, d)
        return w is not None and failure_kind(w) == kind

    lines = text.split("\n")
    n = max(1, len(lines) // 2)
    while n >= 1:
        i = 1
        while i < len(lines):
            t = lines[:i] + lines[i + n:]
            if fails("\n".join(t)):
                lines = t
            else:
                i += n
        n //= 2
    for li in range(1, len(lines)):
        toks = lines[li].split(" ")
        j = 0
        while j < len(toks):
            t = toks[:j] + toks[j + 1:]
            if fails("\n".join(lines[:li] + [" ".join(t)] + lines[li + 1:])):
                toks = t
                lines[li] = " ".join(t)
            else:
                j += 1
    text = "\n".join(lines)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return text, chain.check(text, d)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--stage", required=True)
    ap.add_argument("--seeds", action="append", default=[])
    ap.add_argument("--programs")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--runs", type=int, default=0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=30)
    ap.add_argument("--artifacts", default="genmar-chain-artifacts")
    ap.add_argument("--chip", default="QL14C80")
    ap.add_argument("--max-failures", type=int, default=5)
    ap.add_argument("--reduce", help="cut a failing input down to the lines and tokens that make it fail")
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="qelchain")
    try:
        chain = Chain(os.path.abspath(a.stage), a.chip, work, a.timeout)
        if a.reduce:
            with open(a.reduce, encoding="latin-1") as f:
                text, why = reduce(chain, f.read(), os.path.join(work, "run"))
            sys.stdout.write(text + "\n")
            print(why or "genmar_chain: the input does not fail", file=sys.stderr)
            return 1 if why else 0
        seeds = []
        for d in a.seeds:
            for e in sorted(os.listdir(d)):
                if e.endswith(".tov"):
                    with open(os.path.join(d, e), encoding="latin-1") as f:
                        seeds.append(f.read())
        if a.programs:
            for e in sorted(os.listdir(a.programs)):
                if e.endswith(".c"):
                    t = chain.seed_from(os.path.join(a.programs, e), work)
                    if t:
                        seeds.append(t)
        if not seeds:
            sys.exit("genmar_chain: no seeds")
        rng = random.Random(a.seed)
        m = Mutator(rng, seeds)
        run_dir = os.path.join(work, "run")
        start = time.time()
        runs = failures = dropped = 0
        checked = set()
        while True:
            if a.runs and runs >= a.runs:
                break
            if not a.runs and time.time() - start >= a.seconds:
                break
            shutil.rmtree(run_dir, ignore_errors=True)
            os.makedirs(run_dir)
            # A seed is checked the first time it is drawn: one that does not
            # build as it stands (a program written to be refused, or for
            # another family) leaves the pool.
            pick = rng.randrange(len(seeds))
            if pick not in checked:
                checked.add(pick)
                if chain.check(seeds[pick], run_dir):
                    seeds[pick] = None
                    dropped += 1
                if dropped == len(seeds):
                    sys.exit("genmar_chain: no seed builds as it stands")
                continue
            if seeds[pick] is None:
                continue
            text = m.mutate(seeds[pick])
            why = chain.check(text, run_dir)
            runs += 1
            if why:
                failures += 1
                os.makedirs(a.artifacts, exist_ok=True)
                keep = os.path.join(a.artifacts, "fail-%d.tov" % runs)
                with open(keep, "w", encoding="latin-1") as f:
                    f.write(text)
                with open(keep + ".txt", "w", encoding="latin-1") as f:
                    f.write(why)
                print("genmar_chain: run %d: %s\n  input kept as %s" % (runs, why[:1500], keep), file=sys.stderr)
                if failures >= a.max_failures:
                    break
        print("genmar_chain: %d runs, %d failures (%d of %d seeds checked, %d of them left out)" %
              (runs, failures, len(checked), len(seeds), dropped))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
