"""Writes the pictures the program puts into its configuration folder: "inkboat.ico" (the
".js" file type's icon) and the menu bitmaps "1.bmp" to "4.bmp" (13 x 13, the menu check-mark
size). Run: python3 gen_pictures.py; the outputs are committed beside it in config/."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "config")


def pixels(size, paint):
    """Rows bottom-up of (b, g, r, a) from paint(x, y) with y counted from the top."""
    return [[paint(x, size - 1 - y) for x in range(size)] for y in range(size)]


def bmp24(size, paint):
    row_bytes = (size * 3 + 3) // 4 * 4
    body = b""
    for row in pixels(size, paint):
        line = b"".join(struct.pack("BBB", *p[:3]) for p in row)
        body += line + b"\0" * (row_bytes - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def ico32(size, paint):
    body = b"".join(struct.pack("BBBB", *p) for row in pixels(size, paint) for p in row)
    mask = b"\0" * (((size + 31) // 32 * 4) * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(body) + len(mask), 0, 0, 0, 0)
    image = info + body + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22) + image


def ink_boat(x, y):
    """A dark ink boat on a pale disc: the program's mark."""
    cx = cy = 15.5
    inside = (x - cx) ** 2 + (y - cy) ** 2 <= 15.5 ** 2
    if not inside:
        return (0, 0, 0, 0)
    hull = 18 <= y <= 23 and abs(x - cx) <= 12 - (y - 18) * 1.5
    sail = 6 <= y <= 17 and 16 <= x <= 16 + (y - 6) * 0.8
    mast = x == 15 and 5 <= y <= 18
    if hull or sail or mast:
        return (40, 30, 20, 255)
    return (235, 225, 200, 255)


def dot(colour):
    b, g, r = colour

    def paint(x, y):
        on = (x - 6) ** 2 + (y - 6) ** 2 <= 20
        return (b, g, r, 255) if on else (255, 255, 255, 255)

    return paint


os.makedirs(HERE, exist_ok=True)
with open(os.path.join(HERE, "inkboat.ico"), "wb") as f:
    f.write(ico32(32, ink_boat))
for name, colour in (("1.bmp", (200, 120, 30)), ("2.bmp", (40, 160, 40)), ("3.bmp", (30, 60, 200)),
                     ("4.bmp", (120, 120, 120))):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bmp24(13, dot(colour)))
