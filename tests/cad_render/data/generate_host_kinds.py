#!/usr/bin/python3
"""Writes the drawings the render tests plot for kinds the CAD host itself writes (run with /usr/bin/python3;
needs python3-ezdxf): mesh polylines, feature control frames, arc length and jogged radius dimensions, spline
leaders, proxy graphics, ellipses given by their minor axis, entities that draw nothing and old-style polylines
in a tilted plane. One case a drawing, each on layout "Sheet", an A3 sheet plotted at 1:1, so that a test knows in
millimetres where its ink lands.

Kinds ezdxf does not write (TOLERANCE, ARC_DIMENSION, LARGE_RADIAL_DIMENSION, ACAD_PROXY_ENTITY) are written as a
stand-in POINT, then turned into the kind in the file's text (generate_other_programs.morph). The tests hold the
expected places, so change both together.
"""
import math
import os
import struct

import ezdxf
from generate_other_programs import groups, morph, new_sheet, save


def meshes():
    """A polyface square of two triangles whose shared edge is hidden, at (20, 200) 40 mm a side; a 3 × 3 polygon
    mesh, its net 20 mm apart, at (100, 200); two 2 × 3 meshes, triangles in plan, at x 160 closed in N and at
    x 220 open; a cubic smoothed 4 × 4 net 10 mm apart at (300, 200) whose vertex (1, 1) is pulled up to
    (310, 280), which the smoothed surface follows only a little way; and the polyface in a block at (20, 100)."""
    doc, sheet = new_sheet()

    def polyface(layout, x, y):
        mesh = layout.add_polyface()
        mesh.append_face([(x, y), (x + 40, y), (x + 40, y + 40)])
        mesh.append_face([(x, y), (x + 40, y + 40), (x, y + 40)])
        mesh.optimize()
        # Each triangle's edge from its corner at (x, y) over the diagonal is hidden (its index negative).
        first, second = [face[-1] for face in mesh.faces()]
        first.dxf.vtx2 = -first.dxf.vtx2
        second.dxf.vtx0 = -second.dxf.vtx0

    polyface(sheet, 20, 200)
    block = doc.blocks.new("PFACE")
    polyface(block, 0, 0)
    sheet.add_blockref("PFACE", (20, 100))

    def net(x, y, size, step, flags=0):
        mesh = sheet.add_polymesh(size=size, dxfattribs={"flags": 16 | flags})
        for i in range(size[0]):
            for j in range(size[1]):
                mesh.set_mesh_vertex((i, j), (x + step * j, y + step * i))
        return mesh

    net(100, 200, (3, 3), 20)

    def triangle(x, flags):
        # Each row the corners (x, 200), (x + 40, 200) and (x + 40, 240), the second row raised 10: a triangle in
        # plan, its long side drawn only when the mesh is closed in N.
        mesh = sheet.add_polymesh(size=(2, 3))
        mesh.dxf.flags |= flags
        for i in range(2):
            for j, (px, py) in enumerate(((x, 200), (x + 40, 200), (x + 40, 240))):
                mesh.set_mesh_vertex((i, j), (px, py, 10 * i))

    triangle(160, 32)
    triangle(220, 0)
    smooth = net(300, 200, (4, 4), 10, flags=4)
    smooth.set_mesh_vertex((1, 1), (310, 280))
    smooth.dxf.smooth_type = 6
    smooth.dxf.m_smooth_density = 8
    smooth.dxf.n_smooth_density = 8
    save(doc, "meshes.dxf")


