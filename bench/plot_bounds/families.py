"""Small drawings that expand to a great deal of drawing, one family of drawn items each: a block holding a few
items, repeated by an array until the drawing draws about the count asked for.

    family(name, count) -> (DXF text, items drawn)

Every array's instances stand apart on the sheet (an array whose copies land on one another prints as one).
"""
import math


def block(name, body):
    return "0\nBLOCK\n2\n%s\n70\n0\n10\n0\n20\n0\n%s0\nENDBLK\n" % (name, body)


def drawing(blocks, entities, tables="", layouts=""):
    out = ""
    if tables:
        out += "0\nSECTION\n2\nTABLES\n%s0\nENDSEC\n" % tables
    out += "0\nSECTION\n2\nBLOCKS\n%s0\nENDSEC\n0\nSECTION\n2\nENTITIES\n%s0\nENDSEC\n" % (blocks, entities)
    return out + layouts + "0\nEOF\n"


def array(name, rows, columns, step, row_step=None):
    return "0\nINSERT\n2\n%s\n10\n0\n20\n0\n70\n%d\n71\n%d\n44\n%r\n45\n%r\n" % (
        name, columns, rows, step, step if row_step is None else row_step)


def grid(count):
    """Rows and columns of an array of about `count` instances, twice as wide as high."""
    rows = max(1, int(round(math.sqrt(count / 2.0))))
    return rows, max(1, int(round(count / float(rows))))


def ltype(name, pattern):
    body = "".join("49\n%r\n" % d for d in pattern)
    return ("0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\n%s\n70\n0\n3\n%s\n72\n65\n73\n%d\n40\n%r\n%s0\nENDTAB\n"
            % (name, name, len(pattern), sum(abs(d) for d in pattern), body))


def line(x0, y0, x1, y1, linetype=None):
    kind = "6\n%s\n" % linetype if linetype else ""
    return "0\nLINE\n%s10\n%r\n20\n%r\n11\n%r\n21\n%r\n" % (kind, x0, y0, x1, y1)


def text(characters):
    return "0\nTEXT\n10\n0\n20\n0\n40\n0.2\n1\n%s\n" % ("W" * characters)


