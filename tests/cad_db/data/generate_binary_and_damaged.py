#!/usr/bin/python3
"""Writes drawings as other programs write them (run with /usr/bin/python3; needs python3-ezdxf): the same
drawing as binary and ASCII DXF, R12, R2000 and R2018, and ASCII drawings with the structure slips of careless
writers, made by editing ezdxf's output.

The same ezdxf writes the same bytes on every run: dates, GUIDs and ezdxf's own marks are fixed, and the
CLASSES section is written under a fixed string hash.
"""
import os
import sys

if os.environ.get("PYTHONHASHSEED") != "0":
    os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, PYTHONHASHSEED="0"))

import ezdxf  # noqa: E402

ezdxf.options.write_fixed_meta_data_for_testing = True

HERE = os.path.dirname(os.path.abspath(__file__))


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def twins(version):
    """A drawing with values under most kinds of group code: reals, 16- and 32-bit integers, negative colours,
    names in the code page, extended data (whose codes R12 binary writes with an escape) and, from R2000,
    flags, true colours, lineweights and binary chunks."""
    doc = ezdxf.new(version, setup=True)
    doc.appids.new("QUODL")
    doc.layers.add("FRAME", color=3)
    doc.layers.add("HIDDEN-OFF", color=5).off()
    doc.layers.add("DASHES", color=1, linetype="DASHED")
    msp = doc.modelspace()
    frame = doc.blocks.new("FRAME-A4")
    frame.add_lwpolyline(rect(0, 0, 297, 210), close=True, dxfattribs={"layer": "FRAME"}) if version != "R12" \
        else frame.add_polyline2d(rect(0, 0, 297, 210), close=True, dxfattribs={"layer": "FRAME"})
    frame.add_text("Größe Ø 12", dxfattribs={"height": 5, "insert": (200, 10), "layer": "FRAME"})
    frame.add_attdef("NO", (250, 20), dxfattribs={"height": 3})
    for k, x in enumerate([0, 400, 800]):
        ref = msp.add_blockref("FRAME-A4", (x, 0), dxfattribs={"rotation": 15 * k, "xscale": 1 + k * 0.25})
        ref.add_attrib("NO", str(k + 1), (x + 250, 20), dxfattribs={"height": 3})
    line = msp.add_line((0, 300), (1000.125, 333.3333333333333), dxfattribs={"layer": "DASHES", "color": 256})
    line.set_xdata("QUODL", [(1000, "mark"), (1040, 2.5), (1070, -12), (1071, 1234567)])
    msp.add_circle((150, 500), 75.5, dxfattribs={"color": 4})
    msp.add_arc((400, 500), 60, 30, 300, dxfattribs={"color": 6})
    msp.add_line((0, 700), (100, 800), dxfattribs={"layer": "HIDDEN-OFF"})
    pline = msp.add_polyline2d([(500, 700), (600, 700), (650, 780)])
    pline.vertices[0].dxf.bulge = 0.5
    if version != "R12":
        msp.add_lwpolyline([(700, 700, 0, 0, 1.0), (800, 700, 2, 2, 0), (800, 800)], format="xyseb",
                           dxfattribs={"true_color": ezdxf.colors.rgb2int((200, 40, 10)), "lineweight": 50})
        hatch = msp.add_hatch(color=2)
        hatch.paths.add_polyline_path(rect(900, 700, 1000, 800), is_closed=True)
        msp.add_ellipse((150, 1000), (80, 20), 0.4)
        msp.add_spline([(300, 1000), (350, 1080), (420, 990), (500, 1050)])
        msp.add_mtext("Zwei\\PZeilen", dxfattribs={"char_height": 8, "insert": (600, 1000)})
        chunk = msp.add_point((0, 0))
        chunk.set_xdata("QUODL", [(1000, "chunk"), (1004, bytes(range(0, 250, 7)))])
        sheet = doc.layout("Layout1")
        sheet.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
        sheet.add_viewport(center=(210, 150), size=(380, 260), view_center_point=(500, 500), view_height=1200)
        sheet.add_text("Blatt", dxfattribs={"height": 6, "insert": (20, 20)})
    name = "twin-" + version.lower()
    doc.saveas(os.path.join(HERE, name + ".dxf"))
    doc.saveas(os.path.join(HERE, name + "-binary.dxf"), fmt="bin")


def pairs(text):
    """The (code, value) lines of ASCII DXF as a list of two-line strings."""
    lines = text.split("\n")
    return [lines[i] + "\n" + lines[i + 1] + "\n" for i in range(0, len(lines) - 1, 2)]


def find(items, code, value, start=0):
    for i in range(start, len(items)):
        if items[i].split("\n")[0].strip() == str(code) and items[i].split("\n")[1].strip() == value:
            return i
    raise ValueError(f"no {code}/{value}")


def damaged():
    """Structure slips, each in its own copy of one R2000 drawing: what a careful reader reads past."""
    doc = ezdxf.new("R2000", setup=False)
    doc.linetypes.add("DASHED", pattern=[15.0, 10.0, -5.0], description="Dashed __ __ __")
    doc.layers.add("FRAME", color=3, linetype="DASHED")
    msp = doc.modelspace()
    frame = doc.blocks.new("FRAME")
    frame.add_line((0, 0), (100, 0), dxfattribs={"layer": "FRAME"})
    frame.add_line((100, 0), (100, 50), dxfattribs={"layer": "FRAME"})
    msp.add_blockref("FRAME", (0, 0))
    msp.add_circle((50, 25), 20)
    # The drawing as written, for the tests to compare each mended copy with.
    path = os.path.join(HERE, "slip-none.dxf")
    doc.saveas(path)
    with open(path, encoding="ascii", newline="") as f:
        base = pairs(f.read())

    def write(name, items):
        with open(os.path.join(HERE, "slip-" + name + ".dxf"), "w", encoding="ascii", newline="") as f:
            f.write("".join(items))

    # The HEADER section's 0 SECTION is lost: the file opens with 2 HEADER.
    items = list(base)
    del items[find(items, 0, "SECTION")]
    write("header-without-start", items)

    # The HEADER section's start and name are both lost: the file opens with its first 9 $ACADVER.
    items = list(base)
    del items[find(items, 0, "SECTION"):find(items, 2, "HEADER") + 1]
    write("header-without-start-or-name", items)

    # The TABLES section has no name: its 0 SECTION is followed at once by its first 0 TABLE.
    items = list(base)
    del items[find(items, 2, "TABLES")]
    write("section-without-name", items)

    # The BLOCK_RECORD table's 0 TABLE … 2 BLOCK_RECORD … up to its first entry is lost: its entries stand in
    # the TABLES section on their own, followed by their ENDTAB.
    items = list(base)
    table = find(items, 2, "BLOCK_RECORD") - 1
    first = find(items, 0, "BLOCK_RECORD", table)
    del items[table:first]
    write("block-records-outside-table", items)

    # The tables come in reverse order: the layer table before the linetype its layer FRAME names.
    items = list(base)
    tables = find(items, 2, "TABLES") + 1
    end = find(items, 0, "ENDSEC", tables)
    starts = [i for i in range(tables, end) if items[i] == "  0\nTABLE\n"]
    groups = [items[a:b] for a, b in zip(starts, starts[1:] + [end])]
    items[tables:end] = [pair for group in reversed(groups) for pair in group]
    write("tables-reversed", items)


if __name__ == "__main__":
    twins("R12")
    twins("R2000")
    twins("R2018")  # strings in UTF-8
    damaged()
