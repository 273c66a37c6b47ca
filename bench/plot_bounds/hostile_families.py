"""Small drawings that each cost a page far more than their size says: a hatch whose pattern line starts 1e17
away, fine patterns over huge islands, dashes sized on a sheet zoomed in 28,000 times, long texts of hard
scripts and emoji, wide bulged polylines, and an array of 900 million cells that draw nothing (needs
python3-ezdxf).

    hostile(name) -> (DXF text, layout to plot or None for the current one)
"""
import io
import math

import ezdxf

A3 = (420.0, 297.0)
ARABIC = "مرحبا بالعالم هذا نص عربي طويل "
DEVANAGARI = "नमस्ते दुनिया यह हिंदी पाठ है "
HEBREW = "שלום עולם זה טקסט עברי "
THAI = "สวัสดีชาวโลกนี่คือข้อความภาษาไทย "
CJK = "平面图立面图剖面图设备间厨房卫生间"
EMOJI = "\U0001F600\U0001F680\U0001F3E0\U0001F4D0\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F1E8\U0001F1F3"


def _text(doc):
    out = io.StringIO()
    doc.write(out)
    return out.getvalue()


def _a3_layout(doc, name="Sheet"):
    layout = doc.layouts.new(name)
    layout.page_setup(size=A3, margins=(0, 0, 0, 0), units="mm")
    return layout


