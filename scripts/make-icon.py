#!/usr/bin/env python3
"""Builds assets/orvane.ico (32 x 32, 16 colours), assets/orvane.png and the icon theme's
sizes assets/hicolor/<N>x<N>/apps/orvane.png from the pixel map assets/orvane_icon.txt.

The map has one character per pixel; '.' is transparent, the other letters are
colours of the standard 16-colour palette (see PALETTE). Both builds use the .ico:
the Windows resource file and the Qt resource of the Linux program. The PNG is for the
Linux desktop launcher, since desktop icon themes do not read .ico files; the hicolor
sizes are what an installation puts in the desktop's icon theme.
Run from anywhere: python3 scripts/make-icon.py
"""
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "assets" / "orvane_icon.txt"
TARGET = ROOT / "assets" / "orvane.ico"
PNG_TARGET = ROOT / "assets" / "orvane.png"
THEME_TARGET = ROOT / "assets" / "hicolor"
# The sizes desktops ask an icon theme for, menus to large icon views.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# The standard Windows 16-colour palette, in its usual index order.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
# Letters of the map and their palette index.
LEGEND = {"K": 0, "M": 1, "G": 7, "D": 8, "R": 9, "W": 15}
SIZE = 32


def main() -> None:
    rows = SOURCE.read_text(encoding="ascii").splitlines()
    if len(rows) != SIZE or any(len(row) != SIZE for row in rows):
        raise SystemExit(f"{SOURCE}: the map must be {SIZE} lines of {SIZE} characters")

    xor = bytearray()   # 4 bits a pixel, rows bottom-up
    mask = bytearray()  # 1 bit a pixel, set where transparent, rows bottom-up
    for row in reversed(rows):
        indices = [0 if ch == "." else LEGEND[ch] for ch in row]
        for x in range(0, SIZE, 2):
            xor.append(indices[x] << 4 | indices[x + 1])
        bits = 0
        for ch in row:
            bits = bits << 1 | (ch == ".")
        mask += bits.to_bytes(SIZE // 8, "big")  # 4 bytes: already a multiple of 4

    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    TARGET.write_bytes(directory + entry + image)
    PNG_TARGET.write_bytes(png(rows))
    for size in THEME_SIZES:
        folder = THEME_TARGET / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "orvane.png").write_bytes(encode_png(size, scaled(rgba_pixels(rows), size)))


def rgba_pixels(rows: list[str]) -> list[list[tuple[int, int, int, int]]]:
    return [[(0, 0, 0, 0) if ch == "." else (*PALETTE[LEGEND[ch]], 255) for ch in row] for row in rows]


def scaled(pixels: list[list[tuple[int, int, int, int]]], size: int) -> list[list[tuple[int, int, int, int]]]:
    """The picture at size x size: each pixel blown up to a block of the least common
    multiple of both sizes (so the pixel-art edges stay sharp on whole multiples), then
    each target pixel the average of its block, colour weighted by opacity."""
    fine = math.lcm(SIZE, size)
    up, down = fine // SIZE, fine // size
    result = []
    for ty in range(size):
        row = []
        for tx in range(size):
            total = [0, 0, 0, 0]
            for fy in range(ty * down, (ty + 1) * down):
                for fx in range(tx * down, (tx + 1) * down):
                    r, g, b, a = pixels[fy // up][fx // up]
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3]
            count = down * down
            row.append((0, 0, 0, 0) if alpha == 0 else
                       (round(total[0] / alpha), round(total[1] / alpha), round(total[2] / alpha),
                        round(alpha / count)))
        result.append(row)
    return result


def png(rows: list[str]) -> bytes:
    """The same picture as an RGBA PNG."""
    return encode_png(SIZE, rgba_pixels(rows))


def encode_png(size: int, pixels: list[list[tuple[int, int, int, int]]]) -> bytes:
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
