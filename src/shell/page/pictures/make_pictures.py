#!/usr/bin/env python3
"""Draws the three pictures of the about page (200 x 200 PNG): the program's mark, the ink boat
on a pale moon; a script editor with a run button; a data tree under a magnifier with a finder's
cross. Shapes are signed distance fields, so edges come out smooth without a drawing library.
Run by the build: make_pictures.py <output folder>."""
import math, os, struct, sys, zlib

N = 200


def png(px):  # px: rows of (r, g, b, a) floats 0..1, top row first
    def byte(v): return max(0, min(255, int(round(v * 255))))
    raw = b''.join(b'\0' + b''.join(struct.pack('BBBB', *(byte(c) for c in p)) for p in row) for row in px)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def rgb(h): return ((h >> 16) / 255, ((h >> 8) & 255) / 255, (h & 255) / 255)


def mix(a, b, t): return tuple(x + (y - x) * t for x, y in zip(a, b))


class Canvas:
    def __init__(s): s.px = [[(0.0, 0.0, 0.0, 0.0)] * N for _ in range(N)]

    def paint(s, sdf, colour, box, alpha=1.0):
        """Lays `colour` (an (r, g, b) or a function of x, y giving one) where sdf(x, y) < 0,
        the pixel's cover from its distance to the edge; `box` bounds the work."""
        x0, y0, x1, y1 = (max(0, min(N, int(v))) for v in (box[0] - 2, box[1] - 2, box[2] + 3, box[3] + 3))
        for y in range(y0, y1):
            row = s.px[y]
            for x in range(x0, x1):
                cx, cy = x + 0.5, y + 0.5
                cover = min(1.0, max(0.0, 0.5 - sdf(cx, cy))) * alpha
                if cover <= 0: continue
                c = colour(cx, cy) if callable(colour) else colour
                r, g, b, a = row[x]
                na = cover + a * (1 - cover)
                row[x] = tuple((cc * cover + oc * a * (1 - cover)) / na for cc, oc in zip(c, (r, g, b))) + (na,)


