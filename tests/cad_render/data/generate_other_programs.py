#!/usr/bin/python3
"""Writes the drawings the render tests plot for kinds other programs write (run with /usr/bin/python3; needs
python3-ezdxf): tables, images, OLE frames and kinds the stand-in host does not draw; clipped block references;
old-style polylines with widths; draw order. Each is drawn on layout "Sheet", an A3 sheet plotted at 1:1, so
that a test knows in millimetres where its ink lands.

ezdxf writes none of ACAD_TABLE, OLE2FRAME, ACAD_PROXY_ENTITY or SPATIAL_FILTER: the script writes a stand-in
POINT (or XRECORD) in its place, then turns it into the kind in the file's text, keeping its handle and owner.
The same ezdxf writes the same bytes on every run. The tests hold the expected places, so change both together.
"""
import math
import os
import sys

# ezdxf lists the classes a drawing uses in the order of a set of strings: fixed only with a fixed hash seed.
if os.environ.get("PYTHONHASHSEED") != "0":
    os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, PYTHONHASHSEED="0"))

import ezdxf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ezdxf.options.write_fixed_meta_data_for_testing = True


def new_sheet():
    doc = ezdxf.new("R2010", setup=False)
    sheet = doc.layouts.new("Sheet")
    sheet.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm", device="DWG To PDF.pc3")
    doc.layouts.delete("Layout1")
    return doc, sheet


def groups(*pairs):
    """DXF text of (code, value) pairs, as ezdxf writes them."""
    return "".join(f"{code:>3}\n{value}\n" for code, value in pairs)


def morph(text, handle, kind, body, head="POINT", own="AcDbPoint"):
    """Turns the stand-in object `handle` into `kind`: its type, and its groups from its own subclass on."""
    start = text.index(f"  0\n{head}\n  5\n{handle}\n")
    end = text.index("\n  0\n", start + 1) + 1
    record = text[start:end]
    cut = record.index(f"100\n{own}\n") if own else len(record)
    record = record[:cut].replace(f"  0\n{head}\n", f"  0\n{kind}\n", 1) + body
    return text[:start] + record + text[end:]


def save(doc, name, edit=None):
    path = os.path.join(HERE, name)
    doc.saveas(path)
    if edit is not None:
        with open(path, encoding="utf8") as f:
            text = f.read()
        with open(path, "w", encoding="utf8", newline="") as f:
            f.write(edit(text))


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def table_block(doc):
    """A table's drawing as the host makes it: 3 rows × 2 columns of 30 × 10 mm cells, growing down and right
    from the insertion point, its lines in the table's colour (by block), with a text in each cell."""
    block = doc.blocks.new_anonymous_block(type_char="T")
    for row in range(4):
        block.add_line((0, -10 * row), (60, -10 * row), dxfattribs={"color": 0})
    for column in range(3):
        block.add_line((30 * column, 0), (30 * column, -30), dxfattribs={"color": 0})
    for row in range(3):
        for column in range(2):
            block.add_text(f"{'ABC'[row]}{column + 1}", dxfattribs={"height": 5, "insert": (30 * column + 3, -10 * row - 8)})
    return block


def table_body(block_name, block_record, direction=(1, 0)):
    """The table's groups; its cells' text colour (62 in its own part) is red, which is not the table's colour."""
    named = [(2, block_name)] if block_name else []
    return groups((100, "AcDbBlockReference"), *named, (10, "0.0"), (20, "0.0"), (30, "0.0"),
                  (100, "AcDbTable"), (280, 0), (343, block_record), (62, 1),
                  (11, f"{direction[0]:.1f}"), (21, f"{direction[1]:.1f}"), (31, "0.0"),
                  (90, 22), (91, 3), (92, 2), (93, 0), (94, 0), (95, 0), (96, 0),
                  *[(141, "10.0")] * 3, *[(142, "30.0")] * 2)


def with_position(body, x, y):
    return body.replace(" 10\n0.0\n 20\n0.0\n", f" 10\n{x:.1f}\n 20\n{y:.1f}\n", 1)


