#!/usr/bin/python3
"""Writes the drawings the page-setup plot tests read (run with /usr/bin/python3; needs python3-ezdxf), one the
full panel's tiles are tested on, and those the plot tests of what shows read: layers frozen in one viewport, the
extents a fit or a centred plot takes, leaders sized by their dimension styles, texts of a big font, paragraph
alignment and text ink at the edge of a fitted page (each an A3 sheet, or a model space fitted to a full-bleed A3).

Each drawing holds what other programs write for one page setup; the tests hold where its ink must land, so
change both together. The same ezdxf writes the same bytes on every run.
"""
import os
import sys

# ezdxf lists the classes of the entity types in use in the order of a set of their names.
if os.environ.get("PYTHONHASHSEED") != "0":
    os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, PYTHONHASHSEED="0"))

import ezdxf  # noqa: E402

ezdxf.options.write_fixed_meta_data_for_testing = True

HERE = os.path.dirname(os.path.abspath(__file__))

# Plot layout flags: plot styles and lineweights on, as most writers leave them; 16 = a standard scale.
PRINT_FLAGS = 32 | 128
STANDARD_SCALE = 16


def outline(space, x0, y0, x1, y1, **attribs):
    space.add_lwpolyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], close=True, dxfattribs=attribs)


def sheet(doc, name, size, margins=(0, 0, 0, 0), rotation=0, offset=(0, 0), medium="ISO_A4", units="mm",
          device="DWG To PDF.pc3"):
    """A paper-space layout set up as a writer leaves it: plot type Layout at 1:1, margins (top, right,
    bottom, left) in mm."""
    layout = doc.layouts.new(name)
    layout.page_setup(size=size, margins=margins, units=units, offset=offset, rotation=rotation, name=medium,
                      device=device)
    layout.dxf_layout.dxf.plot_layout_flags = PRINT_FLAGS | STANDARD_SCALE
    layout.dxf_layout.dxf.standard_scale_type = 16
    layout.dxf_layout.dxf.plot_type = 5
    return layout


def a4_margins():
    """A4 layouts whose paper space holds the outline of their printable area: paper space's origin is the
    printable area's lower-left corner, so each outline lies its margins in from the page's edges."""
    doc = ezdxf.new("R2010", setup=False)
    outline(sheet(doc, "Portrait", (210, 297), (10, 10, 10, 10)), 0, 0, 190, 277)
    # Turned a quarter: the sheet as shown is 297 wide and 210 high.
    outline(sheet(doc, "Rotated", (210, 297), (10, 10, 10, 10), rotation=1), 0, 0, 277, 190)
    outline(sheet(doc, "No Margins", (210, 297)), 0, 0, 210, 297)
    # Uneven margins (top 20, right 15, bottom 10, left 5) and a plot offset of (6, 8) mm: a 100 mm square at
    # paper space's origin lands 11 mm from the left edge and 18 mm from the bottom.
    outline(sheet(doc, "Offset", (210, 297), (20, 15, 10, 5), offset=(6, 8)), 0, 0, 100, 100)
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "a4-margins.dxf"))


LINEWEIGHTS = [5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211,
               211, 211]


def lineweight_lines():
    """Model space: 25 horizontal lines 1 unit apart, thin at the top and ever heavier to the bottom, under a
    header whose extents were left behind by an older state of the drawing (the lower lines are outside it)."""
    doc = ezdxf.new("R2010", setup=False)
    doc.header["$LWDISPLAY"] = 1
    msp = doc.modelspace()
    for k, weight in enumerate(LINEWEIGHTS):
        y = len(LINEWEIGHTS) - 1 - k
        msp.add_line((0, y), (30, y), dxfattribs={"lineweight": weight})
    msp.dxf.extmin = (0, 5, 0)  # ezdxf writes the model space's as the header's
    msp.dxf.extmax = (30, 24, 0)
    model = doc.layouts.get("Model").dxf_layout.dxf
    model.plot_type = 1  # extents
    model.plot_layout_flags = PRINT_FLAGS | STANDARD_SCALE | 4 | 1024  # centred, model
    model.standard_scale_type = 0  # scaled to fit
    doc.saveas(os.path.join(HERE, "lineweight-lines.dxf"))


