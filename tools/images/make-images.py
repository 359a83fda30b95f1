#!/usr/bin/python3
"""Draws the program's pictures in images/ from code (the category tree's three
pictures come with the tree control and are not drawn here).

Run by hand after changing a drawing:  tools/images/make-images.py [output-folder]
Needs Debian's python3-pil and fonts-noto-cjk. The build never runs it; the
pictures it writes are committed.

Small pictures are drawn at eight times their size and averaged down, so
edges are smooth while straight edges placed on whole pixels stay sharp.
"""
import io
import math
import os
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageMath

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "images")

FONT_BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
FONT_REGULAR = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
FONT_SC = 2  # face index of Simplified Chinese in the Noto CJK collections

# One palette for every picture.
BLUE = (47, 115, 224)
BLUE_L = (92, 153, 245)
BLUE_D = (28, 78, 182)
GREEN = (34, 160, 100)
GREEN_L = (70, 194, 128)
GREEN_D = (20, 120, 74)
ORANGE = (245, 151, 38)
ORANGE_L = (255, 184, 84)
ORANGE_D = (212, 108, 16)
RED = (226, 72, 72)
RED_L = (244, 112, 106)
RED_D = (184, 40, 46)
PURPLE = (124, 92, 220)
PURPLE_L = (156, 128, 240)
PURPLE_D = (92, 62, 186)
TEAL = (22, 158, 170)
TEAL_L = (64, 196, 202)
TEAL_D = (12, 118, 134)
AMBER = (246, 186, 48)
AMBER_L = (255, 214, 102)
AMBER_D = (222, 150, 20)
SLATE = (84, 98, 118)
SLATE_L = (150, 162, 178)
SLATE_D = (52, 62, 80)
LINE = (176, 188, 204)
PAPER = (255, 255, 255)
PAPER_SHADE = (226, 233, 243)
WHITE = (255, 255, 255)

SS = 8


def rgba(c, a=255):
    return tuple(c[:3]) + ((c[3],) if len(c) == 4 else (a,))


def ramp(size, p0, p1):
    """Float image, 0 at p0 rising to 1 at p1 along the line between them."""
    w, h = size
    base = Image.linear_gradient("L").convert("F")  # 0 at the top, 255 at the bottom
    gy = base.resize((w, h), Image.BILINEAR)
    gx = base.transpose(Image.TRANSPOSE).resize((w, h), Image.BILINEAR)
    (x0, y0), (x1, y1) = p0, p1
    dx, dy = x1 - x0, y1 - y0
    n = float(dx * dx + dy * dy) or 1.0
    sx, sy = (w - 1) / 255.0, (h - 1) / 255.0
    return ImageMath.eval(
        "min(max(((gx*sx - x0)*dx + (gy*sy - y0)*dy)/n, 0.0), 1.0)",
        gx=gx, gy=gy, sx=sx, sy=sy, x0=float(x0), y0=float(y0),
        dx=float(dx), dy=float(dy), n=n)


def gradient_image(size, c0, c1, p0, p1, dither=0.0):
    t = ramp(size, p0, p1)
    noise = None
    if dither:
        noise = Image.effect_noise(size, 64).convert("F")
    bands = []
    for k in range(3):
        a, b = float(c0[k]), float(c1[k])
        if noise is None:
            band = ImageMath.eval("convert(a + (b-a)*t + 0.5, 'L')", t=t, a=a, b=b)
        else:
            band = ImageMath.eval("convert(a + (b-a)*t + (nz-128.0)*d + 0.5, 'L')",
                                  t=t, a=a, b=b, nz=noise, d=dither / 64.0)
        bands.append(band)
    alpha = Image.new("L", size, 255)
    if len(c0) == 4 or len(c1) == 4:
        a0, a1 = float(rgba(c0)[3]), float(rgba(c1)[3])
        alpha = ImageMath.eval("convert(a + (b-a)*t + 0.5, 'L')", t=t, a=a0, b=a1)
    return Image.merge("RGBA", bands + [alpha])