def arc_dimensions():
    """An ARC_DIMENSION and a LARGE_RADIAL_DIMENSION, each drawn by its picture block: a 40 mm line at y 250 from
    x 20 (the arc dimension's), and one at y 200 from x 120 (the jogged radius's); a DIMENSION whose block the file
    lacks."""
    doc, sheet = new_sheet()
    handles = []
    for y, x in ((250, 20), (200, 120)):
        block = doc.blocks.new_anonymous_block(type_char="D")
        block.add_line((x, y), (x + 40, y))
        point = sheet.add_point((0, 0))
        handles.append((point.dxf.handle, block.name))
    missing = sheet.add_point((0, 0))

    def common(block):
        return groups((100, "AcDbDimension"), (280, 0), (2, block), (10, "0.0"), (20, "0.0"), (30, "0.0"),
                      (11, "40.0"), (21, "250.0"), (31, "0.0"), (70, 37), (71, 5), (3, "Standard"))

    def edit(text):
        (arc, arc_block), (radial, radial_block) = handles
        text = morph(text, arc, "ARC_DIMENSION", common(arc_block) + groups(
            (100, "AcDbArcDimension"), (13, "20.0"), (23, "250.0"), (33, "0.0"), (14, "60.0"), (24, "250.0"),
            (34, "0.0"), (15, "40.0"), (25, "230.0"), (35, "0.0"), (70, 0), (40, "0.0"), (41, "3.14"), (71, 0)))
        text = morph(text, radial, "LARGE_RADIAL_DIMENSION", common(radial_block) + groups(
            (100, "AcDbRadialDimensionLarge"), (13, "120.0"), (23, "200.0"), (33, "0.0"), (14, "160.0"),
            (24, "200.0"), (34, "0.0"), (15, "140.0"), (25, "190.0"), (35, "0.0"), (40, "0.8")))
        return morph(text, missing.dxf.handle, "DIMENSION", common("*D99") + groups(
            (100, "AcDbAlignedDimension"), (13, "200.0"), (23, "250.0"), (33, "0.0"), (14, "240.0"), (24, "250.0"),
            (34, "0.0"), (100, "AcDbRotatedDimension")))

    save(doc, "arc-dimensions.dxf", edit)


def spline_leader():
    """A leader whose path is a spline (72 = 1) through (20, 200), (60, 260) and (100, 200): at x 60 it reaches
    up to y 260, well above the straight path's corner rounding; its arrowhead at (20, 200)."""
    doc, sheet = new_sheet()
    leader = sheet.add_leader([(20, 200), (60, 260), (100, 200)])
    leader.dxf.path_type = 1
    save(doc, "spline-leader.dxf")


def ellipses():
    """A dxflib ellipse: centre (100, 200), its "major" axis (10, 0) at a ratio of 3.5, from parameter 0 to π: the
    upper half of an ellipse 10 wide and 35 high, its ends on a line along y 200 from x 90 to 110. And an ellipse
    of ratio 0 at (300, 200), damaged."""
    doc, sheet = new_sheet()
    sheet.add_ellipse((100, 200), (10, 0), 0.5, 0, math.pi)
    sheet.add_line((90, 200), (110, 200))
    sheet.add_ellipse((300, 200), (10, 0), 0.25)

    def edit(text):
        text = text.replace(" 40\n0.5\n", " 40\n3.5\n", 1)
        return text.replace(" 40\n0.25\n", " 40\n0.0\n", 1)

    save(doc, "ellipses.dxf", edit)


def nothing_drawn():
    """Two circles of radius 0 and -1 and a reference of an empty block, and one line from (20, 200) to (60, 200)."""
    doc, sheet = new_sheet()
    sheet.add_circle((100, 200), 0)
    sheet.add_circle((120, 200), 1)
    doc.blocks.new("EMPTY")
    sheet.add_blockref("EMPTY", (140, 200))
    sheet.add_line((20, 200), (60, 200))
    def edit(text):
        circle = text.index("AcDbCircle\n 10\n120.0\n")
        return text[:circle] + text[circle:].replace(" 40\n1.0\n", " 40\n-1.0\n", 1)

    save(doc, "nothing-drawn.dxf", edit)


def tilted_polyline():
    """An old-style polyline in a plane tilted about the x axis (normal (0, -0.6, 0.8)), at elevation 50 and 5
    thick: from (100, 250) to (140, 250) in its own coordinates, bulged to a half circle, then straight to
    (100, 270)."""
    doc, sheet = new_sheet()
    pline = sheet.add_polyline2d([(100, 250, 0, 0, 1), (140, 250), (100, 270)], format="xyseb",
                                 dxfattribs={"extrusion": (0, -0.6, 0.8), "elevation": (0, 0, 50), "thickness": 5})
    pline.close(False)
    save(doc, "tilted-polyline.dxf")



def tolerance():
    """A feature control frame at (50, 200), of dimension style "FCF" whose text is 5 high: its first row the
    position symbol, a diameter 0.1 at maximum material condition, datums A and B; its second row straightness
    0.05. Rows are 10 high: the first from y 195 to 205, the second from 185 to 195."""
    doc, sheet = new_sheet()
    doc.dimstyles.new("FCF", dxfattribs={"dimtxt": 5})
    point = sheet.add_point((0, 0))
    text = "{\\Fgdt;j}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%vA%%vB^J{\\Fgdt;u}%%v0.05"
    body = groups((100, "AcDbFcf"), (3, "FCF"), (10, "50.0"), (20, "200.0"), (30, "0.0"), (1, text), (11, "1.0"),
                  (21, "0.0"), (31, "0.0"))
    save(doc, "tolerance.dxf", lambda t: morph(t, point.dxf.handle, "TOLERANCE", body))


