#!/usr/bin/env python3
"""Writes a large stand-in for the game's scenario data, for timing the update of a
game data file of tens of MiB:

    make-large-med.py OUT [SIZE]      SIZE in bytes, default 25165824 (24 MiB)

The file is built like resources/payload-src/md_scr2.med ("MED2", a header, a
directory, tables on multiples of four), only with many scene packs, one after
another until SIZE is reached. Each pack holds what a real one holds (by size about
45 % text, 20 % voice records, 25 % masks, the rest commands and padding):

  texts     Shift-JIS lines recombined from the phrases of the stand-in's own
            script, with speakers' brackets, each ended by NUL, behind a table of
            4-byte offsets
  commands  a scene's command stream: short opcodes with small operands
  voices    24-byte records: line number, voice file stem, length, a position that
            walks, a time that grows, a 32-bit key that does not repeat
  masks     a picture's alpha mask: rows of zeros with a shape in the middle
  padding   zeros up to the next 4 KiB, where the game reads from

A pseudo-random generator of its own (xorshift) makes the same bytes on every run
and every Python version.
"""

import importlib.util
import os
import struct
import sys

DEFAULT_SIZE = 24 << 20


class XorShift:
    def __init__(self, seed):
        self.x = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.x
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.x = x
        return x

    def below(self, n):
        return self.next() % n


def phrases():
    """The phrases of the stand-in's script, cut after each 、 and 。."""
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "resources", "payload-src", "make-med.py")
    spec = importlib.util.spec_from_file_location("make_med", path)
    med = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(med)
    texts = [text for scene in med.SCENES for _, text in scene[4]]
    texts += [text for _, text in med.GLOSSARY] + list(med.SYNOPSES.values())
    cut = []
    for text in texts:
        start = 0
        for i, c in enumerate(text):
            if c in "、。？！…" and i + 1 > start:
                cut.append(text[start:i + 1])
                start = i + 1
        if start < len(text):
            cut.append(text[start:])
    return [p.encode("cp932") for p in sorted(set(cut))], [s.encode("cp932") for s in med.SPEAKERS[1:]]


def texts(rng, words, speakers, count):
    lines = []
    for _ in range(count):
        line = b"".join(words[rng.below(len(words))] for _ in range(1 + rng.below(3)))
        if rng.below(3):
            line = speakers[rng.below(len(speakers))] + "「".encode("cp932") + line + "」".encode("cp932")
        lines.append(line + b"\0")
    offsets = []
    at = 4 * count
    for line in lines:
        offsets.append(at)
        at += len(line)
    return struct.pack("<%dI" % count, *offsets) + b"".join(lines)


def commands(rng, count):
    out = bytearray()
    for n in range(count):
        op = (0x01, 0x02, 0x03, 0x05, 0x10, 0x10, 0x10, 0x11, 0x12)[rng.below(9)]
        out += struct.pack("<BH", op, n if op == 0x10 else rng.below(64))
    return bytes(out + b"\xff")


def voices(rng, scene, count):
    out = bytearray()
    x = y = 0
    time = 0
    for n in range(count):
        x = max(-2000, min(2000, x + rng.below(41) - 20))
        y = max(-2000, min(2000, y + rng.below(41) - 20))
        time += 800 + rng.below(4000)
        stem = b"v%03d_%04d" % (scene % 1000, n)
        out += struct.pack("<H8shhII", n, stem, x, y, time, rng.next()) + b"\0\0"
    return bytes(out)


def mask(rng, width, height):
    rows = []
    left, right = width // 3, 2 * width // 3
    for row in range(height):
        if row < height // 4 or row >= 3 * height // 4:
            rows.append(bytes(width))
            continue
        left = max(1, min(width // 2 - 1, left + rng.below(5) - 2))
        right = max(width // 2 + 1, min(width - 1, right + rng.below(5) - 2))
        edge = bytes(0x40 + rng.below(0xC0) for _ in range(4))
        rows.append(bytes(left) + edge + b"\xff" * (right - left - 8) + edge[::-1] + bytes(width - right))
    return b"".join(rows)


def pad(data, to):
    return data + bytes(-len(data) % to)


def build(size):
    rng = XorShift(0x4D454432)
    words, speakers = phrases()
    header_size = 16 + 8 * 1
    body = bytearray()
    scene = 0
    while header_size + len(body) < size:
        lines = 400 + rng.below(400)
        pack = pad(texts(rng, words, speakers, lines), 4)
        pack += pad(commands(rng, 3 * lines), 4)
        pack += voices(rng, scene, lines)
        pack += mask(rng, 256, 32 + rng.below(96))
        body += pad(pack, 4096)
        scene += 1
    body = bytes(body[:size - header_size])
    directory = struct.pack("<II", header_size, scene)
    checksum = sum(directory + body) & 0xFFFFFFFF
    return struct.pack("<4sHHII", b"MED2", 2, 1, size, checksum) + directory + body


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    size = int(sys.argv[2]) if len(sys.argv) == 3 else DEFAULT_SIZE
    data = build(size)
    with open(sys.argv[1], "wb") as out:
        out.write(data)
    print("%s: %d bytes" % (sys.argv[1], len(data)))


if __name__ == "__main__":
    main()
