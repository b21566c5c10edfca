#!/usr/bin/env python3
"""Draws Plumea's own pictures for the page's public folder: the logo (also the favicon),
the app icon and a schematic screenshot. Pure standard library: PNG written by hand."""

import math
import struct
import sys
import zlib
from pathlib import Path

PLUM = (0x7B, 0x3F, 0x8C)
PLUM_DARK = (0x4E, 0x22, 0x5C)
WHITE = (0xFF, 0xFF, 0xFF)


def write_png(path, width, height, rows):
    """rows: iterable of bytes objects, each width*4 RGBA bytes."""
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def coverage(size, inside, samples=3):
    """Per-pixel fraction of sub-samples for which inside(x, y) holds, x and y in 0..1."""
    step = 1.0 / (size * samples)
    grid = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px * samples + sx + 0.5) * step
                    y = (py * samples + sy + 0.5) * step
                    hits += inside(x, y)
            row.append(hits / (samples * samples))
        grid.append(row)
    return grid


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_leaf(x, y):
    # A lens of two circles along the anti-diagonal: the quill's vane.
    return in_circle(x, y, 0.31, 0.31, 0.44) and in_circle(x, y, 0.69, 0.69, 0.44)


def in_shaft(x, y):
    return abs(x + y - 1.0) < 0.025 and in_leaf(x, y)


def draw_mark(size, background_square):
    disc = coverage(size, (lambda x, y: abs(x - 0.5) < 0.46 and abs(y - 0.5) < 0.46) if background_square
                    else (lambda x, y: in_circle(x, y, 0.5, 0.5, 0.48)))
    leaf = coverage(size, in_leaf)
    shaft = coverage(size, in_shaft)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            a = disc[y][x]
            colour = PLUM_DARK if background_square else PLUM
            l = leaf[y][x] * a
            s = shaft[y][x] * a
            rgb = [colour[i] * (1 - l) + WHITE[i] * l for i in range(3)]
            rgb = [rgb[i] * (1 - s) + PLUM[i] * s for i in range(3)]
            row += bytes([round(c) for c in rgb] + [round(a * 255)])
        rows.append(bytes(row))
    return rows


def draw_screenshot(width, height):
    """A schematic of the window: title bar, folder tree, notes list and editor."""
    def px(rgb):
        return bytes(rgb) + b"\xff"

    header_h, sidebar_w, list_w = 64, 300, 560
    bg, side, head, line, card = (250, 248, 252), (240, 234, 245), PLUM, (226, 220, 232), (255, 255, 255)
    rows = []
    for y in range(height):
        if y < header_h:
            rows.append(px(head) * width)
            continue
        stripe = (y - header_h) % 96
        text_line = 30 <= stripe < 42
        row = bytearray()
        row += px(side) * sidebar_w
        row += px(line) * 2
        list_colour = card if not text_line else (200, 190, 210)
        row += px(list_colour) * 40 + px(card if not text_line else line) * (list_w - 80) + px(card) * 40
        row += px(line) * 2
        rest = width - len(row) // 4
        editor_line = (y - header_h) % 40 < 12 and y > header_h + 60
        row += px(bg) * 60 + px((215, 208, 222) if editor_line else bg) * (rest - 160) + px(bg) * 100
        rows.append(bytes(row))
    return rows


def main(out_dir):
    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    logo = draw_mark(512, background_square=False)
    write_png(out / "logo.png", 512, 512, logo)
    write_png(out / "favicon.png", 512, 512, logo)
    write_png(out / "icon.png", 512, 512, draw_mark(512, background_square=True))
    write_png(out / "screenshot.png", 2558, 1387, draw_screenshot(2558, 1387))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "web/public")
