#!/usr/bin/env python3
"""Draws the program's small pictures as PNG files (run from anywhere; writes beside itself).

Pictures are drawn by hand on a pixel grid so that nothing but the standard library is needed.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def canvas(w, h):
    return [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]


def put(img, x, y, c):
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = c


def rect(img, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, c)


def disc(img, cx, cy, r, fill, edge):
    # Anti-aliased by 4x4 supersampling of the coverage.
    for y in range(len(img)):
        for x in range(len(img[0])):
            inside = 0
            for sy in range(4):
                for sx in range(4):
                    px = x + (sx + 0.5) / 4 - cx
                    py = y + (sy + 0.5) / 4 - cy
                    if px * px + py * py <= r * r:
                        inside += 1
            if inside:
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                c = edge if d > r - 1.2 else fill
                img[y][x] = (c[0], c[1], c[2], int(255 * inside / 16))


LIGHT_BLUE = (86, 156, 230, 255)
DARK_BLUE = (30, 90, 170, 255)
RED = (220, 40, 30, 255)
GREY = (110, 110, 110, 255)
WHITE = (255, 255, 255, 255)


def title_icon():
    img = canvas(16, 16)
    disc(img, 8, 8, 6.5, LIGHT_BLUE, DARK_BLUE)
    return img


def progress_icon():
    img = canvas(16, 16)
    for x0 in (1, 6, 11):
        rect(img, x0, 6, x0 + 3, 9, LIGHT_BLUE)
    return img


def error_icon():
    img = canvas(16, 16)
    rect(img, 7, 2, 8, 10, RED)
    rect(img, 6, 3, 9, 7, RED)
    rect(img, 7, 12, 8, 13, RED)
    return img


def heading_icon():
    img = canvas(16, 16)
    rect(img, 2, 1, 13, 14, GREY)
    rect(img, 3, 2, 12, 13, WHITE)
    rect(img, 3, 2, 12, 4, LIGHT_BLUE)
    for y in (7, 10):
        rect(img, 3, y, 12, y, GREY)
    rect(img, 7, 5, 7, 13, GREY)
    return img


def data_icon():
    img = canvas(16, 16)
    for i in range(6):
        rect(img, 5 + i, 2 + i + 1, 5 + i, 13 - i - 1, LIGHT_BLUE)
    return img


def indent_icon():
    img = canvas(16, 16)
    rect(img, 4, 7, 11, 8, LIGHT_BLUE)
    return img


YELLOW = (240, 200, 60, 255)
FOLDER_EDGE = (170, 130, 20, 255)
STAR = (250, 240, 120, 255)


def add_button():
    img = canvas(13, 12)
    rect(img, 0, 4, 10, 11, FOLDER_EDGE)
    rect(img, 1, 5, 9, 10, YELLOW)
    rect(img, 0, 3, 4, 3, FOLDER_EDGE)
    for (x, y) in ((10, 0), (10, 1), (10, 2), (9, 1), (11, 1), (8, 1), (12, 1)):
        put(img, x, y, (230, 160, 0, 255))
    put(img, 10, 1, STAR)
    return img


def delete_button():
    img = canvas(13, 12)
    for i in range(10):
        for d in (0, 1):
            put(img, 1 + i + d, 1 + i, RED)
            put(img, 11 - i - d, 1 + i, RED)
    return img


def arrow(up):
    img = canvas(13, 12)
    rows = []
    for i in range(5):
        rows.append((6 - i, 6 + i))
    shaft = [(5, 7)] * 6
    shape = rows + shaft if up else list(reversed(rows + shaft))
    for y, (x0, x1) in enumerate(shape):
        rect(img, x0, y + 0, x1, y + 0, DARK_BLUE)
    return img


def app_icon():
    img = canvas(32, 32)
    disc(img, 16, 16, 15, LIGHT_BLUE, DARK_BLUE)
    # A white "V" over the disc.
    for y in range(8, 24):
        t = (y - 8) / 16
        for x in (round(9 + 7 * t), round(23 - 7 * t)):
            rect(img, x - 1, y, x + 1, y, WHITE)
    return img


if __name__ == "__main__":
    pictures = {
        "output_title.png": title_icon(),
        "output_progress.png": progress_icon(),
        "output_error.png": error_icon(),
        "output_heading.png": heading_icon(),
        "output_data.png": data_icon(),
        "output_indent.png": indent_icon(),
        "button_add.png": add_button(),
        "button_delete.png": delete_button(),
        "button_up.png": arrow(True),
        "button_down.png": arrow(False),
        "vexor.png": app_icon(),
    }
    for name, img in pictures.items():
        write_png(os.path.join(HERE, name), img)