def tables_images():
    """On "Sheet": table T1 at (20, 280) by its block's name; table T2 at (160, 200) by its block record's
    handle alone, turned a quarter (its horizontal direction straight up, so its grid spans 160..190 ×
    200..260); an image of 400 × 300 pixels of 0.1 mm
    at (200, 240); the same image clipped to its left half at (260, 240); an OLE frame from (320, 280) to
    (380, 250); three proxy entities. Model space holds one table alone, at (0, 0)."""
    doc, sheet = new_sheet()
    first, second, third = table_block(doc), table_block(doc), table_block(doc)
    stand_ins = {}
    stand_ins["T1"] = sheet.add_point((0, 0)).dxf.handle
    stand_ins["T2"] = sheet.add_point((0, 0)).dxf.handle
    stand_ins["MODEL"] = doc.modelspace().add_point((0, 0)).dxf.handle
    definition = doc.add_image_def("missing-picture.png", size_in_pixel=(400, 300))
    sheet.add_image(definition, insert=(200, 240), size_in_units=(40, 30))
    clipped = sheet.add_image(definition, insert=(260, 240), size_in_units=(40, 30))
    clipped.set_boundary_path([(-0.5, -0.5), (199.5, 299.5)])
    stand_ins["OLE"] = sheet.add_point((0, 0)).dxf.handle
    proxies = [sheet.add_point((0, 0)).dxf.handle for _ in range(3)]

    def edit(text):
        text = morph(text, stand_ins["T1"], "ACAD_TABLE",
                     with_position(table_body(first.name, first.block_record_handle), 20, 280))
        text = morph(text, stand_ins["T2"], "ACAD_TABLE",
                     with_position(table_body(None, second.block_record_handle, (0, 1)), 160, 200))
        text = morph(text, stand_ins["MODEL"], "ACAD_TABLE", table_body(third.name, third.block_record_handle))
        text = morph(text, stand_ins["OLE"], "OLE2FRAME",
                     groups((100, "AcDbOle2Frame"), (70, 2), (3, "Paintbrush Picture"), (10, "320.0"), (20, "280.0"),
                            (30, "0.0"), (11, "380.0"), (21, "250.0"), (31, "0.0"), (71, 2), (72, 1), (90, 8),
                            (310, "0102030405060708"), (1, "OLE")))
        for handle in proxies:
            text = morph(text, handle, "ACAD_PROXY_ENTITY",
                         groups((100, "AcDbProxyEntity"), (90, 498), (91, 500), (95, 0), (70, 0), (92, 0),
                                (93, 0), (94, 0)))
        return text

    save(doc, "tables-images.dxf", edit)


def matrix_rows(m):
    """The 12 values of a 3 × 4 matrix (rows of x, y, z with the translation last) as a file writes them."""
    return [(40, f"{v:.12g}") for row in m for v in row]


def insert_transform(x, y, angle=0.0, scale=1.0):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    return [[scale * c, -scale * s, 0, x], [scale * s, scale * c, 0, y], [0, 0, scale, 0]]


def inverse(m):
    # Rotation and uniform scale with a translation: the inverse of the linear part is its transpose over k².
    k2 = m[0][0] ** 2 + m[1][0] ** 2
    a = [[m[0][0] / k2, m[1][0] / k2, 0], [m[0][1] / k2, m[1][1] / k2, 0], [0, 0, 1 / m[2][2]]]
    t = [-(a[i][0] * m[0][3] + a[i][1] * m[1][3]) for i in range(2)] + [0]
    return [a[0] + [t[0]], a[1] + [t[1]], a[2] + [t[2]]]


def apply(m, p):
    return (m[0][0] * p[0] + m[0][1] * p[1] + m[0][3], m[1][0] * p[0] + m[1][1] * p[1] + m[1][3])


