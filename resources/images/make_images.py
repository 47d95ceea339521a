#!/usr/bin/env python3
"""Draws the bundle's images (application icon, toolbar icons, save toggles, cursor) as PNG.

Python 3 standard library only. Shapes are polygons filled with the non-zero rule; edges are
smoothed by supersampling every pixel row (SUB rows per pixel) and measuring the exact span
overlap across each row. Each shape is composited over the picture with its own coverage.

Run it from anywhere; it rewrites the PNG files next to itself:
    python3 resources/images/make_images.py
The output is deterministic, so an unchanged script gives byte-identical files.
"""

import math
import os
import struct
import sys
import zlib

SUB = 8  # supersampled rows per pixel row

# ---------------------------------------------------------------------------------------------
# Colours


def rgb(hexcode, alpha=1.0):
    h = hexcode.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, alpha)


INK = rgb("#2E3A48")  # outlines and dark strokes
SLATE_TOP, SLATE_BOTTOM = rgb("#5D6F86"), rgb("#34414F")
BLUE, BLUE_DARK, BLUE_LIGHT = rgb("#2F7BD9"), rgb("#1F5CA8"), rgb("#DCE8F7")
PAPER, PAPER_SHADE = rgb("#FFFFFF"), rgb("#E3E9EF")
TEXT_LINE = rgb("#A9B6C4")
METAL_TOP, METAL_BOTTOM = rgb("#EEF1F4"), rgb("#B9C2CC")
FOLDER_BACK, FOLDER_TOP, FOLDER_BOTTOM, FOLDER_INK = (rgb("#E3A53C"), rgb("#FFD677"),
                                                      rgb("#F1B03E"), rgb("#9C6B16"))
PRESSED_EDGE, PRESSED_FACE = rgb("#9FAEBF"), rgb("#CCD6E1")


def shade(c, k):
    """Darkens (k < 1) a colour; used for the pressed state."""
    return (c[0] * k, c[1] * k, c[2] * k, c[3])


# ---------------------------------------------------------------------------------------------
# Geometry: a shape is a list of closed contours, each a list of (x, y) points in pixels.


def orient(contour, positive=True):
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in
               zip(contour, contour[1:] + contour[:1]))
    return contour if (area > 0) == positive else contour[::-1]


def hole(contour):
    return orient(contour, positive=False)


def rect(x0, y0, x1, y1):
    return [orient([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])]


def ellipse_contour(cx, cy, rx, ry, steps=None):
    steps = steps or max(24, int(max(rx, ry) * 6))
    return orient([(cx + rx * math.cos(2 * math.pi * i / steps),
                    cy + ry * math.sin(2 * math.pi * i / steps)) for i in range(steps)])


def circle(cx, cy, r):
    return [ellipse_contour(cx, cy, r, r)]


def ellipse(cx, cy, rx, ry):
    return [ellipse_contour(cx, cy, rx, ry)]


def rrect_contour(x0, y0, x1, y1, r):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    steps = max(3, int(r * 3))
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90),
                       (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return orient(pts)


def rrect(x0, y0, x1, y1, r):
    return [rrect_contour(x0, y0, x1, y1, r)]


def polygon(points):
    return [orient(list(points))]


def stroke(points, width, closed=False):
    """A polyline (or closed outline) of the given width with round joins and caps."""
    pts = list(points) + ([points[0]] if closed else [])
    half = width / 2
    shape = []
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        if length == 0:
            continue
        nx, ny = -dy / length * half, dx / length * half
        shape.append(orient([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny),
                             (x0 - nx, y0 - ny)]))
    for x, y in pts:
        shape.append(ellipse_contour(x, y, half, half, steps=max(12, int(half * 12))))
    return shape


def outline_of(shape):
    """The points of a one-contour shape, for stroking its outline."""
    return shape[0]


def transform(shape, scale=1.0, dx=0.0, dy=0.0, angle=0.0, cx=0.0, cy=0.0):
    """Rotates by angle (degrees) and scales about (cx, cy), then moves by (dx, dy)."""
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    out = []
    for contour in shape:
        out.append([(cx + dx + scale * ((x - cx) * ca - (y - cy) * sa),
                     cy + dy + scale * ((x - cx) * sa + (y - cy) * ca)) for x, y in contour])
    return out


