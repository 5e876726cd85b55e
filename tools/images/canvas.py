"""Supersampled drawing surfaces and the small vector toolkit every picture is drawn with.

Pictures are drawn at SS times their final size and box-filtered down with premultiplied alpha,
so edges come out smooth and translucent edges do not pick up dark fringes.
"""

import math

from PIL import Image, ImageDraw, ImageFilter

import fonts

SS = 4  # supersampling factor for every drawn picture


def downsample(img, size):
    """Shrinks an RGBA picture to `size` without darkening its translucent edges."""
    small = img.convert("RGBa").resize(size, Image.Resampling.BOX)
    return small.convert("RGBA")


def rgba(colour, alpha=255):
    """Accepts "#rrggbb", "#rrggbbaa", (r, g, b) or (r, g, b, a); returns an RGBA tuple."""
    if isinstance(colour, str):
        c = colour.lstrip("#")
        if len(c) == 8:
            alpha = int(c[6:8], 16)
        return (int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16), alpha)
    if len(colour) == 3:
        return (colour[0], colour[1], colour[2], alpha)
    return tuple(colour)


def mix(a, b, t):
    """Linear blend of two colours, t = 0 gives a."""
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


class Canvas:
    """A transparent picture of w x h final pixels, drawn at SS times that size.

    Every coordinate given to its methods is in final pixels (floats allowed); the canvas scales
    them. An optional 180-degree turn about the centre lets a court card or a corner index draw
    its lower, upside-down half with the same code.
    """

    def __init__(self, w, h, background=(0, 0, 0, 0), ss=SS):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), rgba(background))
        self.draw = ImageDraw.Draw(self.img)
        self.turned = False

    # -- coordinates -------------------------------------------------------------------------
    def pt(self, x, y):
        if self.turned:
            x, y = self.w - x, self.h - y
        return (x * self.ss, y * self.ss)

    def pts(self, points):
        return [self.pt(x, y) for x, y in points]

    def box(self, x0, y0, x1, y1):
        (ax, ay), (bx, by) = self.pt(x0, y0), self.pt(x1, y1)
        return (min(ax, bx), min(ay, by), max(ax, bx), max(ay, by))

    # -- primitives --------------------------------------------------------------------------
    def polygon(self, points, fill=None, outline=None, width=0):
        self.draw.polygon(self.pts(points), fill=fill and rgba(fill))
        if outline is not None and width > 0:
            closed = list(points) + [points[0]]
            self.line(closed, outline, width)

    def line(self, points, colour, width, rounded=True):
        w = max(1, int(round(width * self.ss)))
        pts = self.pts(points)
        self.draw.line(pts, fill=rgba(colour), width=w, joint="curve")
        if rounded:
            r = w / 2
            for x, y in (pts[0], pts[-1]):
                self.draw.ellipse((x - r, y - r, x + r, y + r), fill=rgba(colour))

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=0):
        self.draw.ellipse(
            self.box(cx - rx, cy - ry, cx + rx, cy + ry),
            fill=fill and rgba(fill),
            outline=outline and rgba(outline),
            width=int(round(width * self.ss)),
        )

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def rounded_rect(self, x0, y0, x1, y1, radius, fill=None, outline=None, width=0):
        self.draw.rounded_rectangle(
            self.box(x0, y0, x1, y1),
            radius=radius * self.ss,
            fill=fill and rgba(fill),
            outline=outline and rgba(outline),
            width=int(round(width * self.ss)),
        )

    def arc(self, cx, cy, r, start, end, colour, width):
        """Arc of a circle, angles in degrees clockwise from 3 o'clock (PIL's convention)."""
        if self.turned:
            start, end = start + 180, end + 180
        self.draw.arc(
            self.box(cx - r, cy - r, cx + r, cy + r),
            start,
            end,
            fill=rgba(colour),
            width=int(round(width * self.ss)),
        )

    def paste(self, picture, x, y):
        """Composites an RGBA picture drawn at the same supersampling, top-left at (x, y)."""
        if self.turned:
            picture = picture.rotate(180)
            x, y = self.w - x - picture.width / self.ss, self.h - y - picture.height / self.ss
        self.img.alpha_composite(picture, (int(round(x * self.ss)), int(round(y * self.ss))))

    def text(self, x, y, string, face, size, colour, anchor="mm", squeeze=1.0):
        """Draws `string` so that its inked box is placed by `anchor` at (x, y).

        anchor: "mm" centre, "mt" middle of the top edge. `squeeze` narrows the glyphs (a
        two-digit rank in a one-digit column).
        """
        font = fonts.get(face, size * self.ss)
        left, top, right, bottom = font.getbbox(string)
        pad = 2 * self.ss
        tmp = Image.new("RGBA", (right - left + 2 * pad, bottom - top + 2 * pad), (0, 0, 0, 0))
        ImageDraw.Draw(tmp).text((pad - left, pad - top), string, font=font, fill=rgba(colour))
        if squeeze != 1.0:
            tmp = tmp.resize((max(1, int(tmp.width * squeeze)), tmp.height), Image.Resampling.LANCZOS)
        w, h = tmp.width / self.ss, tmp.height / self.ss
        p = pad / self.ss
        if anchor == "mt":
            self.paste(tmp, x - w / 2, y - p)
        else:
            self.paste(tmp, x - w / 2, y - h / 2)

    def layer(self):
        """A blank canvas of the same size, for translucent work composited with `merge`."""
        other = Canvas(self.w, self.h, ss=self.ss)
        other.turned = self.turned
        return other

    def merge(self, other, opacity=1.0, blur=0.0):
        top = other.img
        if blur > 0:
            top = top.filter(ImageFilter.GaussianBlur(blur * self.ss))
        if opacity < 1.0:
            alpha = top.getchannel("A").point(lambda a: int(a * opacity))
            top = top.copy()
            top.putalpha(alpha)
        self.img.alpha_composite(top)

    def result(self):
        return downsample(self.img, (self.w, self.h))


# -- curves ----------------------------------------------------------------------------------
def bezier(p0, p1, p2, p3=None, steps=24):
    """Points of a quadratic (three points) or cubic (four points) Bezier curve."""
    out = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        if p3 is None:
            x = u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0]
            y = u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]
        else:
            x = u**3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t**3 * p3[0]
            y = u**3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t**3 * p3[1]
        out.append((x, y))
    return out


def star_points(cx, cy, outer, inner, n=5, turn=-90.0):
    """Vertices of an n-pointed star, the first point straight up by default."""
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular_polygon(cx, cy, r, n, turn=-90.0):
    return [
        (cx + r * math.cos(math.radians(turn + i * 360.0 / n)),
         cy + r * math.sin(math.radians(turn + i * 360.0 / n)))
        for i in range(n)
    ]