# ---- distance fields ----
def circle(cx, cy, r): return lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded(x0, y0, x1, y1, r):
    hx, hy, mx, my = (x1 - x0) / 2, (y1 - y0) / 2, (x0 + x1) / 2, (y0 + y1) / 2
    def f(x, y):
        qx, qy = abs(x - mx) - hx + r, abs(y - my) - hy + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def stroke(points, width):
    """A line through the points, `width` thick with round ends."""
    segs = list(zip(points, points[1:]))
    return lambda x, y: min(segment_distance(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - width / 2


def polygon(points):
    edges = list(zip(points, points[1:] + points[:1]))
    def f(x, y):
        d = min(segment_distance(x, y, a[0], a[1], b[0], b[1]) for a, b in edges)
        inside = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay): inside = not inside
        return -d if inside else d
    return f


def ring(cx, cy, r, width): return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def minus(a, b): return lambda x, y: max(a(x, y), -b(x, y))


def bounds(points, pad=0):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def wave(x0, x1, y, amplitude, period, phase=0.0):
    return [(x, y + amplitude * math.sin((x - x0) / period * 2 * math.pi + phase)) for x in range(int(x0), int(x1) + 1, 3)]


# ---- the palette: ink, paper, sea and one warm accent ----
INK, INK_DEEP, SEA, SEA_PALE = rgb(0x1F3A5F), rgb(0x14263D), rgb(0x2C7DA0), rgb(0xA9D3E6)
PAPER, MOON, AMBER, LINE = rgb(0xF6F3EC), rgb(0xF3E9D2), rgb(0xE3A33B), rgb(0xC9D3DE)
CARD = (4, 4, 196, 196)


def card(c, top, bottom):
    """The rounded card every picture stands on, a soft shadow under it."""
    c.paint(rounded(CARD[0] + 1, CARD[1] + 3, CARD[2] + 1, CARD[3] + 3, 22), (0, 0, 0), (0, 0, N, N), 0.12)
    c.paint(rounded(*CARD, 22), lambda x, y: mix(top, bottom, y / N), (0, 0, N, N))


def emblem():
    c = Canvas()
    card(c, rgb(0x2B5278), INK_DEEP)
    # A few stars in the sky.
    for (x, y, r) in ((38, 40, 1.6), (160, 34, 1.3), (150, 62, 1.0), (30, 92, 1.1), (172, 110, 1.4)):
        c.paint(circle(x, y, r), MOON, (x - r, y - r, x + r, y + r), 0.8)
    # The moon, lit from the upper left.
    c.paint(circle(100, 92, 62), lambda x, y: mix(rgb(0xFFF8E6), MOON, min(1, math.hypot(x - 70, y - 60) / 110)),
            (38, 30, 162, 154))
    # The sea over the moon's lower part, and the light on it.
    sea = lambda x, y: 134 + 3 * math.sin(x / 17) - y
    c.paint(lambda x, y: max(sea(x, y), rounded(*CARD, 22)(x, y)), lambda x, y: mix(SEA, INK_DEEP, (y - 130) / 66),
            (4, 128, 196, 196))
    for i, (y, w) in enumerate(((146, 40), (158, 28), (170, 18))):
        c.paint(stroke([(100 - w, y), (100 + w, y)], 2.2), MOON, (100 - w - 2, y - 2, 100 + w + 2, y + 2), 0.55 - i * 0.12)
    # The boat: a hull with a raised bow, mast and two sails, all in ink.
    hull = [(56, 124), (146, 124), (136, 136), (70, 136)]
    c.paint(polygon(hull), INK_DEEP, bounds(hull))
    c.paint(stroke([(146, 124), (154, 115)], 3), INK_DEEP, (140, 110, 158, 128))
    c.paint(stroke([(100, 121), (100, 50)], 3), INK_DEEP, (96, 46, 104, 124))
    main_sail = [(104, 54), (104, 116), (140, 116)]
    c.paint(polygon(main_sail), INK, bounds(main_sail))
    fore_sail = [(96, 62), (96, 116), (68, 116)]
    c.paint(polygon(fore_sail), INK, bounds(fore_sail))
    c.paint(stroke([(100, 50), (112, 53), (100, 57)], 2), AMBER, (98, 48, 114, 59))  # the pennant
    c.paint(ring(100, 100, 90, 1.2), MOON, (8, 8, 192, 192), 0.25)
    return c.px


def editor():
    c = Canvas()
    card(c, rgb(0xEEF3F8), rgb(0xDCE6EF))
    # The editor window.
    c.paint(rounded(22, 30, 178, 166, 10), (0, 0, 0), (20, 30, 182, 170), 0.10)
    c.paint(rounded(20, 26, 176, 162, 10), rgb(0xFFFFFF), (20, 26, 176, 162))
    c.paint(minus(rounded(20, 26, 176, 162, 10), lambda x, y: 46 - y), INK, (20, 26, 176, 46))
    for i, col in enumerate((0xE5685D, 0xE3A33B, 0x5DBB7A)):
        c.paint(circle(33 + i * 12, 36, 3.6), rgb(col), (28 + i * 12, 31, 38 + i * 12, 41))
    # The gutter with its line marks, then the code as coloured runs by their indent.
    c.paint(lambda x, y: max(rounded(20, 26, 176, 162, 10)(x, y), y - 162, 46 - y, x - 42), rgb(0xF0F3F7),
            (20, 46, 42, 162))
    KEY, NAME, STR, PUN, COM = rgb(0x3B6FB6), rgb(0x2C2C3A), rgb(0xC0762E), rgb(0x8A94A6), rgb(0x9BB5A0)
    lines = [
        [(0, 16, KEY), (20, 28, NAME), (52, 8, PUN)],
        [(10, 12, KEY), (26, 22, NAME), (52, 30, STR)],
        [(10, 18, NAME), (32, 6, PUN), (42, 26, NAME), (72, 8, PUN)],
        [(20, 14, KEY), (38, 34, STR)],
        [(10, 6, PUN)],
        [(0, 50, COM)],
        [(0, 16, KEY), (20, 36, NAME), (60, 10, PUN)],
    ]
    for i, runs in enumerate(lines):
        y = 60 + i * 14
        c.paint(stroke([(28, y), (34, y)], 2), LINE, (26, y - 2, 36, y + 2))
        for (x, w, col) in runs:
            x0 = 50 + x
            c.paint(stroke([(x0 + 2, y), (x0 + w - 2, y)], 5), col, (x0, y - 4, x0 + w, y + 4))
    c.paint(lambda x, y: max(abs(x - 126) - 1, abs(y - 102) - 6), INK, (122, 94, 130, 110))  # the caret
    # The run button.
    c.paint(circle(152, 150, 25), (0, 0, 0), (124, 124, 180, 180), 0.12)
    c.paint(circle(150, 147, 24), lambda x, y: mix(rgb(0xF0B54F), rgb(0xD98E22), (y - 123) / 48), (125, 122, 175, 172))
    play = [(143, 135), (143, 159), (163, 147)]
    c.paint(polygon(play), rgb(0xFFFFFF), bounds(play))
    return c.px


def inspector():
    c = Canvas()
    card(c, rgb(0xF4F1EA), rgb(0xE6E0D3))
    # A data tree: the root, its branches and their leaves.
    root, mids = (44, 48), [(44, 92), (44, 136)]
    leaves = [(84, 76), (84, 104), (84, 124), (84, 152)]
    c.paint(stroke([root, (44, 136)], 2.4), LINE, (40, 44, 48, 140))
    for (mx, my), (lx, ly) in zip([mids[0], mids[0], mids[1], mids[1]], leaves):
        c.paint(stroke([(mx, my), (mx + 14, my), (mx + 14, ly), (lx - 12, ly)], 2.4), LINE, (mx, min(my, ly) - 2, lx, max(my, ly) + 2))
    c.paint(stroke([(44, 48), (78, 48)], 2.4), LINE, (42, 46, 80, 50))
    c.paint(rounded(30, 36, 58, 60, 6), INK, (30, 36, 58, 60))
    c.paint(rounded(80, 40, 150, 56, 5), rgb(0xFFFFFF), (80, 40, 150, 56))
    c.paint(stroke([(88, 48), (128, 48)], 4), INK, (86, 44, 130, 52))
    for (x, y) in mids:
        c.paint(rounded(x - 10, y - 10, x + 10, y + 10, 5), SEA, (x - 10, y - 10, x + 10, y + 10))
    for i, (x, y) in enumerate(leaves):
        c.paint(rounded(x - 12, y - 8, x + 54, y + 8, 5), rgb(0xFFFFFF), (x - 12, y - 8, x + 54, y + 8))
        c.paint(stroke([(x - 4, y), (x + 14, y)], 4), SEA, (x - 6, y - 3, x + 16, y + 3))
        c.paint(stroke([(x + 22, y), (x + 46 - i * 5, y)], 4), rgb(0xC0762E) if i % 2 else rgb(0x5DA37A),
                (x + 20, y - 3, x + 48, y + 3))
    # The magnifier over one leaf: its glass, the cross of a finder, rim and handle.
    gx, gy, gr = 132, 110, 30
    c.paint(circle(gx, gy, gr), SEA_PALE, (gx - gr, gy - gr, gx + gr, gy + gr), 0.45)
    for d in (stroke([(gx - 18, gy), (gx - 6, gy)], 2), stroke([(gx + 6, gy), (gx + 18, gy)], 2),
              stroke([(gx, gy - 18), (gx, gy - 6)], 2), stroke([(gx, gy + 6), (gx, gy + 18)], 2)):
        c.paint(d, INK, (gx - 20, gy - 20, gx + 20, gy + 20))
    c.paint(ring(gx, gy, 3.5, 2), AMBER, (gx - 6, gy - 6, gx + 6, gy + 6))
    c.paint(ring(gx, gy, gr, 7), INK, (gx - gr - 5, gy - gr - 5, gx + gr + 5, gy + gr + 5))
    c.paint(ring(gx, gy, gr - 2, 1.5), rgb(0x4C6F95), (gx - gr, gy - gr, gx + gr, gy + gr), 0.6)
    hx, hy = gx + gr * 0.72, gy + gr * 0.72
    c.paint(stroke([(hx + 2, hy + 2), (hx + 30, hy + 30)], 13), INK_DEEP, (hx - 6, hy - 6, hx + 38, hy + 38))
    c.paint(stroke([(hx + 6, hy + 6), (hx + 26, hy + 26)], 4), rgb(0x4C6F95), (hx, hy, hx + 32, hy + 32), 0.7)
    c.paint(stroke([(gx - 16, gy - 20), (gx - 22, gy - 10)], 3), rgb(0xFFFFFF), (gx - 26, gy - 24, gx - 12, gy - 6), 0.8)
    return c.px


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    for name, draw in (('about_emblem.png', emblem), ('about_editor.png', editor), ('about_inspector.png', inspector)):
        tmp = os.path.join(out, name + '.tmp')
        with open(tmp, 'wb') as f: f.write(png(draw()))
        os.replace(tmp, os.path.join(out, name))
