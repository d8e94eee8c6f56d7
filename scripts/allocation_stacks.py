#!/usr/bin/env python3
"""Groups the allocation stacks written by `kernelworks --trace-allocations FILE` and names their functions.

usage: scripts/allocation_stacks.py FILE [--depth N] [--top N]

Prints, for each distinct call path (its first N frames outside the standard library), how many
allocations it made and how many that is per traced frame, the most frequent first.
"""
import argparse
import collections
import os
import subprocess
import sys

# Frames inside the allocator and the standard containers say nothing about who asked.
NOISE = ("operator new", "std::", "__gnu_cxx::", "void std::", "__libc_", "_start", "??")


def read_trace(path):
    """The number of traced frames, the allocations made in each, and every stack with its frame."""
    frames, stacks, current = 0, [], []
    per_frame = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("# frame"):
                frames += 1
                per_frame.append(0)
            elif not line:
                if current:
                    stacks.append((frames, tuple(current)))
                    if per_frame:
                        per_frame[-1] += 1
                current = []
            else:
                module, _, offset = line.rpartition(" +")
                current.append((module, offset))
    return frames, per_frame, stacks


def short(name):
    """A function's name without its argument lists and template arguments, which say little here."""
    name = name.replace("(anonymous namespace)", "{anon}")
    out, depth = [], 0
    for ch in name:
        if ch in "(<":
            if depth == 0:
                out.append("()" if ch == "(" else "<>")
            depth += 1
        elif ch in ")>" and depth > 0:
            depth -= 1
        elif depth == 0:
            out.append(ch)
    return "".join(out)


def resolve(stacks):
    by_module = collections.defaultdict(set)
    for _, stack in stacks:
        for module, offset in stack:
            by_module[module].add(offset)
    names = {}
    for module, offsets in by_module.items():
        offsets = sorted(offsets)
        if not os.path.exists(module):
            for o in offsets:
                names[(module, o)] = "%s %s" % (os.path.basename(module), o)
            continue
        out = subprocess.run(["addr2line", "-f", "-C", "-e", module] + offsets,
                             capture_output=True, text=True, check=False).stdout.splitlines()
        for i, o in enumerate(offsets):
            fn = out[2 * i] if 2 * i < len(out) else "??"
            where = out[2 * i + 1] if 2 * i + 1 < len(out) else "??"
            if fn == "??":
                fn = "%s %s" % (os.path.basename(module), o)
            names[(module, o)] = "%s  [%s]" % (short(fn), os.path.basename(where.split(" ")[0]))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("trace")
    parser.add_argument("--depth", type=int, default=5, help="frames of each path shown and grouped on")
    parser.add_argument("--top", type=int, default=25, help="paths shown")
    args = parser.parse_args()
    try:
        frames, per_frame, stacks = read_trace(args.trace)
    except OSError as e:
        sys.exit("allocation_stacks.py: %s: %s" % (args.trace, e.strerror))
    if frames == 0:
        sys.exit("allocation_stacks.py: %s: no traced frames (was it written by --trace-allocations?)" % args.trace)
    names = resolve(stacks)
    paths = collections.Counter()
    frames_of = collections.defaultdict(set)
    for frame, stack in stacks:
        named = [names[f] for f in stack]
        kept = [n for n in named if not n.startswith(NOISE)] or named
        key = tuple(kept[:args.depth])
        paths[key] += 1
        frames_of[key].add(frame)
    ordered = sorted(per_frame)
    print("%d allocations in %d traced frames: %.2f a frame, median %d, max %d" %
          (len(stacks), frames, len(stacks) / frames, ordered[len(ordered) // 2], ordered[-1]))
    for path, count in paths.most_common(args.top):
        print("\n%6d  %.3f a frame, in %.1f%% of the frames" %
              (count, count / frames, 100.0 * len(frames_of[path]) / frames))
        for n in path:
            print("        " + n)


if __name__ == "__main__":
    main()
