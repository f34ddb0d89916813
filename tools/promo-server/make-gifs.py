#!/usr/bin/env python3
"""Draws the promotion test server's animated icons and embedded-square stills, and the GIF decoder's fuzzing seeds.

    make-gifs.py assets DIR    the icons (icon-*.gif) and stills (square-*.gif) the showcase shows
    make-gifs.py seeds DIR     small files that reach every part of the format, for the fuzzer to start from

Everything is drawn here, pixel by pixel, and written with this file's own GIF writer, so the files can be made again
exactly. The icons are 32 x 32 and the stills 64 x 64: the game scales them by whole numbers with point filtering.
"""
import math
import os
import sys

# ---------------------------------------------------------------------------------------------------------- writer


def lzw(indices, min_size):
    """The GIF flavour of LZW, codes least significant bit first."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, bits, count, width = bytearray(), 0, 0, min_size + 1

    def emit(code):
        nonlocal bits, count
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    table, nxt = {}, clear + 2
    emit(clear)
    prefix = None
    for index in indices:
        if prefix is None:
            prefix = index
            continue
        if (prefix, index) in table:
            prefix = table[(prefix, index)]
            continue
        emit(prefix)
        if nxt < 4096:
            table[(prefix, index)] = nxt
            nxt += 1
            if nxt - 1 >= (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table, nxt, width = {}, clear + 2, min_size + 1
        prefix = index
    if prefix is not None:
        emit(prefix)
    emit(end)
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for at in range(0, len(data), 255):
        chunk = data[at:at + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def table_bits(size):
    bits = 0
    while (2 << bits) < size:
        bits += 1
    return bits


def colour_table(palette):
    size = 2 << table_bits(len(palette))
    return b"".join(bytes(palette[i]) if i < len(palette) else b"\0\0\0" for i in range(size))


def word(value):
    return bytes((value & 0xFF, value >> 8))


def gif(width, height, palette, frames, loop=True, comment=None, version=b"GIF89a"):
    """frames: (indices row by row from the top, delay in hundredths, flags of the control block, transparent)."""
    out = bytearray(version + word(width) + word(height))
    out += bytes((0x80 | table_bits(len(palette)), 0, 0)) + colour_table(palette)
    if loop:
        out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    if comment:
        out += b"\x21\xfe" + sub_blocks(comment.encode())
    size = max(2, table_bits(len(palette)) + 1)
    for indices, delay, flags, transparent in frames:
        out += b"\x21\xf9\x04" + bytes((flags,)) + word(delay) + bytes((transparent, 0))
        out += b"\x2c" + word(0) + word(0) + word(width) + word(height) + b"\0"
        out += bytes((size,)) + sub_blocks(lzw(indices, size))
    out += b"\x3b"
    return bytes(out)


# ------------------------------------------------------------------------------------------------------- drawing


class Canvas:
    def __init__(self, width, height, fill=0):
        self.width, self.height = width, height
        self.pixels = [fill] * (width * height)
        self.outside = set()

    def copy(self):
        other = Canvas(self.width, self.height)
        other.pixels = list(self.pixels)
        other.outside = self.outside
        return other

    def finished(self):
        """The pixels, with everything outside the tile transparent again."""
        return [0 if i in self.outside else p for i, p in enumerate(self.pixels)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, colour)

    def tile(self, colour, edge, corner=5):
        """A rounded square filling the canvas, with a darker rim, on a transparent outside (index 0)."""
        n = self.width
        for y in range(n):
            for x in range(n):
                dx = max(corner - x, x - (n - 1 - corner), 0)
                dy = max(corner - y, y - (n - 1 - corner), 0)
                d = math.hypot(dx, dy)
                if d <= corner + 0.2:
                    self.set(x, y, edge if d > corner - 1.3 or x in (0, n - 1) or y in (0, n - 1) else colour)
                else:
                    self.outside.add(y * n + x)


# The studio's colours: the game's dark navy and warm orange, and one bright colour per promoted game.
NAVY, NAVY_EDGE, WHITE, ORANGE, ORANGE_DARK = (27, 35, 51), (14, 19, 29), (246, 246, 250), (240, 140, 40), (178, 92, 18)


def racer_icon():
    """An orange car on a road: its lights flash briefly, stay on, then it speeds off with streaks behind it. The
    frames last 0.1, 0.5 and 1.2 s."""
    palette = [(0, 0, 0), (64, 72, 92), (40, 46, 62), ORANGE, ORANGE_DARK, (20, 20, 26), (120, 200, 255), WHITE,
               (250, 214, 80), (140, 150, 170)]
    frames = []
    for step, delay in ((0, 10), (1, 50), (2, 120)):
        c = Canvas(32, 32)
        c.tile(1, 2)
        for x in range(2, 30, 8):
            c.rect(x + (step == 2) * 3, 25, x + 4 + (step == 2) * 3, 26, 9)  # the road's marks
        c.rect(6, 15, 26, 21, 3)  # the car's body
        c.rect(10, 11, 21, 15, 3)
        c.rect(12, 12, 19, 15, 6)  # its window
        c.rect(6, 20, 26, 21, 4)
        c.disc(10.5, 21.5, 2.6, 5)
        c.disc(21.5, 21.5, 2.6, 5)
        c.set(10, 21, 9)
        c.set(21, 21, 9)
        c.rect(25, 16, 27, 18, 8 if step else 4)  # the headlight
        if step == 1:
            c.rect(27, 16, 30, 17, 8)
        if step == 2:
            for y in (13, 16, 19):
                c.rect(2, y, 5, y + 1, 7)
        frames.append((c.finished(), delay, 4, 0))
    return palette, frames


def builder_icon():
    """Blocks stacked one by one, then a pause on the finished tower."""
    palette = [(0, 0, 0), (58, 130, 214), (28, 74, 140), WHITE, ORANGE, ORANGE_DARK, (102, 204, 120), (40, 120, 64),
               (250, 214, 80), (176, 140, 30), (20, 46, 92), (0, 0, 0)]
    base = Canvas(32, 32)
    base.tile(1, 10)
    base.rect(5, 26, 27, 27, 2)  # the ground
    blocks = [((7, 19, 15, 26), 4, 5), ((16, 19, 24, 26), 6, 7), ((11, 12, 20, 19), 8, 9)]
    frames, canvas = [], base.copy()
    for (x0, y0, x1, y1), colour, shade in blocks:
        canvas.rect(x0, y0, x1, y1, colour)
        canvas.rect(x0, y1 - 1, x1, y1, shade)
        canvas.rect(x1 - 1, y0, x1, y1, shade)
        canvas.rect(x0 + 1, y0 + 1, x0 + 3, y0 + 2, 3)
        frames.append(canvas.finished())
    sparkle = canvas.copy()
    for x, y in ((24, 9), (25, 8), (25, 10), (26, 9), (25, 9)):
        sparkle.set(x, y, 3)
    frames.append(sparkle.finished())
    return palette, [(frames[0], 30, 4, 0), (frames[1], 30, 4, 0), (frames[2], 40, 4, 0), (frames[3], 120, 4, 0)]


def skipper_icon():
    """A little plane bobbing over drifting clouds, quickly."""
    palette = [(0, 0, 0), (90, 190, 240), (40, 120, 180), WHITE, (226, 236, 246), (232, 72, 72), (150, 36, 36),
               ORANGE, (40, 50, 70), (0, 0, 0)]
    frames = []
    for step in range(6):
        c = Canvas(32, 32)
        c.tile(1, 2)
        for cx, cy, r in ((8, 24, 3), (12, 23, 4), (16, 25, 3), (23, 12, 2), (26, 11, 3)):
            c.disc((cx + step * 2) % 36 - 2, cy, r, 4)
        bob = (0, 1, 1, 0, -1, -1)[step]
        y = 14 + bob
        c.rect(9, y, 23, y + 3, 5)  # body
        c.rect(9, y + 2, 23, y + 3, 6)
        c.rect(21, y - 1, 24, y + 3, 5)  # nose
        c.rect(12, y - 4, 16, y, 6)  # upper wing
        c.rect(12, y + 3, 16, y + 6, 6)  # lower wing
        c.rect(8, y - 3, 10, y + 1, 5)  # tail
        c.rect(18, y, 20, y + 1, 8)  # window
        c.set(24, y + (step % 2), 7)  # propeller
        c.set(24, y + 2 - (step % 2), 7)
        frames.append((c.finished(), 8, 4, 0))
    return palette, frames


def digger_icon():
    """A drill biting into the rock, with a spark that flashes now and then."""
    palette = [(0, 0, 0), (120, 84, 60), (74, 50, 34), (160, 160, 172), (96, 96, 110), ORANGE, WHITE, (250, 214, 80),
               (52, 36, 26), (0, 0, 0)]
    frames = []
    for step, delay in ((0, 15), (1, 15), (2, 15), (3, 60)):
        c = Canvas(32, 32)
        c.tile(1, 8)
        for x, y in ((6, 8), (20, 6), (25, 20), (8, 22), (14, 27), (23, 27)):
            c.rect(x, y, x + 3, y + 2, 2)
        shake = (0, 1, 0, 1)[step]
        c.rect(4 + shake, 11, 17 + shake, 20, 5)  # body
        c.rect(4 + shake, 18, 17 + shake, 20, 2)
        c.rect(6 + shake, 9, 12 + shake, 11, 4)  # handle
        c.rect(6 + shake, 13, 9 + shake, 14, 6)
        for i in range(11):  # the bit, narrowing to its point
            h = 4 - (i * 4) // 11
            c.rect(17 + shake + i, 15 - h, 18 + shake + i, 15 + h + 1, 3 if (i + step) % 3 else 4)
        if step == 3:
            for x, y in ((27, 9), (28, 8), (28, 10), (29, 9), (28, 9), (26, 21), (27, 22), (29, 19)):
                c.set(x, y, 7)
            c.set(28, 9, 6)
        frames.append((c.finished(), delay, 4, 0))
    return palette, frames


def maze_icon():
    """A marble rolling through a little maze, pausing at each turn."""
    palette = [(0, 0, 0), (120, 84, 190), (70, 44, 130), (230, 220, 250), ORANGE, ORANGE_DARK, WHITE, (250, 214, 80)]
    walls = [(6, 6, 26, 8), (6, 6, 8, 26), (24, 6, 26, 20), (6, 24, 26, 26), (12, 12, 20, 14), (12, 12, 14, 20),
             (18, 18, 26, 20)]
    path = ((10, 10, 20), (21, 10, 20), (21, 16, 20), (16, 16, 60), (16, 21, 20), (10, 21, 60))
    frames = []
    for x, y, delay in path:
        c = Canvas(32, 32)
        c.tile(1, 2)
        for x0, y0, x1, y1 in walls:
            c.rect(x0, y0, x1, y1, 3)
        c.rect(21, 21, 24, 24, 7)  # the goal
        c.disc(x + 0.5, y + 0.5, 2.2, 4)
        c.set(x, y - 1, 6)
        frames.append((c.finished(), delay, 4, 0))
    return palette, frames


def still(kind):
    """One 64 x 64 picture of a promoted game for the embedded square."""
    c = Canvas(64, 64)
    if kind == "racer":
        palette = [(30, 36, 52), (70, 78, 96), (246, 246, 250), ORANGE, ORANGE_DARK, (20, 20, 26), (120, 200, 255),
                   (60, 170, 90), (250, 214, 80)]
        c.rect(0, 0, 64, 34, 6)
        c.rect(0, 34, 64, 40, 7)
        c.rect(0, 40, 64, 64, 1)
        for x in range(0, 64, 12):
            c.rect(x, 51, x + 6, 53, 2)
        c.rect(14, 38, 50, 46, 3)  # the car
        c.rect(22, 31, 40, 38, 3)
        c.rect(25, 32, 37, 37, 6)
        c.rect(14, 45, 50, 46, 4)
        c.disc(21, 47, 4, 5)
        c.disc(43, 47, 4, 5)
        c.disc(21, 47, 1.5, 1)
        c.disc(43, 47, 1.5, 1)
        c.rect(48, 40, 51, 42, 8)
        c.disc(52, 10, 5, 8)
    elif kind == "builder":
        palette = [(150, 210, 250), (58, 130, 214), WHITE, ORANGE, ORANGE_DARK, (102, 204, 120), (40, 120, 64),
                   (250, 214, 80), (176, 140, 30), (90, 160, 80)]
        c.rect(0, 50, 64, 64, 9)
        for (x0, y0, w, h, colour, shade) in ((12, 38, 14, 12, 3, 4), (28, 38, 14, 12, 5, 6), (44, 38, 12, 12, 7, 8),
                                              (18, 26, 14, 12, 7, 8), (34, 26, 14, 12, 3, 4), (26, 14, 14, 12, 5, 6)):
            c.rect(x0, y0, x0 + w, y0 + h, colour)
            c.rect(x0, y0 + h - 2, x0 + w, y0 + h, shade)
            c.rect(x0 + w - 2, y0, x0 + w, y0 + h, shade)
            c.rect(x0 + 2, y0 + 2, x0 + 5, y0 + 3, 2)
        c.disc(9, 9, 4, 2)
        c.disc(14, 8, 5, 2)
    else:  # skipper
        palette = [(90, 190, 240), (40, 120, 180), WHITE, (226, 236, 246), (232, 72, 72), (150, 36, 36), ORANGE,
                   (40, 50, 70)]
        for cx, cy, r in ((10, 50, 7), (22, 52, 9), (36, 50, 6), (50, 54, 9), (46, 16, 5), (54, 14, 6)):
            c.disc(cx, cy, r, 3)
        c.rect(14, 28, 46, 34, 4)
        c.rect(14, 32, 46, 34, 5)
        c.rect(42, 26, 48, 34, 4)
        c.rect(22, 20, 30, 28, 5)
        c.rect(22, 34, 30, 40, 5)
        c.rect(12, 22, 16, 30, 4)
        c.rect(36, 28, 40, 30, 7)
        c.rect(48, 26, 50, 36, 6)
    return palette, c.pixels


def write_assets(folder):
    os.makedirs(folder, exist_ok=True)
    for name, draw in (("racer", racer_icon), ("builder", builder_icon), ("skipper", skipper_icon),
                       ("digger", digger_icon), ("maze", maze_icon)):
        palette, frames = draw()
        with open(os.path.join(folder, f"icon-{name}.gif"), "wb") as out:
            out.write(gif(32, 32, palette, [(p, d, f | 1, 0) for p, d, f, _ in frames]))
    for kind in ("racer", "builder", "skipper"):
        palette, pixels = still(kind)
        with open(os.path.join(folder, f"square-{kind}.gif"), "wb") as out:
            out.write(gif(64, 64, palette, [(pixels, 0, 0, 0)], loop=False))


def write_seeds(folder):
    """Files that reach the decoder's every branch: both versions, each disposal, transparency, local tables,
    interlacing, images off the canvas, extensions, the largest code size and a full code table."""
    os.makedirs(folder, exist_ok=True)
    palette, frames = builder_icon()
    files = {"animated": gif(32, 32, palette, [(p, d, f | 1, 0) for p, d, f, _ in frames], comment="seed")}
    palette, pixels = still("racer")
    files["still87a"] = gif(64, 64, palette, [(pixels, 0, 0, 0)], loop=False, version=b"GIF87a")
    pal4 = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]

    def image(left, top, w, h, indices, flags=0, local=None, size=2):
        out = b"\x2c" + word(left) + word(top) + word(w) + word(h)
        if local:
            flags |= 0x80 | table_bits(len(local))
        out += bytes((flags,)) + (colour_table(local) if local else b"")
        return out + bytes((size,)) + sub_blocks(lzw(indices, min(size, 11)))

    head = b"GIF89a" + word(8) + word(10) + bytes((0x81, 0, 0)) + colour_table(pal4)
    control = lambda flags, delay, t=0: b"\x21\xf9\x04" + bytes((flags,)) + word(delay) + bytes((t, 0))
    files["disposals"] = (head + control(0x04, 10) + image(0, 0, 8, 10, [1] * 80) + control(0x09, 50, 0)
                          + image(2, 2, 4, 4, [0, 2] * 8) + control(0x0C, 5) + image(0, 0, 3, 3, [3] * 9)
                          + image(6, 8, 4, 4, [2] * 16, local=[(9, 9, 9), (200, 100, 50)]) + b"\x3b")
    files["interlaced"] = head + image(0, 0, 8, 10, [i % 4 for i in range(80)], flags=0x40) + b"\x3b"
    files["extensions"] = (head + b"\x21\x01\x0c" + bytes(12) + b"\x00" + b"\x21\xff\x0bXMP DataXMP\x02ab\x00"
                           + image(0, 0, 1, 1, [1]) + b"\x21\xfe\x03hey\x00" + b"\x3b")
    files["codesize12"] = head[:-0] + image(0, 0, 4, 2, [1, 2, 3, 0, 1, 2, 3, 0], size=12) + b"\x3b"
    big = [(i * 7 + (i // 13)) % 256 for i in range(120 * 60)]
    pal256 = [(i, 255 - i, (i * 3) % 256) for i in range(256)]
    files["fulltable"] = (b"GIF89a" + word(120) + word(60) + bytes((0x87, 0, 0)) + colour_table(pal256)
                          + image(0, 0, 120, 60, big, size=8) + b"\x3b")
    for name, data in files.items():
        with open(os.path.join(folder, name + ".gif"), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("assets", "seeds"):
        sys.exit(__doc__)
    (write_assets if sys.argv[1] == "assets" else write_seeds)(sys.argv[2])
