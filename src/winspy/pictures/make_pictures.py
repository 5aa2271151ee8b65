#!/usr/bin/env python3
"""Writes the window spy's pictures: the tree's stored image list (21 pictures of 16 x 16, one
".bmp" file each, back to back) and the finder's two cursors. Run once; the outputs are kept."""
import struct, sys, os

def bmp32(px):  # px: 16 rows of 16 0xRRGGBB, top row first
    rows = b''.join(b''.join(struct.pack('<BBBB', c & 255, (c >> 8) & 255, c >> 16, 0) for c in r) for r in reversed(px))
    info = struct.pack('<IiiHHIIiiII', 40, 16, 16, 1, 32, 0, 0, 0, 0, 0, 0)
    return struct.pack('<HIHHI', 0x4D42, 14 + 40 + len(rows), 0, 0, 54) + info + rows

W, K, G, D, B, L, GR, R, Y = 0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0x2F5FBF, 0x9FC0FF, 0x20A040, 0xC03030, 0xE0C020

class P:
    def __init__(s, bg=W): s.p = [[bg] * 16 for _ in range(16)]
    def rect(s, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if y in (y0, y1) or x in (x0, x1): s.p[y][x] = c
                elif fill is not None: s.p[y][x] = fill
        return s
    def box(s, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1): s.p[y][x] = c
        return s
    def dot(s, x, y, c): s.p[y][x] = c; return s
    def circle(s, cx, cy, r, c, fill=None):
        for y in range(16):
            for x in range(16):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if abs(d - r) < 0.6: s.p[y][x] = c
                elif fill is not None and d < r: s.p[y][x] = fill
        return s

def window(title=B): return P().rect(1, 2, 14, 13, K, W).box(2, 3, 13, 5, title)

pics = [
    window(D),                                                                # 0 dialog
    P(L).box(0, 12, 15, 15, B).box(1, 13, 3, 14, GR),                          # 1 desktop / task bar
    window(0x8040A0),                                                         # 2 Afx
    P().rect(0, 0, 10, 9, K, W).box(1, 1, 9, 2, B).rect(5, 6, 15, 15, K, W).box(6, 7, 14, 8, B),  # 3 MDI
    P().rect(1, 5, 14, 14, K, W).rect(1, 2, 6, 5, K, G).rect(6, 2, 11, 5, K, W),  # 4 tabs
    P().rect(1, 4, 14, 11, K, G).box(2, 5, 13, 5, W).box(2, 5, 2, 10, W),      # 5 button
    P().rect(1, 4, 14, 11, D, W).box(4, 6, 4, 9, K),                            # 6 edit
    P().box(3, 4, 12, 5, K).box(7, 6, 8, 12, K),                               # 7 static text
    P().rect(1, 1, 14, 14, D, W).box(3, 3, 5, 5, B).box(8, 3, 10, 5, B).box(3, 8, 5, 10, B).box(8, 8, 10, 10, B),  # 8 list view
    P().rect(0, 5, 15, 10, D, G).box(5, 6, 5, 9, D).box(10, 6, 10, 9, D),      # 9 header
    window(),                                                                 # 10 any window
    P().rect(1, 4, 14, 14, D).box(3, 3, 7, 4, K),                              # 11 group box
    P().rect(5, 0, 10, 15, D, G).box(6, 1, 9, 3, K).box(6, 12, 9, 14, K).box(6, 6, 9, 9, D),  # 12 scroll bar
    P().rect(0, 5, 15, 10, D, W).box(1, 6, 9, 9, GR),                          # 13 progress
    P().box(2, 2, 4, 4, B).box(3, 5, 3, 12, D).box(4, 8, 7, 8, D).box(4, 12, 7, 12, D).box(8, 7, 10, 9, B).box(8, 11, 10, 13, B),  # 14 tree
    P().rect(3, 3, 12, 12, K, W).dot(5, 7, K).dot(6, 8, K).dot(7, 9, K).dot(8, 8, K).dot(9, 7, K).dot(10, 6, K),  # 15 check box
    window().box(2, 12, 13, 12, D),                                           # 16 status bar
    P().rect(0, 4, 15, 11, D, W).box(10, 5, 14, 10, G).dot(11, 7, K).dot(12, 8, K).dot(13, 7, K).dot(12, 7, K),  # 17 combo
    P().circle(7.5, 7.5, 5, K, W).box(6, 6, 9, 9, K),                          # 18 radio
    P(G).rect(1, 4, 4, 11, D, Y).rect(6, 4, 9, 11, D, R).rect(11, 4, 14, 11, D, GR),  # 19 tool bar
    P().rect(1, 1, 14, 14, D, W).box(3, 3, 12, 3, K).box(3, 6, 12, 6, K).box(3, 9, 12, 9, K).box(3, 12, 10, 12, K),  # 20 list box
]
assert len(pics) == 21

def cur(width, bpp, xor_rows, and_rows, hot, palette=b''):
    # xor_rows, and_rows: bottom-up row bytes
    xor = b''.join(xor_rows); msk = b''.join(and_rows)
    info = struct.pack('<IiiHHIIiiII', 40, width, width * 2, 1, bpp, 0, len(xor) + len(msk), 0, 0, 0, 0)
    body = info + palette + xor + msk
    return struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', width, width, 0, 0, hot[0], hot[1], len(body), 22) + body

def finder_cross():  # 32-bit: a circle with a cross, hot spot (8, 6)... centred near it
    img = [[None] * 32 for _ in range(32)]
    cx, cy = 8, 6
    for y in range(32):
        for x in range(32):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if abs(d - 6) < 0.7 or (x == cx and abs(y - cy) <= 8) or (y == cy and abs(x - cx) <= 8): img[y][x] = 0xFF000000
            elif d < 6: img[y][x] = 0xFFFFFFFF
    xor = [b''.join(struct.pack('<I', img[y][x] or 0) for x in range(32)) for y in reversed(range(32))]
    msk = [bytes(sum((0 if img[y][x] else 1) << (7 - b) for b in range(8) for x in [i * 8 + b]) for i in range(4)) for y in reversed(range(32))]
    return cur(32, 32, xor, msk, (cx, cy))

def small_pointer():  # 1-bit arrow, hot spot (6, 0)
    arrow = [(6, 6 + min(y, 9) // 2 if y < 10 else 6) for y in range(14)]
    img = [[None] * 32 for _ in range(32)]
    for y in range(14):
        for x in range(6, 6 + (y // 1 if y < 10 else 3) + 1):
            if x < 32: img[y][x] = 1 if (x == 6 or x == 6 + (y if y < 10 else 3) or y == 9) else 0
    xor = [bytes(sum(((1 if img[y][x] == 0 else 0) << (7 - b)) for b in range(8) for x in [i * 8 + b]) for i in range(4)) for y in reversed(range(32))]
    msk = [bytes(sum(((0 if img[y][x] is not None else 1) << (7 - b)) for b in range(8) for x in [i * 8 + b]) for i in range(4)) for y in reversed(range(32))]
    return cur(32, 1, xor, msk, (6, 0), palette=struct.pack('<4B4B', 0, 0, 0, 0, 255, 255, 255, 0))

here = os.path.dirname(os.path.abspath(__file__))
open(os.path.join(here, 'spy_image_list.bin'), 'wb').write(b''.join(bmp32(p.p) for p in pics))
a, b = finder_cross(), small_pointer()
assert len(a) == 4286 and len(b) == 326, (len(a), len(b))
open(os.path.join(here, 'spy_finder.cur'), 'wb').write(a)
open(os.path.join(here, 'spy_pointer.cur'), 'wb').write(b)
