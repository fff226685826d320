#!/usr/bin/env python3
"""Draws the program's 32x32, 16-colour icon as hexlines.png and hexlines.ico."""
import struct
import zlib
from pathlib import Path

# The 16-colour VGA palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
NAVY, GREY, YELLOW, WHITE, CYAN = 4, 8, 11, 15, 14

GLYPHS = {  # 3x5 pixel glyphs
    "0": ["111", "101", "101", "101", "111"],
    "x": ["000", "101", "010", "101", "000"],
    "4": ["101", "101", "111", "001", "001"],
    "1": ["010", "110", "010", "010", "111"],
    "A": ["010", "101", "111", "101", "101"],
    "F": ["111", "100", "110", "100", "100"],
}


def draw():
    size = 32
    pixels = [[None] * size for _ in range(size)]  # None is transparent
    for y in range(1, 31):
        for x in range(1, 31):
            corner = (x in (1, 30)) and (y in (1, 30))
            pixels[y][x] = None if corner else NAVY
    for y in range(15, 17):  # the line between input and output
        for x in range(4, 28):
            pixels[y][x] = GREY

    def text(s, left, top, colour):
        for i, ch in enumerate(s):
            for gy, row in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        for dy in range(2):
                            pixels[top + gy * 2 + dy][left + i * 8 + gx * 2] = colour
                            pixels[top + gy * 2 + dy][left + i * 8 + gx * 2 + 1] = colour

    text("Ax", 5, 3, WHITE)
    text("41", 5, 19, YELLOW)
    pixels[24][26] = CYAN
    pixels[24][27] = CYAN
    return pixels


def png(pixels):
    raw = b""
    for row in pixels:
        raw += b"\x00" + bytes(b for p in row for b in ((*PALETTE[p], 255) if p is not None else (0, 0, 0, 0)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", 32, 32, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(pixels):
    # A 4-bit BMP image with an AND mask, bottom row first.
    xor = b""
    mask = b""
    for row in reversed(pixels):
        for x in range(0, 32, 2):
            hi, lo = (row[x] or 0), (row[x + 1] or 0)
            xor += bytes([(hi << 4) | lo])
        bits = 0
        for x, p in enumerate(row):
            if p is None:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(bytes([b, g, r, 0]) for r, g, b in PALETTE)
    image = info + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 22)
    return directory + image


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    pixels = draw()
    (here / "hexlines.png").write_bytes(png(pixels))
    (here / "hexlines.ico").write_bytes(ico(pixels))
