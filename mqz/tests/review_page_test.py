#!/usr/bin/env python3
"""The page of `mqz review --html` as a browser draws it: headless Chromium
takes its picture at a desktop and a phone width, and the picture must show
the chart, the tiles of the board in their colours with their symbols, and
the played and the better group each in its own outline.

usage: review_page_test.py MQZ SAVED_GAME WORK_FOLDER"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

# From mqz/review_html.cpp: tile bodies of colours 1 to 6, the outlines and
# the chart's line.
BODIES = [(0x78, 0, 0), (0x5F, 0xD0, 0xE1), (0x3C, 0xB8, 0x42), (0xFF, 0xFC, 0xAA), (0x96, 0x1E, 0xA0),
          (0x7C, 0x7C, 0x7C)]
PLAYED = (0xD4, 0, 0)
BETTER = (0, 0x50, 0xFF)
CHART = (0x1A, 0x5F, 0xB4)
INK = (0, 0, 0)
WIDTHS = {"desktop": (1000, 1600), "phone": (390, 2400)}
# Fewest pixels that show a thing was drawn: a tile body, an outline, the
# symbols, the chart's line.
ENOUGH = {"body": 400, "outline": 40, "ink": 200, "chart": 300}


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB or RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def screenshot(browser, page, png, size, work):
    subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--force-device-scale-factor=1", "--user-data-dir=" + os.path.join(work, "profile"),
                    "--window-size=%d,%d" % size, "--screenshot=" + png, "file://" + os.path.abspath(page)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=90)


def check_picture(name, png, colours):
    width, height, rows = read_png(png)
    counts = {}
    box = [width, height, -1, -1]
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            counts[pixel] = counts.get(pixel, 0) + 1
            if pixel in BODIES:
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    faults = []
    for c in colours:
        if counts.get(BODIES[c - 1], 0) < ENOUGH["body"]:
            faults.append("tiles of colour %d hardly show (%d pixels)" % (c, counts.get(BODIES[c - 1], 0)))
    if counts.get(CHART, 0) < ENOUGH["chart"]:
        faults.append("the chart's line hardly shows")
    # Within the boards only: the legend and the chart use the same colours.
    inside = {}
    for row in rows[box[1]:box[3] + 1]:
        for pixel in row[box[0]:box[2] + 1]:
            inside[pixel] = inside.get(pixel, 0) + 1
    for what, colour, least in (("played outline", PLAYED, ENOUGH["outline"]),
                                ("better outline", BETTER, ENOUGH["outline"]), ("symbols", INK, ENOUGH["ink"])):
        if inside.get(colour, 0) < least:
            faults.append("the boards show no %s (%d pixels)" % (what, inside.get(colour, 0)))
    if box[2] >= width - 1:
        faults.append("a board runs past the right edge")
    return ["%s: %s" % (name, f) for f in faults]


def main(mqz, game, work):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("chromium is not installed: bash scripts/deps.sh installs it")
        return 1
    os.makedirs(work, exist_ok=True)
    page = os.path.join(work, "review.html")
    subprocess.run([mqz, "review", game, "--positions", "2000", "--threads", "1", "--html", page], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    html = open(page, encoding="utf-8").read()
    faults = ["the page loads %s" % w for w in ("<script", "src=", "http:", "https:", "url(") if w in html]
    shown = subprocess.run([mqz, "show", game], check=True, capture_output=True, text=True).stdout
    board = shown[shown.index("board:\n") + 7:]
    colours = sorted({int(ch) for ch in board if ch in "123456"})
    for name, size in WIDTHS.items():
        png = os.path.join(work, name + ".png")
        screenshot(browser, page, png, size, work)
        faults += check_picture(name, png, colours)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