class Pic:
    """A picture drawn in pixel units of its final size on a finer canvas."""

    def __init__(self, w, h, ss=SS):
        self.w, self.h, self.s = w, h, ss
        self.size = (w * ss, h * ss)
        self.img = Image.new("RGBA", self.size, (0, 0, 0, 0))

    # -- masks ---------------------------------------------------------
    def mask(self):
        return Image.new("L", self.size, 0)

    def _pts(self, pts):
        return [(x * self.s, y * self.s) for x, y in pts]

    def _box(self, x0, y0, x1, y1):
        s = self.s
        return [x0 * s, y0 * s, x1 * s - 1, y1 * s - 1]

    def m_rect(self, m, x0, y0, x1, y1, r=0, v=255):
        d = ImageDraw.Draw(m)
        if r > 0:
            d.rounded_rectangle(self._box(x0, y0, x1, y1), radius=r * self.s, fill=v)
        else:
            d.rectangle(self._box(x0, y0, x1, y1), fill=v)
        return m

    def m_ellipse(self, m, cx, cy, rx, ry=None, v=255):
        ry = rx if ry is None else ry
        ImageDraw.Draw(m).ellipse(self._box(cx - rx, cy - ry, cx + rx, cy + ry), fill=v)
        return m

    def m_poly(self, m, pts, v=255):
        ImageDraw.Draw(m).polygon(self._pts(pts), fill=v)
        return m

    def m_stroke(self, m, pts, width, v=255, closed=False, caps=True):
        d = ImageDraw.Draw(m)
        sp = self._pts(pts + ([pts[0]] if closed else []))
        d.line(sp, fill=v, width=max(1, int(round(width * self.s))))
        rr = width * self.s / 2.0
        ends = sp if caps else sp[1:-1]
        for x, y in ends:
            d.ellipse([x - rr, y - rr, x + rr, y + rr], fill=v)
        return m

    def m_arc(self, m, cx, cy, r, start, end, width, v=255, caps=True):
        s = self.s
        d = ImageDraw.Draw(m)
        ro = (r + width / 2.0) * s
        d.arc([cx * s - ro, cy * s - ro, cx * s + ro, cy * s + ro], start, end,
              fill=v, width=int(round(width * s)))
        if caps:
            for a in (start, end):
                x = cx + r * math.cos(math.radians(a))
                y = cy + r * math.sin(math.radians(a))
                self.m_ellipse(m, x, y, width / 2.0, v=v)
        return m

    # -- painting ------------------------------------------------------
    def layer(self, fill):
        if isinstance(fill, Image.Image):
            return fill.copy()
        return Image.new("RGBA", self.size, rgba(fill))

    def vgrad(self, c0, c1, y0, y1):
        s = self.s
        return gradient_image(self.size, c0, c1, (0, y0 * s), (0, y1 * s))

    def lgrad(self, c0, c1, p0, p1):
        s = self.s
        return gradient_image(self.size, c0, c1, (p0[0] * s, p0[1] * s), (p1[0] * s, p1[1] * s))

    def paint(self, m, fill, opacity=1.0):
        lay = self.layer(fill)
        a = ImageChops.multiply(lay.getchannel("A"), m)
        if opacity < 1.0:
            a = a.point(lambda v: int(v * opacity + 0.5))
        lay.putalpha(a)
        self.img.alpha_composite(lay)

    def erase(self, m):
        a = ImageChops.subtract(self.img.getchannel("A"), m)
        self.img.putalpha(a)

    def shadow(self, m, dx, dy, blur, colour=(20, 30, 50), opacity=0.3):
        s = self.s
        sh = ImageChops.offset(m, int(dx * s), int(dy * s))
        if blur:
            sh = sh.filter(ImageFilter.GaussianBlur(blur * s))
        self.paint(sh, colour, opacity)

    # shortcuts
    def rect(self, x0, y0, x1, y1, fill, r=0, opacity=1.0):
        self.paint(self.m_rect(self.mask(), x0, y0, x1, y1, r), fill, opacity)

    def ellipse(self, cx, cy, rx, fill, ry=None, opacity=1.0):
        self.paint(self.m_ellipse(self.mask(), cx, cy, rx, ry), fill, opacity)

    def poly(self, pts, fill, opacity=1.0):
        self.paint(self.m_poly(self.mask(), pts), fill, opacity)

    def stroke(self, pts, width, fill, closed=False, caps=True, opacity=1.0):
        self.paint(self.m_stroke(self.mask(), pts, width, closed=closed, caps=caps), fill, opacity)

    def result(self):
        if self.s == 1:
            return self.img.copy()
        return self.img.resize((self.w, self.h), Image.BOX)


def dilate(m, px):
    k = int(px) * 2 + 1
    return m.filter(ImageFilter.MaxFilter(k if k % 2 else k + 1))


# ---------------------------------------------------------------------------
# Writers: BMP with alpha, multi-size ICO, PNG, JPEG
# ---------------------------------------------------------------------------

def save_bmp(img, path):
    """32-bit BMP with a V5 header and an alpha mask, read with alpha by Qt and Windows.

    Fully transparent pixels are stored white so that a reader ignoring alpha
    still shows the picture on a light button face.
    """
    img = img.convert("RGBA")
    w, h = img.size
    data = bytearray()
    px = img.load()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            if a == 0:
                r = g = b = 255
            data += bytes((b, g, r, a))
    info = struct.pack("<IiiHHIIiiII", 124, w, h, 1, 32, 3, len(data), 2835, 2835, 0, 0)
    info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info += struct.pack("<I", 0x73524742)  # LCS_sRGB
    info += bytes(36) + bytes(12)          # endpoints, gamma: unused for sRGB
    info += struct.pack("<IIII", 4, 0, 0, 0)  # LCS_GM_IMAGES
    head = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + bytes(data))


