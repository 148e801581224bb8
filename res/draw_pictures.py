#!/usr/bin/env python3
"""Draws the program's pictures as PNG files, and the icon as SVG (run from anywhere; writes
beside itself).

Every picture is drawn from shapes in its own logical pixels and rendered with 4x4 supersampling
at 1x and at 2x (the "@2x" files Qt picks on high-density screens), so edges on the pixel grid
stay sharp and slanted edges are smooth at both sizes. The application icon is also rendered at
the freedesktop sizes (vexor-<size>.png) and written as vexor.svg. Only the standard library is
needed.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4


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


class Canvas:
    """Logical w x h pixels, stored at scale times that; shapes are given in logical pixels."""

    def __init__(self, w, h, scale):
        self.s = scale
        self.w, self.h = w * scale, h * scale
        self.px = [[(0, 0, 0, 0) for _ in range(self.w)] for _ in range(self.h)]

    def shape(self, inside, box, colour):
        s = self.s
        x0, y0 = int(math.floor(box[0] * s)), int(math.floor(box[1] * s))
        x1, y1 = int(math.ceil(box[2] * s)), int(math.ceil(box[3] * s))
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                hits = sum(1 for sy in range(SS) for sx in range(SS)
                           if inside((x + (sx + 0.5) / SS) / s, (y + (sy + 0.5) / SS) / s))
                if hits:
                    self.over(x, y, colour, hits / (SS * SS))

    def over(self, x, y, colour, cover):
        a = colour[3] / 255 * cover
        r, g, b, da = self.px[y][x]
        da /= 255
        out = a + da * (1 - a)
        if out <= 0:
            return
        mix = [(colour[i] * a + (r, g, b)[i] * da * (1 - a)) / out for i in range(3)]
        self.px[y][x] = (round(mix[0]), round(mix[1]), round(mix[2]), round(out * 255))

    # Pixel-grid rectangle, both corners inclusive (as pixel indices at 1x).
    def rect(self, x0, y0, x1, y1, c):
        self.shape(lambda px, py: x0 <= px < x1 + 1 and y0 <= py < y1 + 1, (x0, y0, x1 + 1, y1 + 1), c)

    def disc(self, cx, cy, r, fill, edge=None, edge_width=1.2):
        self.shape(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r),
                   edge or fill)
        if edge:
            ri = r - edge_width
            self.shape(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= ri * ri,
                       (cx - ri, cy - ri, cx + ri, cy + ri), fill)

    def polygon(self, pts, c):
        def inside(px, py):
            odd = False
            for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    odd = not odd
            return odd
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.shape(inside, (min(xs), min(ys), max(xs), max(ys)), c)

    def stroke(self, pts, width, c):
        half = width / 2

        def near(px, py):
            for (ax, ay), (bx, by) in zip(pts, pts[1:]):
                dx, dy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
                if math.hypot(px - ax - t * dx, py - ay - t * dy) <= half:
                    return True
            return False
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.shape(near, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half), c)


LIGHT_BLUE = (86, 156, 230, 255)
DARK_BLUE = (30, 90, 170, 255)
RED = (220, 40, 30, 255)
GREY = (110, 110, 110, 255)
WHITE = (255, 255, 255, 255)
YELLOW = (240, 200, 60, 255)
FOLDER_EDGE = (170, 130, 20, 255)
STAR = (250, 240, 120, 255)
ORANGE = (230, 160, 0, 255)


def title_icon(c):
    c.disc(8, 8, 6.5, LIGHT_BLUE, DARK_BLUE)


def progress_icon(c):
    for x0 in (1, 6, 11):
        c.rect(x0, 6, x0 + 3, 9, LIGHT_BLUE)


def error_icon(c):
    c.polygon([(6, 3), (7, 2), (9, 2), (10, 3), (9, 11), (7, 11)], RED)
    c.disc(8, 13, 1.2, RED)


def heading_icon(c):
    c.rect(2, 1, 13, 14, GREY)
    c.rect(3, 2, 12, 13, WHITE)
    c.rect(3, 2, 12, 4, LIGHT_BLUE)
    for y in (7, 10):
        c.rect(3, y, 12, y, GREY)
    c.rect(7, 5, 7, 13, GREY)


def data_icon(c):
    c.polygon([(5, 3), (11, 8), (5, 13)], LIGHT_BLUE)


def indent_icon(c):
    c.rect(4, 7, 11, 8, LIGHT_BLUE)


def add_button(c):
    c.rect(0, 4, 10, 11, FOLDER_EDGE)
    c.rect(1, 5, 9, 10, YELLOW)
    c.rect(0, 3, 4, 3, FOLDER_EDGE)
    # A small star over the folder's corner.
    star = []
    for i in range(10):
        r = 2.4 if i % 2 == 0 else 1.0
        a = -math.pi / 2 + i * math.pi / 5
        star.append((10.5 + r * math.cos(a), 1.9 + r * math.sin(a)))
    c.polygon(star, ORANGE)
    c.disc(10.5, 1.9, 0.6, STAR)


def delete_button(c):
    c.stroke([(1.6, 1.6), (11.4, 10.4)], 2.0, RED)
    c.stroke([(11.4, 1.6), (1.6, 10.4)], 2.0, RED)


def arrow(up):
    def draw(c):
        head = [(6.5, 0.2), (12.0, 5.0), (1.0, 5.0)] if up else [(6.5, 11.8), (12.0, 7.0), (1.0, 7.0)]
        c.polygon(head, DARK_BLUE)
        c.rect(5, 5 if up else 0, 7, 11 if up else 6, DARK_BLUE)
    return draw


def app_icon(c):
    # In 32 logical units whatever the size: a blue disc with a white "V".
    c.disc(16, 16, 15, LIGHT_BLUE, DARK_BLUE)
    c.stroke([(9.5, 8.5), (16, 23.5), (22.5, 8.5)], 3.2, WHITE)


def render(draw, w, h, scale):
    c = Canvas(w, h, scale)
    draw(c)
    return c.px


def app_icon_at(size):
    # Drawn in 32 units, rendered at size pixels.
    c = Canvas(32, 32, 1)
    c.s = size / 32
    c.w = c.h = size
    c.px = [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]
    app_icon(c)
    return c.px


SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <circle cx="16" cy="16" r="14.4" fill="#569ce6" stroke="#1e5aaa" stroke-width="1.2"/>
  <polyline points="9.5,8.5 16,23.5 22.5,8.5" fill="none" stroke="#ffffff" stroke-width="3.2"
            stroke-linecap="round" stroke-linejoin="round"/>
</svg>
"""

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

if __name__ == "__main__":
    pictures = {
        "output_title": (title_icon, 16, 16),
        "output_progress": (progress_icon, 16, 16),
        "output_error": (error_icon, 16, 16),
        "output_heading": (heading_icon, 16, 16),
        "output_data": (data_icon, 16, 16),
        "output_indent": (indent_icon, 16, 16),
        "button_add": (add_button, 13, 12),
        "button_delete": (delete_button, 13, 12),
        "button_up": (arrow(True), 13, 12),
        "button_down": (arrow(False), 13, 12),
    }
    for name, (draw, w, h) in pictures.items():
        write_png(os.path.join(HERE, name + ".png"), render(draw, w, h, 1))
        write_png(os.path.join(HERE, name + "@2x.png"), render(draw, w, h, 2))
    write_png(os.path.join(HERE, "vexor.png"), app_icon_at(32))
    write_png(os.path.join(HERE, "vexor@2x.png"), app_icon_at(64))
    for size in ICON_SIZES:
        write_png(os.path.join(HERE, "icons", "vexor-%d.png" % size), app_icon_at(size))
    with open(os.path.join(HERE, "vexor.svg"), "w") as f:
        f.write(SVG)
