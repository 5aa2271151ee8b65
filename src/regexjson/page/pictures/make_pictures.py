#!/usr/bin/env python3
"""Writes the common-pattern tree's pattern and note pictures (16 x 16 PNG). The folder picture
is the API tree's closed folder. Run once; the outputs are kept."""
import os, struct, zlib

T, K, W, B, L, Y, D = None, 0x202020, 0xFFFFFF, 0x2F5FBF, 0x9FC0FF, 0xFFF4B0, 0x808080

def png(px):  # px: 16 rows of 16 0xRRGGBB or None (transparent)
    raw = b''.join(b'\0' + b''.join(b'\0\0\0\0' if c is None else struct.pack('>BBBB', c >> 16, (c >> 8) & 255, c & 255, 255) for c in r) for r in px)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xFFFFFFFF)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')

def canvas(): return [[T] * 16 for _ in range(16)]
def box(p, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1): p[y][x] = c
def rect(p, x0, y0, x1, y1, c, fill):
    box(p, x0, y0, x1, y1, c); box(p, x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

# Pattern: a blue tile with ".*" in white.
pattern = canvas()
rect(pattern, 1, 2, 14, 13, B, L)
box(pattern, 4, 10, 5, 11, K)                       # .
for (x, y) in [(10, 4), (10, 5), (10, 6), (10, 7), (10, 8), (8, 5), (12, 5), (9, 6), (11, 6), (8, 7), (12, 7), (9, 6)]:
    pattern[y][x] = K                               # *

# Note: a yellow page with a folded corner and text lines.
note = canvas()
rect(note, 2, 1, 13, 14, D, Y)
for y in (4, 6, 8, 10, 12): box(note, 4, y, 11 if y != 12 else 8, y, D)
box(note, 11, 1, 13, 3, T); note[1][11] = D; note[2][11] = D; note[3][11] = D; note[3][12] = D; note[3][13] = D; note[2][12] = D

here = os.path.dirname(os.path.abspath(__file__))
for name, px in (('regex_pattern.png', pattern), ('regex_note.png', note)):
    with open(os.path.join(here, name), 'wb') as f: f.write(png(px))