def _ico_dib(img):
    w, h = img.size
    px = img.load()
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            xor += bytes((b, g, r, a))
    row = ((w + 31) // 32) * 4
    andm = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(row)
        for x in range(w):
            if px[x, y][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        andm += bits
    head = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
    return head + bytes(xor) + bytes(andm)


def save_ico(images, path):
    """Icon with one entry per picture: DIB entries below 256 px, PNG for 256 px."""
    entries = []
    for img in images:
        img = img.convert("RGBA")
        if img.size[0] >= 256:
            buf = io.BytesIO()
            img.save(buf, "PNG", optimize=True)
            payload = buf.getvalue()
        else:
            payload = _ico_dib(img)
        entries.append((img.size, payload))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    body = b""
    for (w, h), payload in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(payload), offset)
        offset += len(payload)
        body += payload
    with open(path, "wb") as f:
        f.write(out + body)


def save_png(img, path):
    img.save(path, "PNG", optimize=True)


def save_jpg(img, path):
    img.convert("RGB").save(path, "JPEG", quality=90, subsampling=0, optimize=True, progressive=True)


# ---------------------------------------------------------------------------
# Shared pieces
# ---------------------------------------------------------------------------

def document(p, x0, y0, x1, y1, fold=5, lines=0, line_from=None, fill=PAPER, edge=SLATE):
    """A sheet with a folded corner, 1 px edge, optional text lines."""
    outer = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    p.poly(outer, edge)
    inner = [(x0 + 1, y0 + 1), (x1 - fold - 0.42, y0 + 1), (x1 - 1, y0 + fold + 0.42),
             (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)]
    p.poly(inner, fill)
    p.poly([(x1 - fold, y0 + 1), (x1 - fold, y0 + fold), (x1 - 1, y0 + fold)], PAPER_SHADE)
    p.rect(x1 - fold, y0, x1 - fold + 1, y0 + fold + 1, edge)
    p.rect(x1 - fold, y0 + fold, x1, y0 + fold + 1, edge)
    y = line_from if line_from is not None else y0 + fold + 2
    for i in range(lines):
        right = x1 - 3 if i % 3 != 2 else x0 + (x1 - x0) * 0.6
        p.rect(x0 + 3, y, right, y + 1, LINE)
        y += 3


def cube_faces(cx, top, half, height):
    """Isometric box: returns top, left and right faces as point lists."""
    t = (cx, top)
    ul = (cx - half, top + half * 0.57)
    ur = (cx + half, top + half * 0.57)
    c = (cx, top + half * 1.14)
    ll = (ul[0], ul[1] + height)
    lr = (ur[0], ur[1] + height)
    b = (cx, c[1] + height)
    return [t, ur, c, ul], [ul, c, b, ll], [c, ur, lr, b]


# ---------------------------------------------------------------------------
# Program icon and logo mark
# ---------------------------------------------------------------------------

def logo_mark(size, ss=SS, tape=True, gaps=True):
    p = Pic(size, size, ss)
    u = size / 64.0
    edge = {16: 0, 32: 1, 48: 2}.get(size, round(size / 32.0))  # whole pixels keep the tile sharp
    m = p.m_rect(p.mask(), edge, edge, size - edge, size - edge, r=(size - 2 * edge) * 0.23)
    p.paint(m, p.lgrad(BLUE_L, BLUE_D, (8 * u, 2 * u), (44 * u, 64 * u)))
    top, left, right = cube_faces(32 * u, 12 * u, 19 * u, 20 * u)
    p.poly(top, WHITE)
    p.poly(left, (222, 234, 252))
    p.poly(right, (178, 202, 242))
    if tape:
        # parcel tape across the lid and down the front edge
        k = 0.5
        a = (top[0][0] + (top[3][0] - top[0][0]) * k, top[0][1] + (top[3][1] - top[0][1]) * k)
        b = (top[1][0] + (top[2][0] - top[1][0]) * k, top[1][1] + (top[2][1] - top[1][1]) * k)
        p.stroke([a, b], 4.6 * u, ORANGE, caps=False)
    if gaps:
        g = max(1.0, 1.3 * u)
        p.stroke([top[3], top[2], top[1]], g, BLUE_D, caps=False, opacity=0.55)
        p.stroke([top[2], left[2]], g, BLUE_D, caps=False, opacity=0.55)
    return p.result()


def make_logo():
    imgs = [logo_mark(16, tape=False, gaps=False), logo_mark(32, gaps=False),
            logo_mark(48), logo_mark(256, ss=4)]
    save_ico(imgs, os.path.join(OUT, "logo.ico"))
    return imgs


def make_menu_icons():
    # The installed program's icon in the desktop's icon theme sizes; the small sizes keep the
    # simplified marks of the window icon.
    folder = os.path.join(HERE, "..", "..", "packaging", "icons")
    os.makedirs(folder, exist_ok=True)
    for size in (16, 32, 48, 64, 128, 256):
        mark = logo_mark(size, tape=size > 16, gaps=size > 32, ss=4 if size > 48 else SS)
        save_png(mark, os.path.join(folder, "vemora-%d.png" % size))


# ---------------------------------------------------------------------------
# Button and menu pictures, 24 x 24
# ---------------------------------------------------------------------------

def ic_add():
    p = Pic(24, 24)
    p.ellipse(12, 12, 10, p.vgrad(GREEN_L, GREEN_D, 2, 22))
    p.rect(10.5, 6.5, 13.5, 17.5, WHITE, r=1.2)
    p.rect(6.5, 10.5, 17.5, 13.5, WHITE, r=1.2)
    return p.result()


def ic_delete():
    p = Pic(24, 24)
    body = [(6, 8), (18, 8), (16.9, 21), (7.1, 21)]
    m = p.m_poly(p.mask(), body)
    m = p.m_rect(m, 7.1, 18, 16.9, 21.6, r=1.6)
    p.paint(m, p.vgrad(RED_L, RED_D, 8, 22))
    for x in (9.5, 12, 14.5):
        p.rect(x - 0.6, 10.5, x + 0.6, 18.5, WHITE, r=0.6, opacity=0.9)
    p.rect(4, 5, 20, 7.5, p.vgrad(RED, RED_D, 5, 7.5), r=1.2)
    p.rect(9.5, 2.5, 14.5, 5.2, RED_D, r=1.2)
    p.rect(10.7, 3.6, 13.3, 5.2, WHITE)
    return p.result()


def ic_edit():
    p = Pic(24, 24)
    p.rect(3, 20, 13, 21.6, BLUE, r=0.8)
    # pencil along the diagonal, drawn upright then turned
    q = Pic(24, 24)
    cx = 12
    q.poly([(cx - 2.8, 17), (cx + 2.8, 17), (cx, 22.5)], (240, 200, 150))
    q.poly([(cx - 1.0, 20.4), (cx + 1.0, 20.4), (cx, 22.5)], SLATE_D)
    q.rect(cx - 2.8, 6, cx + 2.8, 17, q.lgrad(AMBER_L, AMBER_D, (cx - 2.8, 0), (cx + 2.8, 0)))
    q.rect(cx - 0.5, 6, cx + 0.5, 17, AMBER_D, opacity=0.45)
    q.rect(cx - 2.8, 3.6, cx + 2.8, 6, SLATE_L)
    q.rect(cx - 2.8, 0.6, cx + 2.8, 4, RED_L, r=1.4)
    pencil = q.img.rotate(-45, resample=Image.BICUBIC, center=(12 * SS, 12 * SS))
    pencil = ImageChops.offset(pencil, int(1.6 * SS), int(-1.4 * SS))
    p.img.alpha_composite(pencil)
    return p.result()


def _curved_arrow(colour_l, colour_d, mirror):
    p = Pic(24, 24)
    fill = p.vgrad(colour_l, colour_d, 4, 21)
    m = p.m_stroke(p.mask(), [(8.5, 8.5), (13.5, 8.5)], 3.2, caps=False)
    m = p.m_arc(m, 13.5, 13.75, 5.25, -90, 90, 3.2, caps=False)
    m = p.m_stroke(m, [(13.5, 19), (9, 19)], 3.2)
    m = p.m_poly(m, [(2.2, 8.5), (9.6, 2.6), (9.6, 14.4)])
    p.paint(m, fill)
    img = p.result()
    return img.transpose(Image.FLIP_LEFT_RIGHT) if mirror else img


def ic_undo():
    return _curved_arrow(ORANGE_L, ORANGE_D, False)


def ic_redo():
    return _curved_arrow(BLUE_L, BLUE_D, True)


def ic_ok():
    p = Pic(24, 24)
    p.stroke([(4.2, 12.6), (9.4, 17.8), (19.8, 6.4)], 3.8, p.vgrad(GREEN_L, GREEN_D, 6, 19))
    return p.result()


def ic_exit():
    p = Pic(24, 24)
    p.rect(3, 3, 14, 21, SLATE, r=1.5)
    p.rect(4.5, 4.5, 12.5, 19.5, (236, 241, 248), r=0.5)
    p.poly([(4.5, 4.5), (10, 6.2), (10, 21), (4.5, 19.5)], p.vgrad(SLATE_L, SLATE, 4, 21))
    p.ellipse(8.7, 13, 0.9, WHITE)
    fill = p.vgrad(RED_L, RED_D, 8, 18)
    m = p.m_rect(p.mask(), 12, 11.3, 18, 14.7, r=0.6)
    m = p.m_poly(m, [(22.5, 13), (17, 7.5), (17, 18.5)])
    p.erase(dilate(m, 1.2 * SS))
    p.paint(m, fill)
    return p.result()


def ic_refresh():
    p = Pic(24, 24)
    fill = p.vgrad(TEAL_L, TEAL_D, 3, 21)
    m = p.m_arc(p.mask(), 12, 12, 7.2, 200, 330, 3, caps=False)
    m = p.m_arc(m, 12, 12, 7.2, 20, 150, 3, caps=False)
    for a in (330, 150):
        # heads point along the clockwise tangent at each arc's end
        r = math.radians(a)
        base = (12 + 7.2 * math.cos(r), 12 + 7.2 * math.sin(r))
        nx, ny = math.cos(r) * 3.6, math.sin(r) * 3.6
        tip = (base[0] - 4.2 * math.sin(r), base[1] + 4.2 * math.cos(r))
        p.m_poly(m, [tip, (base[0] + nx, base[1] + ny), (base[0] - nx, base[1] - ny)])
    p.paint(m, fill)
    return p.result()


def sheet_with_arrow(light, dark, inward):
    # A green sheet with a round badge; its arrow points out of the sheet (导出) or into it (导入).
    p = Pic(24, 24)
    p.rect(3, 3, 18, 21, GREEN_D, r=1.5)
    p.rect(4, 4, 17, 20, PAPER, r=0.6)
    p.rect(4, 4, 17, 8, p.vgrad(GREEN_L, GREEN, 4, 8))
    for y in (11, 14, 17):
        p.rect(4, y, 17, y + 1, (170, 214, 188))
    p.rect(9, 8, 10, 20, (170, 214, 188))
    m = p.m_ellipse(p.mask(), 17.5, 16.5, 5.5)
    p.erase(dilate(m, 1.0 * SS))
    p.paint(m, p.vgrad(light, dark, 11, 22))
    if inward:
        p.rect(16.5, 15.7, 20.5, 17.3, WHITE)
        p.poly([(14, 16.5), (17.2, 13.3), (17.2, 19.7)], WHITE)
    else:
        p.rect(14.5, 15.7, 18.5, 17.3, WHITE)
        p.poly([(21, 16.5), (17.8, 13.3), (17.8, 19.7)], WHITE)
    return p.result()


def ic_excel():
    return sheet_with_arrow(ORANGE_L, ORANGE_D, inward=False)


def ic_import():
    return sheet_with_arrow(BLUE_L, BLUE_D, inward=True)


def ic_type():
    p = Pic(24, 24)
    p.rect(7, 8, 8.5, 19.5, SLATE_L)
    p.rect(7, 11, 13, 12.5, SLATE_L)
    p.rect(7, 18, 13, 19.5, SLATE_L)
    p.rect(3, 2.5, 12, 9, p.vgrad(BLUE_L, BLUE_D, 2.5, 9), r=1.5)
    p.rect(12, 8.5, 21, 15, p.vgrad(ORANGE_L, ORANGE_D, 8.5, 15), r=1.5)
    p.rect(12, 15.5, 21, 22, p.vgrad(GREEN_L, GREEN_D, 15.5, 22), r=1.5)
    return p.result()


def ic_preview():
    p = Pic(24, 24)
    document(p, 3, 2, 17, 21, fold=5, lines=4, line_from=8)
    ring = p.m_ellipse(p.mask(), 14.5, 14, 5.2)
    p.erase(dilate(ring, 1.0 * SS))
    p.stroke([(18, 17.5), (21.2, 20.7)], 3.2, SLATE_D)
    p.paint(ring, BLUE_D)
    p.ellipse(14.5, 14, 3.6, (214, 232, 255))
    p.ellipse(13.4, 12.9, 1.3, WHITE, opacity=0.9)
    return p.result()


def ic_print():
    p = Pic(24, 24)
    p.rect(6, 2.5, 18, 10, SLATE)
    p.rect(7, 3.5, 17, 10, PAPER)
    p.rect(2.5, 8, 21.5, 17.5, p.vgrad(SLATE_L, SLATE, 8, 17.5), r=2)
    p.rect(4.5, 10, 8, 11.5, (206, 214, 226), r=0.5)
    p.ellipse(18.5, 11, 1.1, GREEN_L)
    p.rect(6, 14, 18, 21.5, SLATE)
    p.rect(7, 14, 17, 20.5, PAPER)
    p.rect(8.5, 16, 15.5, 17, LINE)
    p.rect(8.5, 18.3, 13, 19.3, LINE)
    return p.result()


def ic_save():
    p = Pic(24, 24)
    m = p.m_poly(p.mask(), [(3, 4.5), (4.5, 3), (18, 3), (21, 6), (21, 19.5), (19.5, 21),
                            (4.5, 21), (3, 19.5)])
    p.paint(m, p.vgrad(BLUE_L, BLUE_D, 3, 21))
    p.rect(7, 3, 16.5, 9.5, (226, 234, 246), r=0.5)
    p.rect(13, 4.2, 15, 8.3, BLUE_D)
    p.rect(6, 12.5, 18, 21, PAPER, r=1)
    p.rect(8, 15, 16, 16, LINE)
    p.rect(8, 17.8, 14, 18.8, LINE)
    return p.result()


def ic_new():
    p = Pic(24, 24)
    document(p, 4, 3, 19, 22, fold=5, lines=4, line_from=11)
    star = []
    for k in range(8):
        r = 5.2 if k % 2 == 0 else 1.7
        a = math.radians(-90 + k * 45)
        star.append((18 + r * math.cos(a), 6 + r * math.sin(a)))
    m = p.m_poly(p.mask(), star)
    p.erase(dilate(m, 1.0 * SS))
    p.paint(m, p.vgrad(AMBER_L, ORANGE_D, 1, 11))
    return p.result()


def blade(p, base, tip, w_base, fill):
    dx, dy = tip[0] - base[0], tip[1] - base[1]
    n = math.hypot(dx, dy)
    nx, ny = -dy / n, dx / n
    h = w_base / 2.0
    p.poly([(base[0] + nx * h, base[1] + ny * h), (tip[0] + nx * 0.5, tip[1] + ny * 0.5),
            (tip[0] - nx * 0.5, tip[1] - ny * 0.5), (base[0] - nx * h, base[1] - ny * h)], fill)


def ic_cut():
    p = Pic(24, 24)
    blade(p, (15.2, 15.2), (7.2, 1.8), 3.4, (124, 138, 158))
    blade(p, (8.8, 15.2), (16.8, 1.8), 3.4, SLATE_D)
    for cx, c in ((7.5, BLUE), (16.5, BLUE_D)):
        ring = p.m_ellipse(p.mask(), cx, 17.6, 4)
        p.paint(ring, c)
        p.paint(p.m_ellipse(p.mask(), cx, 17.6, 2.2), WHITE)
    p.erase(p.m_ellipse(p.mask(), 7.5, 17.6, 2.2))
    p.erase(p.m_ellipse(p.mask(), 16.5, 17.6, 2.2))
    p.ellipse(12, 10.1, 1.1, SLATE_D)
    return p.result()


def ic_copy():
    p = Pic(24, 24)
    document(p, 3, 2, 15, 17, fold=4, fill=(228, 238, 252))
    document(p, 9, 7, 21, 22, fold=4, lines=4, line_from=12)
    return p.result()


def ic_paste():
    p = Pic(24, 24)
    p.rect(3, 4, 17, 22, p.vgrad((222, 168, 104), (176, 118, 56), 4, 22), r=2)
    p.rect(7, 2, 13, 6.5, SLATE, r=1.3)
    p.rect(8.8, 3.2, 11.2, 4.4, WHITE)
    document(p, 10, 9, 21, 22, fold=4, lines=3, line_from=14)
    return p.result()


def sort_mark(up):
    """Header sort triangle, 11 x 11, placed on whole pixels so it stays sharp."""
    img = Image.new("RGBA", (11, 11), (0, 0, 0, 0))
    px = img.load()
    colour = rgba(SLATE)
    for row in range(5):
        half = row if up else 4 - row
        for x in range(5 - half, 6 + half):
            px[x, 3 + row] = colour
    return img


# ---------------------------------------------------------------------------
# Desktop group pictures, 64 x 64
# ---------------------------------------------------------------------------

def group_operation():
    p = Pic(64, 64)
    board = p.m_rect(p.mask(), 9, 8, 55, 61, r=6)
    p.shadow(board, 0, 1.5, 1.5, opacity=0.22)
    p.paint(board, p.vgrad(BLUE_L, BLUE_D, 8, 61))
    p.rect(14, 14, 50, 56, PAPER, r=2.5)
    clip = p.m_rect(p.mask(), 22, 3, 42, 14, r=3.5)
    p.m_ellipse(clip, 32, 7.2, 2.3, v=0)
    p.paint(clip, p.vgrad((116, 130, 150), SLATE_D, 3, 14))
    for i, y in enumerate((20, 31, 42)):
        p.rect(18, y, 27, y + 9, (232, 240, 250), r=2)
        if i < 2:
            p.stroke([(19.8, y + 4.6), (22.3, y + 7), (26.3, y + 1.6)], 2.3, GREEN)
        else:
            p.stroke([(19.5, y + 1.5), (25.5, y + 1.5), (25.5, y + 7.5), (19.5, y + 7.5)],
                     1.4, LINE, closed=True)
        p.rect(30.5, y + 2, 46, y + 4, LINE, r=1)
        p.rect(30.5, y + 5.5, 40, y + 7.5, PAPER_SHADE, r=1)
    return p.result()


def group_base():
    p = Pic(64, 64)
    cx, x0, x1 = 27, 8, 46
    rx, ry = (x1 - x0) / 2.0, 6.0
    body = p.m_rect(p.mask(), x0, 12, x1, 50)
    body = p.m_ellipse(body, cx, 50, rx, ry)
    body = p.m_ellipse(body, cx, 12, rx, ry)
    p.shadow(body, 0, 1.5, 1.5, opacity=0.22)
    p.paint(body, p.lgrad(TEAL_L, TEAL_D, (x0, 0), (x1, 0)))
    for y in (24.5, 37):
        band = p.m_ellipse(p.mask(), cx, y, rx, ry)
        p.m_ellipse(band, cx, y - 2.2, rx + 0.5, ry, v=0)
        p.m_rect(band, 0, 0, 64, y - 0.5, v=0)
        p.paint(band, WHITE, opacity=0.85)
    p.ellipse(cx, 12, rx, p.lgrad((150, 228, 230), TEAL_L, (x0, 0), (x1, 0)), ry=ry)
    # a goods parcel in front
    top, left, right = cube_faces(47, 34, 12, 13)
    whole = p.m_poly(p.mask(), top)
    p.m_poly(whole, left)
    p.m_poly(whole, right)
    p.erase(dilate(whole, 1.6 * SS))
    p.poly(top, ORANGE_L)
    p.poly(left, ORANGE)
    p.poly(right, ORANGE_D)
    k = 0.5
    a = (top[0][0] + (top[3][0] - top[0][0]) * k, top[0][1] + (top[3][1] - top[0][1]) * k)
    b = (top[1][0] + (top[2][0] - top[1][0]) * k, top[1][1] + (top[2][1] - top[1][1]) * k)
    p.stroke([a, b], 2.6, (255, 236, 200), caps=False)
    return p.result()


def gear_mask(p, cx, cy, r_out, r_in, teeth, hole):
    pts = []
    step = 2 * math.pi / teeth
    for k in range(teeth):
        a = k * step
        for da, r in ((-0.30, r_in), (-0.17, r_out), (0.17, r_out), (0.30, r_in)):
            pts.append((cx + r * math.cos(a + da * step * 1.6),
                        cy + r * math.sin(a + da * step * 1.6)))
    m = p.m_poly(p.mask(), pts)
    p.m_ellipse(m, cx, cy, r_in + 0.2)
    p.m_ellipse(m, cx, cy, hole, v=0)
    return m


def group_system():
    p = Pic(64, 64)
    big = gear_mask(p, 26, 26, 22, 17, 9, 6.5)
    small = gear_mask(p, 46, 46, 14, 10.5, 7, 4)
    big = ImageChops.subtract(big, dilate(p.m_ellipse(p.mask(), 46, 46, 14), 2.2 * SS))
    both = ImageChops.lighter(big, small)
    p.shadow(both, 0, 1.5, 1.5, opacity=0.22)
    p.paint(big, p.lgrad(PURPLE_L, PURPLE_D, (6, 4), (44, 48)))
    p.paint(small, p.lgrad(ORANGE_L, ORANGE_D, (32, 32), (58, 60)))
    ring = p.m_ellipse(p.mask(), 26, 26, 11)
    p.m_ellipse(ring, 26, 26, 8.8, v=0)
    p.paint(ring, WHITE, opacity=0.35)
    return p.result()


# ---------------------------------------------------------------------------
# Desktop title buttons, 80 x 80, normal and under the mouse
# ---------------------------------------------------------------------------

def glyph_home(p, ox, oy):
    m = p.mask()
    p.m_stroke(m, [(ox + 13, oy + 31), (ox + 32, oy + 13.5), (ox + 51, oy + 31)], 5.5)
    p.m_rect(m, ox + 41, oy + 15, ox + 46.5, oy + 26, r=1)
    p.m_rect(m, ox + 19, oy + 29, ox + 45, oy + 51, r=3)
    p.m_rect(m, ox + 28.5, oy + 37, ox + 35.5, oy + 51, r=1.5, v=0)
    return m


def glyph_box_arrow(p, ox, oy, up):
    m = p.mask()
    p.m_rect(m, ox + 13, oy + 36, ox + 51, oy + 53, r=3.5)
    p.m_rect(m, ox + 25, oy + 41, ox + 39, oy + 45, r=1.8, v=0)
    if up:
        p.m_rect(m, ox + 29, oy + 17, ox + 35, oy + 32, r=1)
        p.m_poly(m, [(ox + 32, oy + 8), (ox + 43.5, oy + 20), (ox + 20.5, oy + 20)])
    else:
        p.m_rect(m, ox + 29, oy + 8, ox + 35, oy + 22, r=1)
        p.m_poly(m, [(ox + 32, oy + 32.5), (ox + 43.5, oy + 20.5), (ox + 20.5, oy + 20.5)])
    return m


def title_button(glyph, c_light, c_mid, c_dark, hover):
    p = Pic(80, 80)
    x0, y0, x1, y1 = 8, 6, 72, 70
    tile = p.m_rect(p.mask(), x0, y0, x1, y1, r=15)
    if hover:
        p.paint(dilate(tile, 3 * SS).filter(ImageFilter.GaussianBlur(2.5 * SS)), c_mid, 0.45)
        p.shadow(tile, 0, 3, 3, colour=c_dark, opacity=0.45)
        top, bottom = tuple(min(255, v + 28) for v in c_light), c_mid
    else:
        p.shadow(tile, 0, 2, 2, opacity=0.28)
        top, bottom = c_light, c_dark
    p.paint(tile, p.vgrad(top, bottom, y0, y1))
    rim = p.m_rect(p.mask(), x0, y0, x1, y1, r=15)
    p.m_rect(rim, x0 + 1.5, y0 + 1.5, x1 - 1.5, y1 - 1.5, r=13.5, v=0)
    p.paint(rim, WHITE, 0.85 if hover else 0.18)
    g = glyph(p, x0, y0)
    p.shadow(g, 0, 1.2, 0.8, colour=c_dark, opacity=0.35)
    p.paint(g, WHITE)
    return p.result()


# ---------------------------------------------------------------------------
# Exit dialog picture, 48 x 48
# ---------------------------------------------------------------------------

def shutdown_picture():
    p = Pic(48, 48)
    disc = p.m_ellipse(p.mask(), 24, 23.5, 21.5)
    p.shadow(disc, 0, 1.5, 1.5, opacity=0.3)
    p.paint(disc, p.vgrad(RED_L, RED_D, 2, 45))
    ring = p.m_ellipse(p.mask(), 24, 23.5, 21.5)
    p.m_ellipse(ring, 24, 23.5, 20.3, v=0)
    p.paint(ring, WHITE, 0.3)
    g = p.m_arc(p.mask(), 24, 25, 10.5, -58, 238, 4.2)
    p.m_stroke(g, [(24, 11.5), (24, 23)], 4.2)
    p.shadow(g, 0, 1, 0.8, colour=RED_D, opacity=0.5)
    p.paint(g, WHITE)
    return p.result()


# ---------------------------------------------------------------------------
# Splash, About and window backgrounds
# ---------------------------------------------------------------------------

def font(path, size):
    return ImageFont.truetype(path, size, index=FONT_SC)


def draw_spaced(d, xy, text, fnt, fill, spacing):
    x, y = xy
    for ch in text:
        d.text((x, y), ch, font=fnt, fill=fill)
        x += fnt.getlength(ch) + spacing
    return x


def splash():
    w, h, s = 480, 300, 2
    p = Pic(w, h, s)
    p.img = gradient_image(p.size, (40, 104, 226), (18, 50, 140), (0, 0), (w * s, h * s), dither=0.8)
    # stacked parcels, faint, on the right
    for cx, top, half, height, op in ((400, 120, 62, 70, 0.10), (330, 178, 46, 52, 0.08),
                                      (430, 30, 40, 46, 0.07)):
        faces = cube_faces(cx, top, half, height)
        for f, shade in zip(faces, (1.0, 0.7, 0.45)):
            p.poly(f, WHITE, opacity=op * shade)
    # light arc sweeping from the lower left
    band = p.m_ellipse(p.mask(), 40, 520, 420, 300)
    p.m_ellipse(band, 40, 528, 420, 300, v=0)
    p.paint(band, WHITE, 0.10)
    p.rect(0, 0, w, 1, WHITE, opacity=0.18)
    img = p.result().convert("RGBA")

    mark = logo_mark(104, ss=4)
    mx, my = 44, 104
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    msk = mark.getchannel("A").filter(ImageFilter.GaussianBlur(6))
    sh.paste((8, 20, 60, 255), (mx, my + 6), msk)
    sh.putalpha(sh.getchannel("A").point(lambda v: int(v * 0.45)))
    img.alpha_composite(sh)
    rim = Pic(w, h, 2)
    rim.rect(mx - 4, my - 4, mx + 108, my + 108, WHITE, r=28, opacity=0.16)
    img.alpha_composite(rim.result())
    img.alpha_composite(mark, (mx, my))

    d = ImageDraw.Draw(img)
    title = font(FONT_BOLD, 60)
    sub = font(FONT_REGULAR, 24)
    x = 176
    tb = d.textbbox((x - 3, 0), "Vemora", font=title)
    d.text((x - 3, 104 - tb[1]), "Vemora", font=title, fill=WHITE)
    tb = d.textbbox((x - 3, 104 - tb[1]), "Vemora", font=title)
    y_sub = tb[3] + 16
    draw_spaced(d, (x, y_sub), "办公用品管理软件", sub, (228, 238, 255), 3)
    sb = sub.getbbox("办")
    d.rounded_rectangle([x, y_sub + sb[3] + 18, x + 44, y_sub + sb[3] + 22], radius=2, fill=ORANGE)
    d.rectangle([0, 0, w - 1, h - 1], outline=(14, 40, 112))
    return img.convert("RGB")


def about():
    w, h = 420, 160
    img = gradient_image((w, h), (255, 255, 255), (232, 241, 255), (0, 0), (0, h), dither=0.6)
    p = Pic(w, h, 2)
    for cx, top, half, height, op in ((372, 40, 52, 58, 0.07), (310, 92, 34, 38, 0.05)):
        for f, shade in zip(cube_faces(cx, top, half, height), (0.6, 1.0, 1.4)):
            p.poly(f, BLUE, opacity=op * shade)
    img.alpha_composite(p.result())
    mark = logo_mark(96, ss=4)
    sh = Image.new("RGBA", img.size, (0, 0, 0, 0))
    sh.paste((20, 50, 120, 255), (28, 38), mark.getchannel("A").filter(ImageFilter.GaussianBlur(4)))
    sh.putalpha(sh.getchannel("A").point(lambda v: int(v * 0.30)))
    img.alpha_composite(sh)
    img.alpha_composite(mark, (28, 32))
    d = ImageDraw.Draw(img)
    title = font(FONT_BOLD, 46)
    sub = font(FONT_REGULAR, 20)
    x = 146
    tb = d.textbbox((x - 2, 0), "Vemora", font=title)
    d.text((x - 2, 30 - tb[1]), "Vemora", font=title, fill=BLUE_D)
    y_sub = 30 - tb[1] + tb[3] + 12
    draw_spaced(d, (x, y_sub), "办公用品管理软件", sub, SLATE, 2)
    sb = sub.getbbox("办")
    d.rounded_rectangle([x, y_sub + sb[3] + 14, x + 36, y_sub + sb[3] + 17], radius=1.5, fill=ORANGE)
    d.rectangle([0, h - 1, w - 1, h - 1], fill=(208, 220, 240))
    return img.convert("RGB")


def theme_background(top, bottom, wave_dark, wave_light):
    w, h, s = 1920, 1080, 2
    img = gradient_image((w, h), top, bottom, (0, 0), (w * 0.35, h), dither=0.9)
    p = Pic(w, h, s)

    def wave(base, amp, period, phase, tilt):
        pts = []
        for i in range(0, 97):
            x = w * i / 96.0
            y = base - tilt * x / w + amp * math.sin(2 * math.pi * x / period + phase)
            pts.append((x, y))
        pts += [(w, h + 4), (0, h + 4)]
        return p.m_poly(p.mask(), pts)

    def curve(base, amp, period, phase, tilt):
        return [(w * i / 96.0, base - tilt * i / 96.0 + amp * math.sin(2 * math.pi * (w * i / 96.0) / period + phase))
                for i in range(97)]

    p.paint(wave(h * 0.80, 36, w * 1.4, 0.3, 230), wave_dark, 0.13)
    p.paint(wave(h * 0.90, 26, w * 1.0, 2.0, 150), wave_dark, 0.10)
    # a light ribbon that widens towards the right
    upper = curve(h * 0.83, 30, w * 1.25, 1.0, 200)
    lower = [(x, y + 6 + 46 * (x / w) ** 1.5) for x, y in upper]
    p.paint(p.m_poly(p.mask(), upper + lower[::-1]), wave_light, 0.55)
    img.alpha_composite(p.result())
    return img.convert("RGB")


# ---------------------------------------------------------------------------

def main():
    os.makedirs(OUT, exist_ok=True)
    made = {}

    def keep(name, img, writer):
        writer(img, os.path.join(OUT, name))
        made[name] = img

    icons = make_logo()
    made["logo.ico"] = icons[-1]
    make_menu_icons()

    buttons = {
        "add.bmp": ic_add, "delete.bmp": ic_delete, "edit.bmp": ic_edit,
        "undo.bmp": ic_undo, "redo.bmp": ic_redo, "ok.bmp": ic_ok, "exit.bmp": ic_exit,
        "refresh.bmp": ic_refresh, "excel.bmp": ic_excel, "import.bmp": ic_import, "type.bmp": ic_type,
        "preview.bmp": ic_preview, "print.bmp": ic_print, "save.bmp": ic_save,
        "new.bmp": ic_new, "Cut.bmp": ic_cut, "Copy.bmp": ic_copy, "Paste.bmp": ic_paste,
    }
    for name, fn in buttons.items():
        keep(name, fn(), save_bmp)
    # The edit menu's 删除 and the 删除 button share one picture; identical bytes
    # keep the two names harmless on case-insensitive file systems.
    keep("Delete.bmp", made["delete.bmp"], save_bmp)

    keep("HeaderUp.BMP", sort_mark(True), save_bmp)
    keep("HeaderDown.BMP", sort_mark(False), save_bmp)

    keep("wizoperation.png", group_operation(), save_png)
    keep("wizbase.png", group_base(), save_png)
    keep("wizsys.png", group_system(), save_png)

    home = (BLUE_L, BLUE, BLUE_D)
    goods_out = (ORANGE_L, ORANGE, ORANGE_D)
    goods_in = (GREEN_L, GREEN, GREEN_D)
    for hover in (False, True):
        n = "2" if hover else "1"
        keep("home%s.png" % n, title_button(glyph_home, *home, hover=hover), save_png)
        # in*.png sit on the 出库登记 button, out*.png on 入库登记: the pictograms
        # follow the button, so goods leave the box on in*.png.
        keep("in%s.png" % n, title_button(lambda p, x, y: glyph_box_arrow(p, x, y, True),
                                          *goods_out, hover=hover), save_png)
        keep("out%s.png" % n, title_button(lambda p, x, y: glyph_box_arrow(p, x, y, False),
                                           *goods_in, hover=hover), save_png)

    keep("shutdown.bmp", shutdown_picture(), save_bmp)

    keep("startup.png", splash(), save_png)
    keep("about.png", about(), save_png)

    keep("blue.jpg", theme_background((244, 248, 255), (222, 233, 255), (120, 160, 235),
                                      (255, 255, 255)), save_jpg)
    keep("gray.jpg", theme_background((250, 250, 251), (232, 234, 237), (150, 156, 166),
                                      (255, 255, 255)), save_jpg)
    keep("green.jpg", theme_background((248, 252, 238), (230, 242, 204), (140, 186, 96),
                                       (255, 255, 255)), save_jpg)

    for name in sorted(made, key=str.lower):
        print("%-20s %dx%d" % ((name,) + made[name].size))


if __name__ == "__main__":
    main()