def xclip():
    """Block PAD is a filled 40 × 40 mm square from its origin. On "Sheet", each reference to it is clipped
    (block coordinates): A at (20, 230) to the square 10..30; B at (80, 230) to the triangle (0, 0), (40, 0),
    (0, 40); C at (140, 230) to everything but the square 10..30 (inverted); D at (200, 230) is block NEST, whose
    PAD is clipped to its right half, NEST itself clipped to its top half; E at (260, 230) is clipped with its clip
    switched off; F at (360, 230) turned a quarter, clipped to the square 10..30. Each clip is written as a
    host writes it: the boundary where the reference stood, and the inverse of its transform."""
    doc, sheet = new_sheet()
    pad = doc.blocks.new("PAD")
    hatch = pad.add_hatch(color=1)
    hatch.paths.add_polyline_path(rect(0, 0, 40, 40), is_closed=True)
    nest = doc.blocks.new("NEST")
    inner = nest.add_blockref("PAD", (0, 0))
    refs = {
        "A": (sheet.add_blockref("PAD", (20, 230)), insert_transform(20, 230), rect(10, 10, 30, 30)[::2], False),
        "B": (sheet.add_blockref("PAD", (80, 230)), insert_transform(80, 230), [(0, 0), (40, 0), (0, 40)], False),
        "C": (sheet.add_blockref("PAD", (140, 230)), insert_transform(140, 230), rect(10, 10, 30, 30), True),
        "D": (sheet.add_blockref("NEST", (200, 230)), insert_transform(200, 230), rect(0, 20, 40, 40)[::2], False),
        "INNER": (inner, insert_transform(0, 0), rect(20, 0, 40, 40)[::2], False),
        "E": (sheet.add_blockref("PAD", (260, 230)), insert_transform(260, 230), rect(10, 10, 30, 30)[::2], False),
        "F": (sheet.add_blockref("PAD", (360, 230), dxfattribs={"rotation": 90}), insert_transform(360, 230, 90),
              rect(10, 10, 30, 30)[::2], False),
    }
    # Each reference's extension dictionary holds ACAD_FILTER, which holds SPATIAL: a stand-in XRECORD that
    # becomes the SPATIAL_FILTER. An inverted clip's filter keeps the boundary in a roundtrip record of its own.
    filters = {}
    roundtrips = {}
    for name, (ref, m, boundary, inverted) in refs.items():
        xdict = ref.new_extension_dict()
        acad_filter = xdict.dictionary.add_new_dict("ACAD_FILTER")
        spatial = acad_filter.add_xrecord("SPATIAL")
        filters[name] = spatial.dxf.handle
        if inverted:
            own = doc.objects.add_dictionary(owner=spatial.dxf.handle)
            roundtrips[name] = (own.dxf.handle, own.add_xrecord("ACAD_XREC_ROUNDTRIP").dxf.handle)

    def edit(text):
        for name, (ref, m, boundary, inverted) in refs.items():
            placed = [apply(m, p) for p in boundary]
            ring = placed
            xdict = []
            if inverted:
                # The filter's ring: the block's box with a cut in to the boundary, as the host writes it.
                ring = placed + [(placed[-1][0], m[1][3] - 5)] + [apply(m, p) for p in rect(-5, -5, 45, 45)][::-1] + \
                    [(placed[-1][0], m[1][3] - 5), placed[-1]]
                xdict = [(102, "{ACAD_XDICTIONARY"), (360, roundtrips[name][0]), (102, "}")]
            body = groups((100, "AcDbFilter"), (100, "AcDbSpatialFilter"), (70, len(ring)),
                          *[pair for p in ring for pair in ((10, f"{p[0]:.12g}"), (20, f"{p[1]:.12g}"))],
                          (210, "0.0"), (220, "0.0"), (230, "1.0"), (11, "0.0"), (21, "0.0"), (31, "0.0"),
                          (71, 0 if name == "E" else 1), (72, 0), (73, 0),
                          *matrix_rows(inverse(m)), *matrix_rows(insert_transform(0, 0)))
            text = morph(text, filters[name], "SPATIAL_FILTER", body, head="XRECORD", own="AcDbXrecord")
            if xdict:
                start = text.index(f"  0\nSPATIAL_FILTER\n  5\n{filters[name]}\n")
                at = text.index("100\nAcDbFilter\n", start)
                text = text[:at] + groups(*xdict) + text[at:]
                section = groups((102, "ACAD_INVERTEDCLIP_ROUNDTRIP"),
                                 *[pair for p in placed
                                   for pair in ((10, f"{p[0]:.12g}"), (20, f"{p[1]:.12g}"), (30, "0.0"))])
                text = morph(text, roundtrips[name][1], "XRECORD",
                             groups((100, "AcDbXrecord"), (280, 1)) + section, head="XRECORD", own="AcDbXrecord")
        return text

    save(doc, "xclip.dxf", edit)


def widths():
    """On "Sheet": 2D polylines (POLYLINE) whose widths come from the polyline's defaults alone: a band 6 mm
    wide from (20, 250) to (120, 250); one from 2 mm to 10 mm from (20, 200) to (120, 200); and one of two
    segments from (20, 150) through (70, 150) to (120, 150), 6 mm by default, its middle vertex giving its
    second segment a width of its own, 1 mm."""
    doc, sheet = new_sheet()
    band = sheet.add_polyline2d([(20, 250), (120, 250)])
    band.dxf.default_start_width = 6
    band.dxf.default_end_width = 6
    taper = sheet.add_polyline2d([(20, 200), (120, 200)])
    taper.dxf.default_start_width = 2
    taper.dxf.default_end_width = 10
    mixed = sheet.add_polyline2d([(20, 150), (70, 150), (120, 150)])
    mixed.dxf.default_start_width = 6
    mixed.dxf.default_end_width = 6
    mixed.vertices[1].dxf.start_width = 1
    mixed.vertices[1].dxf.end_width = 1
    save(doc, "polyline-widths.dxf")


def draw_order():
    """On "Sheet", and in block WALLS placed on it: walls (a filled square) drawn before a wipeout over them,
    and a draw-order table that puts the walls above it. Sheet: walls at 20..60 × 200..240, wipeout over
    30..50 × 190..250. Block WALLS, placed at (100, 200): the same at its origin. Without the tables the wipeout
    would hide the middle of each square. A third pair at (200, 200) has no entry in the table: the wipeout
    stays above its walls."""
    doc, sheet = new_sheet()

    def pair(layout, x, y):
        walls = layout.add_hatch(color=5)
        walls.paths.add_polyline_path(rect(x, y, x + 40, y + 40), is_closed=True)
        wipeout = layout.add_wipeout(rect(x + 10, y - 10, x + 30, y + 50)[::2])
        return walls, wipeout

    walls, wipeout = pair(sheet, 20, 200)
    block = doc.blocks.new("WALLS")
    block_walls, block_wipeout = pair(block, 0, 0)
    sheet.add_blockref("WALLS", (100, 200))
    pair(sheet, 200, 200)
    # The walls take a sort handle after the wipeout's; the wipeout keeps its own.
    sheet.set_redraw_order([(walls.dxf.handle, "FFFF")])
    block.set_redraw_order([(block_walls.dxf.handle, "FFFF")])
    doc.set_wipeout_variables(frame=0)
    save(doc, "draw-order.dxf")


if __name__ == "__main__":
    tables_images()
    xclip()
    widths()
    draw_order()
