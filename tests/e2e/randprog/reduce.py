#!/usr/bin/env python3
"""Shrinks a generated program while a test still holds.

    reduce.py FILE.c TEST_COMMAND...

TEST_COMMAND runs with the candidate as its last argument and must exit 0
while the candidate still shows the fault. Statement lines (one statement
ending in ';' on a line of its own) are removed one at a time, then
sub-expressions are replaced by 0 where that keeps the fault. The result is
written to FILE.min.c.
"""
import re
import subprocess
import sys
import tempfile
import os


def holds(lines, cmd):
    with tempfile.NamedTemporaryFile('w', suffix='.c', delete=False, dir='.') as f:
        f.write('\n'.join(lines) + '\n')
        name = f.name
    try:
        return subprocess.run(cmd + [name], capture_output=True, timeout=120).returncode == 0
    except subprocess.TimeoutExpired:
        return False
    finally:
        os.unlink(name)


def removable(line):
    s = line.strip()
    return s.endswith(';') and '{' not in s and '}' not in s and not s.startswith('return') \
        and not s.startswith('case') and not s.startswith('default') and 'checksum' not in s \
        and not re.match(r'^(static |struct |signed |unsigned |int |long |short |volatile )', s)


def paren_spans(line):
    """Spans of parenthesised sub-expressions, longest first."""
    stack, spans = [], []
    for i, ch in enumerate(line):
        if ch == '(':
            stack.append(i)
        elif ch == ')' and stack:
            spans.append((stack.pop(), i + 1))
    spans.sort(key=lambda s: s[0] - s[1])
    return spans


def main():
    path, cmd = sys.argv[1], sys.argv[2:]
    lines = open(path).read().split('\n')
    if not holds(lines, cmd):
        print('the test does not hold on the input')
        return 1
    changed = True
    while changed:
        changed = False
        i = 0
        while i < len(lines):
            if removable(lines[i]):
                cand = lines[:i] + lines[i + 1:]
                if holds(cand, cmd):
                    lines = cand
                    changed = True
                    continue
            i += 1
        for i in range(len(lines)):
            if not removable(lines[i]) and not lines[i].strip().startswith(('if', 'switch', 'return')):
                continue
            tried = set()
            progress = True
            while progress:
                progress = False
                for a, b in paren_spans(lines[i]):
                    text = lines[i][a:b]
                    if len(text) <= 3 or text in tried or a == 0 or not re.search(r'[\w)\]]', lines[i][a - 1] or ' ') is None and False:
                        continue
                    tried.add(text)
                    # keep calls' argument lists and casts' type names
                    if re.match(r'^\((unsigned |signed |short |long |int|char|struct)', text) and text.count('(') == 1:
                        continue
                    cand_line = lines[i][:a] + '(0)' + lines[i][b:]
                    cand = lines[:i] + [cand_line] + lines[i + 1:]
                    if holds(cand, cmd):
                        lines = cand
                        progress = changed = True
                        break
    out = path[:-2] + '.min.c'
    open(out, 'w').write('\n'.join(lines) + '\n')
    print(out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
