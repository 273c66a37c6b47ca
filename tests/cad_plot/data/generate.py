#!/usr/bin/python3
"""Writes the drawings the page-setup plot tests read (run with /usr/bin/python3; needs python3-ezdxf), and one the
full panel's tiles are tested on.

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


if __name__ == "__main__":
    a4_margins()
    lineweight_lines()
    inch_a4()
    standard_styles()
    unset_layout()
    empty_frames()