def inch_a4():
    """An A4 layout in inch paper units for a device the host does not know: its paper is A4 all the same."""
    doc = ezdxf.new("R2010", setup=False)
    layout = sheet(doc, "Inch A4", (210 / 25.4, 297 / 25.4), units="inch", medium="A4", device="Adobe PDF")
    layout.dxf_layout.dxf.paper_size = "A4"
    layout.dxf_layout.dxf.paper_width = 210
    outline(layout, 0, 0, 210 / 25.4, 297 / 25.4)  # paper space in inches
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "inch-a4.dxf"))


def standard_styles():
    """Layouts that name the plot-style tables every installation ships; each holds a red square."""
    doc = ezdxf.new("R2010", setup=False)
    for name in ["acad.ctb", "monochrome.ctb", "Grayscale.ctb", "Screening 50%.ctb"]:
        layout = sheet(doc, name.rsplit(".", 1)[0], (210, 297))
        layout.dxf_layout.dxf.current_style_sheet = name
        hatch = layout.add_hatch(color=1)
        hatch.paths.add_polyline_path([(50, 50), (150, 50), (150, 150), (50, 150)], is_closed=True)
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "standard-styles.dxf"))


def unset_layout():
    """A layout created and never opened: its paper is 0 x 0, as many programs write it. Its outline runs from
    paper space's origin over 150 x 100 mm."""
    doc = ezdxf.new("R2010", setup=False)
    layout = doc.layouts.new("Never Opened")
    dxf = layout.dxf_layout.dxf
    dxf.plot_configuration_file = "none_device"
    dxf.paper_size = ""
    for field in ["paper_width", "paper_height", "left_margin", "bottom_margin", "right_margin", "top_margin"]:
        setattr(dxf, field, 0)
    dxf.plot_layout_flags = PRINT_FLAGS
    outline(layout, 0, 0, 150, 100)
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "unset-layout.dxf"))


def empty_frames():
    """Model space holding three A3 rectangles with nothing inside them."""
    doc = ezdxf.new("R2010", setup=False)
    for k in range(3):
        outline(doc.modelspace(), k * 500, 0, k * 500 + 420, 297)
    doc.saveas(os.path.join(HERE, "empty-frames.dxf"))


FULL_BLEED_A3 = "ISO_full_bleed_A3_(420.00_x_297.00_MM)"


def solid(space, x0, y0, x1, y1, **attribs):
    hatch = space.add_hatch(dxfattribs=attribs)
    hatch.paths.add_polyline_path([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], is_closed=True)


def a3_sheet(doc, name="Sheet"):
    """An A3 layout without margins, plotted as its layout at 1:1: paper space's millimetres are the page's."""
    return sheet(doc, name, (420, 297), medium=FULL_BLEED_A3)


def fitted_model(doc):
    """Model space plotted by its extents, fitted and centred on a full-bleed A3."""
    model = doc.layouts.get("Model").dxf_layout.dxf
    model.plot_configuration_file = "DWG To PDF.pc3"
    model.paper_size = FULL_BLEED_A3
    model.paper_width, model.paper_height = 420, 297
    for field in ["left_margin", "bottom_margin", "right_margin", "top_margin"]:
        setattr(model, field, 0)
    model.plot_paper_units = 1  # mm
    model.plot_type = 1  # extents
    model.plot_layout_flags = PRINT_FLAGS | STANDARD_SCALE | 4 | 1024  # centred, model
    model.standard_scale_type = 0  # scaled to fit