def mtext(characters):
    words = ("word " * (characters // 5 + 1))[:characters]
    return "0\nMTEXT\n10\n0\n20\n0\n40\n0.2\n41\n20\n71\n1\n1\n%s\n" % words


def polyline(vertices, width):
    out = "0\nLWPOLYLINE\n90\n%d\n70\n0\n" % vertices
    for k in range(vertices):
        out += "10\n%r\n20\n%r\n" % (k * width / vertices, (k % 2) * 0.5)
    return out


def spline(points, size, degree=3, weights=None):
    """A clamped spline of `points` control points zigzagging over a `size` square; rational with `weights`."""
    flags = 12 if weights else 8
    out = "0\nSPLINE\n70\n%d\n71\n%d\n72\n%d\n73\n%d\n" % (flags, degree, points + degree + 1, points)
    for k in range(points + degree + 1):
        out += "40\n%r\n" % float(min(max(k - degree, 0), points - degree))
    for k in range(points):
        out += "10\n%r\n20\n%r\n30\n0\n" % ((k % 2) * size, (k // 2 % 2) * size)
        if weights:
            out += "41\n%r\n" % weights(k)
    return out


def hatch31(size, scale):
    """A `size` square hatched with ANSI31 (lines at 45 degrees, 3.175 apart) at `scale`."""
    step = 2.2450640303 * scale
    return ("0\nHATCH\n10\n0\n20\n0\n30\n0\n2\nANSI31\n70\n0\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n4\n"
            "10\n0\n20\n0\n10\n%r\n20\n0\n10\n%r\n20\n%r\n10\n0\n20\n%r\n97\n0\n75\n0\n76\n1\n52\n0\n41\n%r\n77\n0\n"
            "78\n1\n53\n45\n43\n0\n44\n0\n45\n%r\n46\n%r\n79\n0\n98\n0\n" % (size, size, size, size, scale, -step, step))


def gradient(size):
    """A `size` square filled with a linear gradient of two colours."""
    return ("0\nHATCH\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n4\n"
            "10\n0\n20\n0\n10\n%r\n20\n0\n10\n%r\n20\n%r\n10\n0\n20\n%r\n97\n0\n75\n0\n76\n1\n98\n0\n"
            "450\n1\n451\n0\n452\n0\n453\n2\n460\n0\n461\n0\n463\n0\n63\n5\n421\n255\n463\n1\n63\n2\n"
            "421\n16776960\n470\nLINEAR\n" % (size, size, size, size))


def hatch_lines(size, scale):
    return int((size * math.sqrt(2)) / (3.175 * scale)) + 1


def shown_in_viewports(count):
    """A thousand lines in model space, and a layout of `count` viewports each showing all of them (made with
    ezdxf, for the layout's page setup)."""
    import io
    import ezdxf
    doc = ezdxf.new("R2010")
    lines = doc.blocks.new("L")
    lines.add_line((0, 0), (0.7, 0.7))
    doc.modelspace().add_blockref("L", (0, 0), dxfattribs={"row_count": 20, "column_count": 50,
                                                            "row_spacing": 1, "column_spacing": 1})
    layout = doc.layouts.new("Shown")
    layout.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
    columns = int(math.ceil(math.sqrt(count * 420 / 297.0)))
    rows = int(math.ceil(count / float(columns)))
    w, h = 400.0 / columns, 280.0 / rows
    for k in range(count):
        layout.add_viewport(center=(10 + w * (k % columns + 0.5), 10 + h * (k // columns + 0.5)), size=(w, h),
                            view_center_point=(25, 10), view_height=50 * h / w + 1)
    out = io.StringIO()
    doc.write(out)
    return out.getvalue()


def family(name, count):
    """The drawing of about `count` drawn items of one family, and the items it draws."""
    if name == "lines":
        rows, columns = grid(count)
        return drawing(block("L", line(0, 0, 0.7, 0.7)), array("L", rows, columns, 1)), rows * columns
    if name == "circles":
        rows, columns = grid(count)
        return drawing(block("C", "0\nCIRCLE\n10\n0\n20\n0\n40\n0.4\n"), array("C", rows, columns, 1)), rows * columns
    if name == "page-size circles":
        # Circles of radius 100 whose centres stand 0.1 apart: each spans most of the sheet.
        rows, columns = grid(count)
        return (drawing(block("C", "0\nCIRCLE\n10\n0\n20\n0\n40\n100\n"), array("C", rows, columns, 0.1)),
                rows * columns)
    if name == "huge arcs":
        # Stretches of circles of radius 1e15 that cross the page: each one's circle is far off it.
        rows, columns = grid(count)
        arc = "0\nARC\n10\n0.5\n20\n-1e15\n40\n1e15\n50\n89.99999999999999\n51\n90.00000000000001\n"
        return drawing(block("A", arc), array("A", rows, columns, 1)), rows * columns
    if name == "polyline vertices":
        per = 1000
        rows, columns = grid(max(1, count // per))
        return drawing(block("P", polyline(per, 0.9)), array("P", rows, columns, 1)), rows * columns * per
    if name in ("page-size splines", "page-size rational splines"):
        # Splines of a hundred control points, each as large as the sheet.
        per = 100
        rows, columns = grid(max(1, count // per))
        weights = (lambda k: 1.0 + k % 3) if "rational" in name else None
        return drawing(block("S", spline(per, 100, weights=weights)), array("S", rows, columns, 0.1)), rows * columns * per
    if name == "text characters":
        per = 100
        rows, columns = grid(max(1, count // per))
        return drawing(block("T", text(per)), array("T", rows, columns, 20)), rows * columns * per
    if name == "multiline text characters":
        per = 1000
        rows, columns = grid(max(1, count // per))
        return drawing(block("M", mtext(per)), array("M", rows, columns, 25)), rows * columns * per
    if name == "hatch lines":
        per = hatch_lines(10, 0.2)
        rows, columns = grid(max(1, count // per))
        return drawing(block("H", hatch31(10, 0.2)), array("H", rows, columns, 11)), rows * columns * per
    if name == "gradient fills":
        rows, columns = grid(count)
        return drawing(block("G", gradient(1)), array("G", rows, columns, 1.5)), rows * columns
    if name == "points drawn as circles":
        # PDMODE 99: a cross in a circle and a square, every point.
        rows, columns = grid(count)
        header = "0\nSECTION\n2\nHEADER\n9\n$PDMODE\n70\n99\n9\n$PDSIZE\n40\n0.5\n0\nENDSEC\n"
        return header + drawing(block("P", "0\nPOINT\n10\n0\n20\n0\n30\n0\n"), array("P", rows, columns, 1)), rows * columns
    if name == "linetype dashes":
        # Lines 100 long, a hundred side by side in a row, with a pattern 0.2 long: 500 dashes each, a point
        # long on the sheet.
        per = 500
        rows = max(1, count // per // 100)
        return (drawing(block("D", line(0, 0, 100, 0, "DASHED")), array("D", rows, 100, 1, 0.05),
                        tables=ltype("DASHED", [0.1, -0.1])), rows * 100 * per)
    if name == "lines shown in viewports":
        # A thousand lines in model space, shown in viewports enough to draw `count` of them.
        shown = max(1, count // 1000)
        return shown_in_viewports(shown), shown * 1000
    raise KeyError(name)


FAMILIES = ["lines", "circles", "page-size circles", "huge arcs", "polyline vertices", "page-size splines",
            "page-size rational splines", "text characters", "multiline text characters", "hatch lines", "gradient fills",
            "points drawn as circles", "linetype dashes", "lines shown in viewports"]