def proxy_stream(chunks):
    """A proxy-graphics stream: its size and count, then each chunk's size and type before its data."""
    data = b"".join(struct.pack("<ii", 8 + len(body), kind) + body for kind, body in chunks)
    return struct.pack("<ii", 8 + len(data), len(chunks)) + data


def proxy_body(stream):
    """A proxy entity's groups for `stream`, in 310 chunks of 127 bytes."""
    hexed = stream.hex().upper()
    chunks = [(310, hexed[k:k + 254]) for k in range(0, len(hexed), 254)]
    return groups((100, "AcDbProxyEntity"), (90, 498), (91, 500), (92, len(stream)), *chunks, (93, 0), (94, 0),
                  (95, 0), (70, 0))


def proxies():
    """A proxy entity whose graphics are a line from (20, 200) to (60, 200); a filled square from (80, 200) to
    (100, 220); a circle about (140, 210) of radius 10; the upper half of a circle about (180, 210) of radius 10;
    and "PROXY" 5 high at (220, 200). A second proxy whose graphics are one chunk of an unknown kind: left out. A
    custom entity (ARCH_WALL) whose graphics are a line from (20, 150) to (60, 150)."""
    doc, sheet = new_sheet()
    first = sheet.add_point((0, 0))
    second = sheet.add_point((0, 0))

    def points(*ps):
        return struct.pack("<i", len(ps)) + b"".join(struct.pack("<3d", x, y, 0) for x, y in ps)

    def text(s):
        raw = s.encode("ascii") + b"\0"
        return raw + b"\0" * ((4 - len(raw) % 4) % 4)

    stream = proxy_stream([
        (6, points((20, 200), (60, 200))),
        (20, struct.pack("<i", 1)),
        (7, points((80, 200), (100, 200), (100, 220), (80, 220))),
        (20, struct.pack("<i", 0)),
        (2, struct.pack("<3dd3d", 140, 210, 0, 10, 0, 0, 1)),
        (4, struct.pack("<3dd3d3ddi", 180, 210, 0, 10, 0, 0, 1, 1, 0, 0, math.pi, 0)),
        (10, struct.pack("<3d3d3d3d", 220, 200, 0, 0, 0, 1, 1, 0, 0, 5, 1, 0) + text("PROXY")),
    ])
    unknown = proxy_stream([(99, struct.pack("<i", 0))])
    # A custom entity of an application that is not loaded keeps its graphics in its entity part.
    wall = proxy_stream([(6, points((20, 150), (60, 150)))])
    hexed = wall.hex().upper()
    wall_body = groups((92, len(wall)), (310, hexed), (100, "ArchWall"), (40, "2.0"))
    third = sheet.add_point((0, 0))

    def edit(t):
        t = morph(t, first.dxf.handle, "ACAD_PROXY_ENTITY", proxy_body(stream))
        t = morph(t, third.dxf.handle, "ARCH_WALL", wall_body)
        return morph(t, second.dxf.handle, "ACAD_PROXY_ENTITY", proxy_body(unknown))

    save(doc, "proxies.dxf", edit)


def missing_style():
    """A red line from (20, 200) to (100, 200) on a layout whose page setup plots with "Florida.ctb", which no
    plot-style folder holds."""
    doc, sheet = new_sheet()
    sheet.dxf_layout.dxf.current_style_sheet = "Florida.ctb"
    sheet.add_line((20, 200), (100, 200), dxfattribs={"color": 1})
    save(doc, "missing-style.dxf")


def flat():
    """Model space of one horizontal line from (0, 0) to (100, 0)."""
    doc = ezdxf.new("R2010", setup=False)
    doc.modelspace().add_line((0, 0), (100, 0))
    save(doc, "flat.dxf")

if __name__ == "__main__":
    meshes()
    arc_dimensions()
    spline_leader()
    ellipses()
    nothing_drawn()
    tilted_polyline()
    tolerance()
    proxies()
    missing_style()
    flat()