def viewport_frozen_layers():
    """Model space: a square on layer A left of the origin, one on layer B right of it. Sheet: two viewports of
    the same view at 1:1, 200 mm square, centred at x 105 and 315 (y 148.5); the left freezes A, the right B."""
    doc = ezdxf.new("R2010", setup=False)
    for name in ["A", "B"]:
        doc.layers.add(name)
    msp = doc.modelspace()
    solid(msp, -80, -30, -20, 30, layer="A")
    solid(msp, 20, -30, 80, 30, layer="B")
    layout = a3_sheet(doc)
    for x, frozen in [(105, "A"), (315, "B")]:
        viewport = layout.add_viewport(center=(x, 148.5), size=(200, 200), view_center_point=(0, 0), view_height=200)
        viewport.frozen_layers = [frozen]
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "viewport-frozen-layers.dxf"))


def frozen_far_away():
    """Model space fitted to its extents: a 100 x 70 rectangle from the origin, a circle beside it (centre 150, 35,
    radius 10) on a layer that is only off, and far away a circle on a frozen layer. The fit takes 0 … 160 across."""
    doc = ezdxf.new("R2010", setup=False)
    doc.layers.add("Off").off()
    doc.layers.add("Frozen").freeze()
    msp = doc.modelspace()
    outline(msp, 0, 0, 100, 70)
    msp.add_circle((150, 35), 10, dxfattribs={"layer": "Off"})
    msp.add_circle((5000, 4000), 50, dxfattribs={"layer": "Frozen"})
    fitted_model(doc)
    doc.saveas(os.path.join(HERE, "frozen-far-away.dxf"))


def overall_viewport():
    """A sheet plotted by its extents at 1:1, centred: a 400 x 277 frame from paper space's origin, and the layout's
    own viewport as the host saves it (the first, status 0 and id 0), larger than the sheet and off its middle."""
    doc = ezdxf.new("R2010", setup=False)
    layout = a3_sheet(doc)
    own = layout.main_viewport()
    own.dxf.status = 0
    own.dxf.id = 0
    own.dxf.center = (250, 120)
    outline(layout, 0, 0, 400, 277)
    layout.dxf_layout.dxf.plot_type = 1  # extents
    layout.dxf_layout.dxf.plot_layout_flags = PRINT_FLAGS | STANDARD_SCALE | 4  # centred
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "overall-viewport.dxf"))


def leader(space, tip, style, overrides=None):
    """A leader from `tip` 100 mm to the right, its arrow at the tip."""
    entity = space.add_leader([tip, (tip[0] + 100, tip[1])], dimstyle=style)
    if overrides:
        entity.set_xdata("ACAD", [(1000, "DSTYLE"), (1002, "{")] +
                         [pair for code, value in overrides for pair in ((1070, code), (1040, value))] +
                         [(1002, "}")])
    return entity


def leader_arrows():
    """Leaders on the sheet, their tips at x 50, under a header whose current dimension scale is 48: "Legend"
    sets an arrow of 12 and leaves its scale out (1); one of its leaders overrides the arrow with 24 in its
    extended data; "Scaled" sets an arrow of 6 at a scale of 2 (12)."""
    doc = ezdxf.new("R2010", setup=False)
    doc.header["$DIMSCALE"] = 48
    doc.header["$DIMASZ"] = 2.5
    doc.dimstyles.new("Legend", dxfattribs={"dimasz": 12})
    doc.dimstyles.new("Scaled", dxfattribs={"dimasz": 6, "dimscale": 2})
    layout = a3_sheet(doc)
    leader(layout, (50, 250), "Legend")
    leader(layout, (50, 180), "Legend", overrides=[(41, 24)])
    leader(layout, (50, 110), "Scaled")
    doc.layouts.delete("Layout1")
    path = os.path.join(HERE, "leader-arrows.dxf")
    doc.saveas(path)
    # ezdxf writes every variable of a style: "Legend" leaves its scale out, as the host's files often do.
    with open(path, encoding="utf8") as f:
        text = f.read()
    start = text.index("  2\nLegend\n")
    end = text.index("  0\n", start)
    record = text[start:end].replace(" 40\n1.0\n", "", 1)
    with open(path, "w", encoding="utf8", newline="") as f:
        f.write(text[:start] + record + text[end:])