# ---------------------------------------------------------------------------------------------
# Paints


def solid(c):
    return lambda x, y: c


def vgradient(y0, c0, y1, c1):
    def paint(x, y):
        t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(c0, c1))

    paint.gradient = (y0, c0, y1, c1)  # for the vector form
    return paint


def as_paint(p):
    return p if callable(p) else solid(p)


# ---------------------------------------------------------------------------------------------
# Canvas


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied

    def fill(self, shape, paint, opacity=1.0, xf=None):
        if xf:
            shape = xf(shape)
        paint = as_paint(paint)
        edges = []
        for contour in shape:
            for (x0, y0), (x1, y1) in zip(contour, contour[1:] + contour[:1]):
                if y0 != y1:
                    edges.append((x0, y0, x1, y1, 1 if y1 > y0 else -1))
        if not edges:
            return
        ys = [e[1] for e in edges] + [e[3] for e in edges]
        row0 = max(0, int(math.floor(min(ys))))
        row1 = min(self.h, int(math.ceil(max(ys))))
        for row in range(row0, row1):
            cover = {}
            for s in range(SUB):
                yc = row + (s + 0.5) / SUB
                hits = []
                for x0, y0, x1, y1, d in edges:
                    if (y0 <= yc < y1) or (y1 <= yc < y0):
                        hits.append((x0 + (yc - y0) * (x1 - x0) / (y1 - y0), d))
                hits.sort()
                winding = 0
                for i, (x, d) in enumerate(hits[:-1]):
                    winding += d
                    if winding == 0:
                        continue
                    xa, xb = max(0.0, x), min(float(self.w), hits[i + 1][0])
                    col = int(math.floor(xa))
                    while col < xb and col < self.w:
                        overlap = min(xb, col + 1) - max(xa, col)
                        if overlap > 0:
                            cover[col] = cover.get(col, 0.0) + overlap / SUB
                        col += 1
            for col, amount in cover.items():
                r, g, b, a = paint(col + 0.5, row + 0.5)
                a *= min(1.0, amount) * opacity
                if a <= 0:
                    continue
                p = self.px[row * self.w + col]
                keep = 1 - a
                p[0] = r * a + p[0] * keep
                p[1] = g * a + p[1] * keep
                p[2] = b * a + p[2] * keep
                p[3] = a + p[3] * keep

    def png(self):
        raw = bytearray()
        for row in range(self.h):
            raw.append(0)  # filter: none
            for col in range(self.w):
                r, g, b, a = self.px[row * self.w + col]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                raw.extend(int(round(min(1.0, max(0.0, v)) * 255)) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class SvgCanvas:
    """The same shapes as paths of an SVG picture (the scalable application icon). Drawn with
    the identity placement, so gradient coordinates are those of the drawing grid."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.defs, self.paths = [], []

    @staticmethod
    def colour(c):
        return "#%02x%02x%02x" % tuple(int(round(min(1.0, max(0.0, v)) * 255)) for v in c[:3])

    def fill(self, shape, paint, opacity=1.0, xf=None):
        if xf:
            shape = xf(shape)
        d = " ".join("M" + " L".join("%.2f %.2f" % (x, y) for x, y in contour) + " Z"
                     for contour in shape if contour)
        if not d:
            return
        gradient = getattr(paint, "gradient", None)
        if gradient:
            y0, c0, y1, c1 = gradient
            name = "g%d" % len(self.defs)
            self.defs.append(
                '<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="0" y1="%g" x2="0" '
                'y2="%g"><stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                '</linearGradient>' % (name, y0, y1, self.colour(c0), self.colour(c1)))
            fill, alpha = "url(#%s)" % name, opacity
        else:
            fill, alpha = self.colour(paint), paint[3] * opacity
        extra = "" if alpha >= 1 else ' fill-opacity="%g"' % round(alpha, 3)
        self.paths.append('<path fill="%s"%s d="%s"/>' % (fill, extra, d))

    def svg(self):
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n' %
                (self.w, self.h, self.w, self.h, "".join(self.defs), "\n".join(self.paths)))


# ---------------------------------------------------------------------------------------------
# Pictures. Toolbar pictures are drawn on a 32-unit grid; `xf` places them (the pressed states
# draw the same picture a little smaller and lower), `k` darkens them.


def place(scale, dx=0.0, dy=0.0, size=32):
    return lambda shape: transform(shape, scale=scale, dx=dx, dy=dy, cx=size / 2, cy=size / 2)


def pressed_background(c):
    c.fill(rrect(0.5, 0.5, 31.5, 31.5, 5), PRESSED_EDGE)
    c.fill(rrect(1.0, 2.0, 31.0, 31.0, 4.5), PRESSED_FACE)


PRESSED = place(0.86, 0.4, 0.9)


def draw_floppy(c, xf=None, k=1.0):
    body = polygon([(3, 5), (5, 3), (24, 3), (29, 8), (29, 27), (27, 29), (5, 29), (3, 27)])
    c.fill(body, vgradient(3, shade(rgb("#3F7BC8"), k), 29, shade(rgb("#24528F"), k)), xf=xf)
    c.fill(stroke(outline_of(body), 1.3, closed=True), shade(rgb("#1B3A63"), k), xf=xf)
    # metal shutter with its window
    c.fill(rect(9, 3.6, 22, 12.5), vgradient(3.6, shade(METAL_TOP, k), 12.5,
                                              shade(METAL_BOTTOM, k)), xf=xf)
    c.fill(rect(17.2, 5.5, 20.2, 10.8), shade(rgb("#3A4654"), k), xf=xf)
    # paper label with two written lines
    c.fill(rrect(7, 16.5, 25, 28.3, 1.6), shade(PAPER, k), xf=xf)
    for y in (19.6, 22.8):
        c.fill(rect(9.2, y, 22.8, y + 1.2), shade(TEXT_LINE, k), xf=xf)


def draw_collapse_panel(c, xf=None, k=1.0, collapsed=False):
    window = rrect(2.5, 4.5, 29.5, 27.5, 2.5)
    c.fill(window, shade(PAPER, k), xf=xf)
    c.fill(rrect(2.5, 4.5, 29.5, 10, 2.5), shade(rgb("#D3DCE6"), k), xf=xf)
    c.fill(rect(2.5, 8, 29.5, 10), shade(rgb("#D3DCE6"), k), xf=xf)
    for i, x in enumerate((5.6, 8.4, 11.2)):
        c.fill(circle(x, 7.2, 0.9), shade(rgb(("#E5645A", "#F0B43C", "#5DB85C")[i]), k), xf=xf)
    panel_right = 5.5 if collapsed else 12.5
    c.fill(rect(3.1, 10, panel_right, 26.9), shade(BLUE_LIGHT, k), xf=xf)
    if not collapsed:
        for y in (12, 17, 22):
            c.fill(rect(5, y, 10.6, y + 3.4), shade(rgb("#8DB2E2"), k), xf=xf)
    c.fill(rect(panel_right, 10, panel_right + 1.1, 26.9), shade(INK, k), xf=xf)
    c.fill(stroke(outline_of(window), 1.3, closed=True), shade(INK, k), xf=xf)
    # arrow: pointing left to collapse the panel, right to bring it back
    mid = 18.5
    if collapsed:
        head = polygon([(26, mid), (20.5, mid - 5), (20.5, mid + 5)])
        shaft = rect(10.5, mid - 1.6, 21, mid + 1.6)
    else:
        head = polygon([(15.5, mid), (21, mid - 5), (21, mid + 5)])
        shaft = rect(20.5, mid - 1.6, 27, mid + 1.6)
    c.fill(shaft, shade(BLUE, k), xf=xf)
    c.fill(head, shade(BLUE, k), xf=xf)


def gear(cx, cy, r_out, r_in, teeth=8):
    pts = []
    step = 360 / teeth
    for t in range(teeth):
        a = t * step
        for da, r in ((-step * 0.30, r_in), (-step * 0.17, r_out), (step * 0.17, r_out),
                      (step * 0.30, r_in)):
            pts.append((cx + r * math.cos(math.radians(a + da)),
                        cy + r * math.sin(math.radians(a + da))))
        for j in range(1, 4):  # valley arc up to the next tooth
            aa = a + step * 0.30 + (step * 0.40) * j / 4
            pts.append((cx + r_in * math.cos(math.radians(aa)),
                        cy + r_in * math.sin(math.radians(aa))))
    return orient(pts)


def draw_setup(c):
    body = [gear(16, 16, 14, 10.6)]
    c.fill(body + [hole(ellipse_contour(16, 16, 4.4, 4.4))],
           vgradient(2, SLATE_TOP, 30, SLATE_BOTTOM))
    c.fill(stroke(body[0], 1.2, closed=True), INK)
    c.fill(stroke(ellipse_contour(16, 16, 4.4, 4.4), 1.2, closed=True), INK)
    ring = circle(16, 16, 7.6)
    c.fill(stroke(ring[0], 1.1, closed=True), rgb("#8497AD"))


def draw_scan(c):
    page = polygon([(9, 2.5), (23, 2.5), (23, 18), (9, 18)])
    c.fill(page, PAPER)
    c.fill(stroke(outline_of(page), 1.2, closed=True), INK)
    for y in (6, 8.6, 13.6):
        c.fill(rect(11.5, y, 20.5, y + 1.1), TEXT_LINE)
    # the light of the scan line, wider than the page
    c.fill(rrect(5, 9.6, 27, 13.0, 1.6), BLUE, opacity=0.28)
    c.fill(rrect(5.5, 10.5, 26.5, 12.1, 0.8), BLUE)
    body = rrect(3, 16, 29, 27.5, 3)
    c.fill(body, vgradient(16, SLATE_TOP, 27.5, SLATE_BOTTOM))
    c.fill(stroke(outline_of(body), 1.2, closed=True), INK)
    c.fill(rrect(8, 17.6, 24, 19.4, 0.9), rgb("#1B232C"))
    c.fill(circle(24.8, 23.4, 1.4), rgb("#5FD07A"))
    c.fill(rrect(6, 27, 26, 29.5, 1), rgb("#C5CED8"))
    c.fill(stroke([(6, 27.2), (26, 27.2)], 0.9), INK)


def draw_folder(c):
    back = polygon([(3, 7.5), (11.5, 7.5), (14, 10), (29, 10), (29, 26.5), (3, 26.5)])
    c.fill(back, FOLDER_BACK)
    c.fill(stroke(outline_of(back), 1.2, closed=True), FOLDER_INK)
    c.fill(rect(5, 11.5, 27, 16), PAPER)
    front = polygon([(2.5, 13.5), (29.5, 13.5), (29, 26.5), (3, 26.5)])
    c.fill(front, vgradient(13.5, FOLDER_TOP, 26.5, FOLDER_BOTTOM))
    c.fill(stroke(outline_of(front), 1.2, closed=True), FOLDER_INK)


def draw_fit_page(c):
    page = polygon([(11, 8), (21, 8), (21, 24), (11, 24)])
    c.fill(page, PAPER)
    c.fill(stroke(outline_of(page), 1.2, closed=True), INK)
    for y in (11.5, 14.5, 17.5, 20.5):
        c.fill(rect(13, y, 19, y + 1), TEXT_LINE)
    # four arrows out to the corners of the window
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        cx, cy = 16 - sx * 13, 16 - sy * 13
        c.fill(stroke([(cx + sx * 6, cy), (cx, cy), (cx, cy + sy * 6)], 2.2), BLUE)
        c.fill(stroke([(cx, cy), (cx + sx * 5.5, cy + sy * 5.5)], 2.0), BLUE)


def draw_actual_page(c):
    frame = rrect(3, 3, 29, 29, 3)
    c.fill(frame, PAPER)
    c.fill(stroke(outline_of(frame), 1.3, closed=True), INK)
    for x in (10, 22):  # the two ones of "1:1"
        c.fill(rect(x - 1.3, 9, x + 1.3, 23), BLUE)
        c.fill(stroke([(x - 3.6, 11.6), (x - 0.4, 9.6)], 2.2), BLUE)
        c.fill(rect(x - 3.4, 21.4, x + 3.4, 23.4), BLUE)
    c.fill(circle(16, 13.2, 1.6), INK)
    c.fill(circle(16, 19.8, 1.6), INK)


def draw_file_format(c):
    page = polygon([(7, 2.5), (19.5, 2.5), (25.5, 8.5), (25.5, 29.5), (7, 29.5)])
    c.fill(page, PAPER)
    c.fill(stroke(outline_of(page), 1.2, closed=True), INK)
    fold = polygon([(19.5, 2.5), (19.5, 8.5), (25.5, 8.5)])
    c.fill(fold, PAPER_SHADE)
    c.fill(stroke(outline_of(fold), 1.0, closed=True), INK)
    for y in (7, 10):
        c.fill(rect(9.5, y, 17, y + 1.1), TEXT_LINE)
    badge = rrect(3.5, 14.5, 22.5, 25.5, 2)
    c.fill(badge, vgradient(14.5, BLUE, 25.5, BLUE_DARK))
    c.fill(rect(6.5, 17.6, 19.5, 19.2), PAPER)
    c.fill(rect(6.5, 21, 15, 22.6), PAPER)


def draw_eyedropper(c):
    # Drawn along the x axis with its tip at the origin, then turned to point at the top-left
    # pixel, which is the cursor's hot spot (0, 0).
    def xf(shape):
        return transform(shape, angle=45, dx=0.6, dy=0.6)

    tube = polygon([(0, 0), (3, -1.1), (13.5, -1.6), (13.5, 1.6), (3, 1.1)])
    collar = rrect(13, -3.2, 16, 3.2, 0.8)
    bulb = [rrect_contour(15.5, -3.4, 29, 3.4, 3.4)]
    halo = 1.6  # light rim so the cursor shows on dark pages too
    for shape in (tube, collar, bulb):
        c.fill(stroke(outline_of(shape), 2 * halo + 1.0, closed=True), PAPER, xf=xf)
    c.fill(tube, rgb("#D8ECFA"), xf=xf)
    c.fill(stroke(outline_of(tube), 1.0, closed=True), INK, xf=xf)
    c.fill(rect(1.2, -0.5, 7.5, 0.5), BLUE, xf=xf)  # a drop of colour in the glass
    c.fill(collar, INK, xf=xf)
    c.fill(bulb, vgradient(9, SLATE_TOP, 20, SLATE_BOTTOM), xf=xf)
    c.fill(stroke(outline_of(bulb), 1.0, closed=True), INK, xf=xf)


def draw_app_icon(c, size):
    """A sheet feeder taking in a page, on a 256-unit grid scaled to size."""
    s = size / 256
    detail = size >= 96

    def xf(shape):
        return transform(shape, scale=s)

    def w(v):  # stroke widths stay at least one pixel wide at small sizes
        return max(v, 1.0 / s)

    c.fill(ellipse(128, 236, 108, 12), rgb("#000000"), opacity=0.18, xf=xf)
    tray = polygon([(58, 24), (198, 24), (214, 136), (42, 136)])
    c.fill(tray, vgradient(24, rgb("#C9D2DC"), 136, rgb("#A3AFBC")), xf=xf)
    c.fill(stroke(outline_of(tray), w(5), closed=True), INK, xf=xf)
    page = polygon([(74, 10), (182, 10), (190, 132), (66, 132)])
    c.fill(page, PAPER, xf=xf)
    c.fill(stroke(outline_of(page), w(4), closed=True), INK, xf=xf)
    lines = (30, 48, 66, 84, 102) if detail else (38, 64, 90)
    for i, y in enumerate(lines):
        right = 168 if i % 3 != 2 else 140
        c.fill(rrect(90, y, right, y + (8 if detail else 12), 3), TEXT_LINE, xf=xf)
    # the scan light crossing the page as it goes in
    c.fill(rrect(52, 92, 204, 112, 8), rgb("#4A9BFF"), opacity=0.30, xf=xf)
    c.fill(rrect(56, 99, 200, 105, 3), rgb("#4A9BFF"), xf=xf)
    body = rrect(20, 116, 236, 222, 26)
    c.fill(body, vgradient(116, SLATE_TOP, 222, SLATE_BOTTOM), xf=xf)
    c.fill(rrect(20, 116, 236, 150, 26), rgb("#FFFFFF"), opacity=0.10, xf=xf)
    c.fill(stroke(outline_of(body), w(5), closed=True), INK, xf=xf)
    c.fill(rrect(56, 126, 200, 138, 6), rgb("#1B232C"), xf=xf)  # the slot taking the page
    c.fill(rrect(48, 171, 168, 177, 3), rgb("#8497AD"), xf=xf)
    c.fill(circle(206, 174, 10), rgb("#5FD07A"), xf=xf)
    c.fill(stroke(ellipse_contour(206, 174, 10, 10), w(3), closed=True), INK, xf=xf)
    out = polygon([(60, 206), (196, 206), (204, 240), (52, 240)])
    c.fill(out, PAPER, xf=xf)
    c.fill(stroke(outline_of(out), w(4), closed=True), INK, xf=xf)
    c.fill(rrect(38, 200, 218, 212, 6), rgb("#1B232C"), xf=xf)  # the exit slot


# ---------------------------------------------------------------------------------------------


class ScaledCanvas(Canvas):
    """A canvas `scale` times as large that the pictures draw on in their own units: the same
    drawing at 2x or 3x the pixels, for scaled screens."""

    def __init__(self, width, height, scale):
        super().__init__(width * scale, height * scale)
        self.scale = scale

    def fill(self, shape, paint, opacity=1.0, xf=None):
        if xf:
            shape = xf(shape)
        s = self.scale
        base = as_paint(paint)
        super().fill(transform(shape, scale=s), lambda x, y: base(x / s, y / s), opacity)


def picture(size, draw, *args, scale=1, **kwargs):
    c = Canvas(size, size) if scale == 1 else ScaledCanvas(size, size, scale)
    draw(c, *args, **kwargs)
    return c


def pressed(draw, **kwargs):
    def both(c):
        pressed_background(c)
        draw(c, xf=PRESSED, k=0.88, **kwargs)

    return both


def vector_icon():
    c = SvgCanvas(256, 256)
    draw_app_icon(c, 256)
    return c


# The application icon at the desktop theme's usual sizes (ZFB.png is the 256-pixel one).
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128)

IMAGES = {
    "ZFB.png": lambda: picture(256, draw_app_icon, 256),
    **{"ZFB_%d.png" % n: (lambda n=n: picture(n, draw_app_icon, n)) for n in ICON_SIZES},
    "Floppy.png": lambda scale=1: picture(32, draw_floppy, scale=scale),
    "Floppy_PushDown.png": lambda scale=1: picture(32, pressed(draw_floppy), scale=scale),
    "CollapsePagesPanel.png": lambda scale=1: picture(32, draw_collapse_panel, scale=scale),
    "CollapsePagesPanel_PushDown.png": lambda scale=1: picture(
        32, pressed(draw_collapse_panel, collapsed=True), scale=scale),
    "eyedropper.png": lambda: picture(24, draw_eyedropper),
    "Setup.png": lambda scale=1: picture(32, draw_setup, scale=scale),
    "Scan.png": lambda scale=1: picture(32, draw_scan, scale=scale),
    "Folder.png": lambda scale=1: picture(32, draw_folder, scale=scale),
    "FitPage.png": lambda scale=1: picture(32, draw_fit_page, scale=scale),
    "ActualPage.png": lambda scale=1: picture(32, draw_actual_page, scale=scale),
    "FileFormat.png": lambda scale=1: picture(32, draw_file_format, scale=scale),
}


# The toolbar's pictures also at twice and three times the pixels ("Scan@2x.png").
for _name in ["Floppy.png", "Floppy_PushDown.png", "CollapsePagesPanel.png",
              "CollapsePagesPanel_PushDown.png", "Setup.png", "Scan.png", "Folder.png",
              "FitPage.png", "ActualPage.png", "FileFormat.png"]:
    for _scale in (2, 3):
        IMAGES[_name.replace(".png", "@%dx.png" % _scale)] = (
            lambda make=IMAGES[_name], scale=_scale: make(scale))


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, make in IMAGES.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(make().png())
        print(name)
    with open(os.path.join(out_dir, "ZFB.svg"), "w", encoding="utf-8") as f:
        f.write(vector_icon().svg())
    print("ZFB.svg")


if __name__ == "__main__":
    main(sys.argv)