def _repeat(unit, characters):
    return (unit * (characters // len(unit) + 1))[:characters]


def _fine_hatch(space, size, spacing, island_vertices):
    """A `size` square hatched with lines `spacing` apart at 45 degrees around an island of many vertices."""
    hatch = space.add_hatch()
    hatch.set_pattern_fill("FINE", definition=[[45, (0, 0), (-spacing / math.sqrt(2), spacing / math.sqrt(2)), []]])
    hatch.paths.add_polyline_path([(0, 0), (size, 0), (size, size), (0, size)], is_closed=True, flags=1)
    c, r = size / 2, size / 4
    island = [(c + r * math.cos(k * math.tau / island_vertices),
               c + r * math.sin(k * math.tau / island_vertices)) for k in range(island_vertices)]
    hatch.paths.add_polyline_path(island, is_closed=True, flags=16)
    return hatch


def far_hatch():
    """ANSI31 whose pattern line's base point lies 1e17 from the origin: stepping a double by one stalls there."""
    doc = ezdxf.new("R2010")
    hatch = _fine_hatch(doc.modelspace(), 10, 3.175, 4)
    hatch.set_pattern_fill("ANSI31", definition=[[45, (1e17, 0), (-2.2450640303, 2.2450640303), []]])
    return _text(doc), None


def fine_paper_hatch(references=1):
    """Lines 0.14 pt apart filling a paper-space hatch larger than its A3 sheet, around an island of 200,000
    vertices; with several references, the hatch in a block placed that many times."""
    doc = ezdxf.new("R2010")
    layout = _a3_layout(doc)
    spacing = 0.14 * 25.4 / 72
    if references == 1:
        _fine_hatch(layout, 500, spacing, 200000)
    else:
        _fine_hatch(doc.blocks.new("FINE"), 500, spacing, 200000)
        for k in range(references):
            layout.add_blockref("FINE", (-k * 0.5, -k * 0.5))
    return _text(doc), "Sheet"


def fine_model_hatch():
    doc = ezdxf.new("R2010")
    # Model space fitted to A3: 500 units come to about 1190 points.
    _fine_hatch(doc.modelspace(), 500, 0.14 * 500 / 1190, 200000)
    return _text(doc), None


def zoomed_dashes():
    """5,000 dashed model lines one unit long seen through an A3 viewport zoomed about 28,000 times, $PSLTSCALE 1:
    the dashes are sized on paper, about 28,000 a line."""
    doc = ezdxf.new("R2010")
    doc.header["$PSLTSCALE"] = 1
    doc.linetypes.add("HALFMM", pattern=[1.0, 0.5, -0.5], description="dashes half a millimetre")
    msp = doc.modelspace()
    for k in range(5000):
        y = k * 0.01 / 5000
        msp.add_line((-0.5, y), (0.5, y), dxfattribs={"linetype": "HALFMM"})
    layout = _a3_layout(doc)
    layout.add_viewport(center=(210, 148.5), size=(400, 280), view_center_point=(0, 0.005), view_height=0.01)
    return _text(doc), "Sheet"


def _texts(contents):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for k, content in enumerate(contents):
        msp.add_text(content, dxfattribs={"height": 1, "insert": (0, -2 * k)})
    return _text(doc), None


def arabic_between_latin():
    words = []
    while sum(len(w) + 1 for w in words) < 20000:
        words += ["plan", "مرحبا", "section", "بالعالم"]
    return _texts([" ".join(words)[:20000]])


def mixed_scripts():
    units = [ARABIC + "latin ", DEVANAGARI + EMOJI, CJK + HEBREW, THAI + ARABIC + EMOJI]
    return _texts([_repeat(unit, 20000) for unit in units])


def emoji_texts():
    return _texts([_repeat(EMOJI, 20000)] * 16)


def wide_bulges():
    """One LWPOLYLINE of 100,000 bulged segments, each of its own start and end widths."""
    doc = ezdxf.new("R2010")
    points = [(k * 0.01, (k % 2) * 0.01, 0.01 * (k % 7), 0.01 * (k % 5), 0.8 if k % 3 else -0.5)
              for k in range(100001)]
    doc.modelspace().add_lwpolyline(points, format="xyseb")
    return _text(doc), None


def empty_block_array():
    """A 30,000 x 30,000 array of an empty block whose reference carries one attribute."""
    doc = ezdxf.new("R2010")
    doc.blocks.new("TAG")
    ref = doc.modelspace().add_blockref("TAG", (0, 0))
    ref.add_attrib("NO", "A-1", (0, 0), dxfattribs={"height": 0.5})
    # ezdxf writes arrays as MINSERT: rows and columns on the same INSERT.
    ref.dxf.row_count, ref.dxf.column_count = 30000, 30000
    ref.dxf.row_spacing, ref.dxf.column_spacing = 1, 1
    return _text(doc), None


def huge_points(count, size):
    """`count` POINTs in a row across model space, each drawn as a cross in a circle (PDMODE 34) `size` across."""
    doc = ezdxf.new("R2010")
    doc.header["$PDMODE"] = 34
    doc.header["$PDSIZE"] = size
    msp = doc.modelspace()
    for k in range(count):
        msp.add_point((k % 100, k // 100))
    return _text(doc), None


def many_lines(count):
    """`count` short LINEs in model space, written plainly (ezdxf would take minutes): far past what a drawing may
    draw, refused at open."""
    body = "".join("0\nLINE\n8\n0\n10\n%d\n20\n%d\n11\n%d.5\n21\n%d\n" % (k % 1000, k // 1000, k % 1000, k // 1000)
                   for k in range(count))
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n", None


HOSTILE = [
    ("hatch pattern based at 1e17", far_hatch),
    ("fine pattern, paper hatch over A3, island of 200,000", fine_paper_hatch),
    ("the same, ten references", lambda: fine_paper_hatch(10)),
    ("the same, model space", fine_model_hatch),
    ("5,000 dashed lines zoomed 28,000x, PSLTSCALE 1", zoomed_dashes),
    ("TEXT of 20,000 Arabic between Latin", arabic_between_latin),
    ("four TEXTs of 20,000 mixed scripts", mixed_scripts),
    ("sixteen TEXTs of 20,000 emoji", emoji_texts),
    ("LWPOLYLINE of 100,000 wide bulges", wide_bulges),
    ("30,000 x 30,000 array of an empty block", empty_block_array),
    ("1,000 points in circles, PDSIZE 1e6", lambda: huge_points(1000, 1e6)),
    ("1,000 points in circles, PDSIZE 1e300", lambda: huge_points(1000, 1e300)),
    ("20,000 points in circles, PDSIZE 1e6", lambda: huge_points(20000, 1e6)),
    ("10 million lines", lambda: many_lines(10000000)),
]


def hostile(name):
    return dict(HOSTILE)[name]()


if __name__ == "__main__":
    import sys
    import os
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for k, (name, make) in enumerate(HOSTILE):
        content, layout = make()
        with open(os.path.join(folder, "hostile-%02d.dxf" % k), "w") as f:
            f.write(content)
        print(k, name, layout or "-", len(content))
