#!/usr/bin/env python3
"""Builds, or puts back, a deterministic source tree for the benchmarks.

Every run gives the same names, sizes, contents and last-write times, so results from different
runs and machines compare. An existing tree is repaired rather than rebuilt: missing or resized
files are rewritten and every file's time is set again, which undoes what a benchmark touched.
"""
import argparse
import os
import random

BASE_TIME_NS = 1_600_000_000 * 1_000_000_000
FAN_OUT = 10
MIB = 1 << 20


def folder_paths(count):
    """Breadth-first folder tree with FAN_OUT children per folder: a few levels for thousands."""
    paths = [""]
    parent = 0
    while len(paths) <= count:
        for child in range(FAN_OUT):
            if len(paths) > count:
                break
            paths.append(os.path.join(paths[parent], "d%02d" % child))
        parent += 1
    return paths  # paths[0] is the root itself


def file_time_ns(index):
    # Whole seconds apart plus an odd nanosecond part, so a copy must keep times exactly.
    return BASE_TIME_NS + index * 1_000_000_000 + (index * 7_654_321) % 1_000_000_000


def write_if_needed(path, size, make_content):
    try:
        if os.lstat(path).st_size == size:
            return
    except FileNotFoundError:
        pass
    with open(path, "wb") as out:
        make_content(out)


def small_tree(root, files, folders, max_size):
    rng = random.Random(20260101)
    pool = rng.randbytes(256 * 1024)
    paths = folder_paths(folders)
    for path in paths:
        os.makedirs(os.path.join(root, path), exist_ok=True)
    for index in range(files):
        size = rng.randrange(max_size + 1)
        offset = (index * 7919) % (len(pool) - max_size)
        path = os.path.join(root, paths[index % len(paths)], "f%06d.dat" % index)
        write_if_needed(path, size, lambda out: out.write(pool[offset : offset + size]))
        os.utime(path, ns=(file_time_ns(index), file_time_ns(index)))


def big_tree(root, files, size_mib):
    block = random.Random(20260102).randbytes(MIB)
    os.makedirs(root, exist_ok=True)

    def content(index):
        def write(out):
            for chunk in range(size_mib):
                # A distinct head per MiB keeps every block of every file unique.
                out.write(b"%08d%08d" % (index, chunk) + block[16:])

        return write

    for index in range(files):
        path = os.path.join(root, "big%03d.bin" % index)
        write_if_needed(path, size_mib * MIB, content(index))
        os.utime(path, ns=(file_time_ns(index), file_time_ns(index)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--folders", type=int, default=0, help="folders below the root")
    parser.add_argument("--max-size", type=int, default=4096, help="bytes, small files")
    parser.add_argument("--size-mib", type=int, default=0, help="when set: big files of this size")
    args = parser.parse_args()
    if args.size_mib:
        big_tree(args.root, args.files, args.size_mib)
    else:
        small_tree(args.root, args.files, args.folders, args.max_size)


if __name__ == "__main__":
    main()