def big_font():
    """Texts 10 high in a style of an SHX font with a big font: "房间房间房间房间" from (20, 250); a multiline "房间"
    at (20, 200), 25 wide; and the same text in a style without a big font at (20, 150)."""
    doc = ezdxf.new("R2010", setup=False)
    style = doc.styles.new("HZ", dxfattribs={"font": "simplex.shx", "bigfont": "gbcbig.shx"})
    doc.styles.new("Plain", dxfattribs={"font": "simplex.shx"})
    layout = a3_sheet(doc)
    layout.add_text("房间房间房间房间", height=10, dxfattribs={"style": style.dxf.name, "insert": (20, 250)})
    layout.add_mtext("房间", dxfattribs={"style": "HZ", "char_height": 10, "width": 25, "insert": (20, 200),
                                        "attachment_point": 1})
    layout.add_text("房间房间房间房间", height=10, dxfattribs={"style": "Plain", "insert": (20, 150)})
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "big-font.dxf"))


def paragraph_alignment():
    """A multiline text 200 wide from (20, 250), 5 high, top left: a centred, a right and a left paragraph."""
    doc = ezdxf.new("R2010", setup=False)
    layout = a3_sheet(doc)
    layout.add_mtext("\\pxqc;CENTRE\\P\\pxqr;RIGHT\\P\\pxql;LEFT",
                     dxfattribs={"char_height": 5, "width": 200, "insert": (20, 250), "attachment_point": 1})
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "paragraph-alignment.dxf"))


def text_ink():
    """Texts that reach the edge of what a fit takes in. Model space, fitted across: a 100 x 20 rectangle from
    (0, 20) and above its right corner "1230", 10 high, right-aligned at x 100 in a style that leans 20 degrees.
    Layout "Low", fitted up and down: a 40 x 100 rectangle from (0, 20) and below it "gjpqy", 10 high, on a baseline
    at y 5; layout "LowMultiline" the same with a multiline text of that one line."""
    doc = ezdxf.new("R2010", setup=False)
    doc.styles.new("Leaning", dxfattribs={"font": "simplex.shx", "oblique": 20})
    msp = doc.modelspace()
    outline(msp, 0, 20, 100, 40)
    column = msp.add_text("1230", height=10, dxfattribs={"style": "Leaning"})
    column.set_placement((100, 45), align=ezdxf.enums.TextEntityAlignment.BOTTOM_RIGHT)
    column.dxf.valign = 0  # on the baseline
    fitted_model(doc)
    low = sheet(doc, "Low", (420, 297), medium=FULL_BLEED_A3)
    low.dxf_layout.dxf.plot_type = 1  # extents
    low.dxf_layout.dxf.plot_layout_flags = PRINT_FLAGS | STANDARD_SCALE | 4  # centred
    low.dxf_layout.dxf.standard_scale_type = 0  # scaled to fit
    outline(low, 0, 20, 40, 120)
    low.add_text("gjpqy", height=10, dxfattribs={"insert": (0, 5)})
    multiline = sheet(doc, "LowMultiline", (420, 297), medium=FULL_BLEED_A3)
    multiline.dxf_layout.dxf.plot_type = 1
    multiline.dxf_layout.dxf.plot_layout_flags = PRINT_FLAGS | STANDARD_SCALE | 4
    multiline.dxf_layout.dxf.standard_scale_type = 0
    outline(multiline, 0, 20, 40, 120)
    multiline.add_mtext("gjpqy", dxfattribs={"char_height": 10, "insert": (0, 15), "attachment_point": 1})
    doc.layouts.delete("Layout1")
    doc.saveas(os.path.join(HERE, "text-ink.dxf"))

if __name__ == "__main__":
    a4_margins()
    lineweight_lines()
    inch_a4()
    standard_styles()
    unset_layout()
    empty_frames()
    viewport_frozen_layers()
    frozen_far_away()
    overall_viewport()
    leader_arrows()
    big_font()
    paragraph_alignment()
    text_ink()
