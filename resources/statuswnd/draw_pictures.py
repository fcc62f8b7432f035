#!/usr/bin/env python3
# Draws the status window's printer picture, its overlays and the toner bars
# into images/ as lossless PNG. Magenta (255, 0, 255) is the transparent colour
# of all of them except the background 10200; it is written exactly and used for
# nothing else. The colours are those of the Vantrel's printer images, so that
# both programs show the same printer.
#
# Run it again after a change: python3 resources/statuswnd/draw_pictures.py
# Only the standard library is used.

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")

KEY = (255, 0, 255)  # transparent
WHITE = (255, 255, 255)
PAPER = (233, 237, 241)
LIGHT = (154, 170, 186)
BODY_LIGHT = (108, 126, 146)
BODY = (74, 90, 108)
DARK = (42, 52, 64)
FLOOR = (226, 230, 235)
CYAN = (0, 174, 239)
MAGENTA = (236, 0, 140)
YELLOW = (255, 242, 0)
BLACK = (35, 31, 32)
GREEN = (92, 224, 106)
RED = (220, 30, 40)
ORANGE = (245, 150, 20)
BLUE = (46, 125, 193)
GREY = (150, 150, 150)


class Picture:
    def __init__(self, width, height, fill=KEY):
        self.w = width
        self.h = height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.set(i, j, c)

    def frame(self, x, y, w, h, c, t=1):
        self.rect(x, y, w, t, c)
        self.rect(x, y + h - t, w, t, c)
        self.rect(x, y, t, h, c)
        self.rect(x + w - t, y, t, h, c)

    def round_rect(self, x, y, w, h, c, r=3):
        for j in range(h):
            for i in range(w):
                dx = max(r - i, i - (w - 1 - r), 0)
                dy = max(r - j, j - (h - 1 - r), 0)
                if dx * dx + dy * dy <= r * r:
                    self.set(x + i, y + j, c)

    def disc(self, cx, cy, r, c):
        for j in range(-r, r + 1):
            for i in range(-r, r + 1):
                if i * i + j * j <= r * r:
                    self.set(cx + i, cy + j, c)

    def line(self, x0, y0, x1, y1, c, t=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(n + 1):
            x = x0 + (x1 - x0) * k // n
            y = y0 + (y1 - y0) * k // n
            self.rect(x - t // 2, y - t // 2, t, t, c)

    def glyph(self, x, y, rows, c, scale=1):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == "#":
                    self.rect(x + i * scale, y + j * scale, scale, scale, c)

    def save(self, ident):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for c in row:
                raw.extend(c)
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        png = (b"\x89PNG\r\n\x1a\n" +
               chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
        with open(os.path.join(OUT, "%d.png" % ident), "wb") as f:
            f.write(png)


EXCLAMATION = ["#", "#", "#", "#", " ", "#"]
CROSS = ["#   #", " # # ", "  #  ", " # # ", "#   #"]
QUESTION = [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "]


# ------------------------------------------------------------------ the printer

def background():
    p = Picture(225, 160, WHITE)
    # A soft floor under the printer.
    for j in range(118, 132):
        half = 92 - (j - 118) * 2
        p.rect(112 - half, j, 2 * half, 1, FLOOR)
    p.save(10200)


def printer_body():
    # Drawn at (35, 5): 150 x 91, the printer with Tray 1 and the SSF slot.
    p = Picture(150, 91)
    p.round_rect(0, 0, 150, 91, BODY, 4)
    # Top cover with the output tray.
    p.round_rect(2, 2, 146, 26, BODY_LIGHT, 3)
    p.rect(24, 8, 100, 12, DARK)
    p.rect(30, 10, 88, 8, PAPER)
    # Toner colours and the control panel.
    for k, c in enumerate((YELLOW, MAGENTA, CYAN, BLACK)):
        p.rect(10 + 7 * k, 34, 6, 8, c)
    p.rect(44, 34, 40, 8, DARK)
    p.rect(46, 36, 24, 4, (70, 160, 200))
    p.disc(78, 38, 2, GREEN)
    # Front cover, on the right.
    p.frame(104, 38, 40, 40, BODY_LIGHT)
    p.rect(116, 54, 16, 3, DARK)
    # SSF slot.
    p.rect(54, 70, 42, 4, DARK)
    # Tray 1.
    p.rect(4, 78, 142, 12, BODY_LIGHT)
    p.rect(60, 82, 30, 4, DARK)
    p.save(10001)


def second_tray():
    # Drawn at (35, 90); the first six rows lie under the printer and are
    # transparent.
    p = Picture(150, 32)
    p.round_rect(0, 6, 150, 26, BODY, 3)
    p.rect(4, 10, 142, 16, BODY_LIGHT)
    p.rect(60, 15, 30, 4, DARK)
    p.save(10002)


# ------------------------------------------------------------------ highlights

def arrow(ident, colour, direction):
    # A 22 x 22 arrow on a white disc, pointing at the part concerned.
    p = Picture(22, 22)
    p.disc(11, 11, 10, colour)
    p.disc(11, 11, 8, WHITE)
    if direction == "down":
        p.rect(9, 4, 4, 8, colour)
        for k in range(5):
            p.rect(6 + k, 12 + k, 10 - 2 * k, 1, colour)
    elif direction == "left":
        p.rect(10, 9, 8, 4, colour)
        for k in range(5):
            p.rect(10 - k, 6 + k, 1, 10 - 2 * k, colour)
    else:  # up
        p.rect(9, 10, 4, 8, colour)
        for k in range(5):
            p.rect(6 + k, 9 - k, 10 - 2 * k, 1, colour)
    p.save(ident)


def mark(ident, colour, rows):
    # A round 24 x 24 sign with a symbol: the error and offline marks.
    p = Picture(24, 24)
    p.disc(12, 12, 11, WHITE)
    p.disc(12, 12, 10, colour)
    width = max(len(r) for r in rows)
    p.glyph(12 - width, 12 - len(rows), rows, WHITE, 2)
    p.save(ident)


def open_top_cover(ident):
    # The top cover lifted: drawn at (59, 16) over the output tray.
    p = Picture(100, 16)
    for j in range(12):
        p.rect(4 + j // 2, j, 92 - j, 1, BODY_LIGHT)
    p.frame(0, 0, 100, 16, RED, 2)
    p.save(ident)


def open_front_cover(ident):
    # The front cover swung down: drawn at (140, 44).
    p = Picture(42, 42)
    for j in range(40):
        p.rect(2 + j // 4, 1 + j, 36 - j // 4, 1, BODY_LIGHT)
    p.frame(0, 0, 42, 42, RED, 2)
    p.save(ident)


def tray_highlight(ident, width, height):
    p = Picture(width, height)
    p.frame(0, 0, width, height, RED, 2)
    p.save(ident)


def paper_stack(ident, colour):
    # A small stack of sheets: the paper a tray needs.
    p = Picture(22, 16)
    for k in range(3):
        p.rect(2 + 2 * k, 10 - 4 * k, 16, 5, colour)
        p.rect(3 + 2 * k, 11 - 4 * k, 14, 3, WHITE)
    p.save(ident)


def sheet(ident, colour, width):
    # A sheet in the single-sheet feeder.
    p = Picture(width, 10)
    p.rect(0, 0, width, 10, colour)
    p.rect(2, 2, width - 4, 6, WHITE)
    p.save(ident)


def jam(ident):
    # A crumpled sheet with a red star: where the paper jammed.
    p = Picture(24, 18)
    p.line(2, 14, 8, 4, PAPER, 3)
    p.line(8, 4, 14, 12, PAPER, 3)
    p.line(14, 12, 21, 3, PAPER, 3)
    p.line(2, 14, 8, 4, DARK)
    p.line(8, 4, 14, 12, DARK)
    p.line(14, 12, 21, 3, DARK)
    p.disc(17, 13, 4, RED)
    p.rect(16, 10, 2, 4, WHITE)
    p.rect(16, 15, 2, 1, WHITE)
    p.save(ident)


def paper_path(ident, points):
    # The path of the paper through the printer, in red.
    width = max(x for x, _ in points) + 3
    height = max(y for _, y in points) + 3
    p = Picture(width, height)
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        p.line(x0 + 1, y0 + 1, x1 + 1, y1 + 1, RED, 3)
    p.save(ident)


def unit(ident, body, band):
    # A replaceable part shown beside the printer: a cartridge or a unit.
    p = Picture(44, 30)
    p.round_rect(0, 0, 44, 30, RED, 4)
    p.round_rect(2, 2, 40, 26, WHITE, 3)
    p.round_rect(6, 8, 32, 14, body, 2)
    p.rect(6, 8, 8, 14, band)
    p.save(ident)


# ------------------------------------------------------------------ toner bars

def bars():
    # 62 x 20: a frame with ten steps. The first bitmap of a colour is full,
    # each next one a step emptier, the eleventh empty.
    for first, colour in ((10111, BLACK), (10131, CYAN), (10151, MAGENTA), (10171, YELLOW)):
        for k in range(11):
            p = Picture(62, 20)
            p.rect(0, 2, 62, 16, DARK)
            p.rect(1, 3, 60, 14, WHITE)
            p.rect(2, 4, 58 * (10 - k) // 10, 12, colour)
            p.save(first + k)
    p = Picture(62, 20)
    p.rect(0, 2, 62, 16, DARK)
    p.rect(1, 3, 60, 14, WHITE)
    for x in range(2, 60, 4):
        p.rect(x, 4, 2, 12, PAPER)
    p.glyph(26, 3, QUESTION, GREY, 2)
    p.save(10191)


def main():
    background()
    printer_body()
    second_tray()
    mark(10301, RED, EXCLAMATION)
    mark(10302, GREY, CROSS)
    arrow(10201, RED, "left")      # replace this part
    arrow(10202, BLUE, "down")     # load paper here
    arrow(10203, ORANGE, "left")   # check this part, or the paper asked for
    arrow(10204, RED, "up")        # open cover
    arrow(10205, RED, "down")
    open_top_cover(10221)
    open_front_cover(10222)
    tray_highlight(10225, 62, 10)  # Tray 1
    tray_highlight(10226, 80, 14)  # Tray 2
    paper_path(10227, [(0, 12), (40, 2), (70, 2), (96, 12)])   # through the fuser to the exit
    paper_path(10228, [(0, 30), (30, 2), (70, 2)])             # along the belt
    unit(10231, BODY_LIGHT, YELLOW)  # a toner cartridge
    unit(10232, BODY_LIGHT, DARK)    # a periodic unit
    unit(10233, LIGHT, RED)          # the fuser
    unit(10234, BODY_LIGHT, LIGHT)   # a consumable
    sheet(10251, BLUE, 40)           # paper in the SSF
    paper_stack(10252, BLUE)
    sheet(10253, RED, 34)            # the SSF needs paper
    jam(10254)
    jam(10255)
    jam(10256)
    bars()


if __name__ == "__main__":
    main()
