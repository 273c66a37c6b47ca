#!/usr/bin/python3
"""Writes the multiline-text drawing the text tests plot (run with /usr/bin/python3; needs python3-ezdxf).

One A3 layout ("Layout1", millimetres) of texts whose inline codes, carets, decorations, masks, columns and line
spacing, and of single-line texts and attributes whose %% toggles rule them, the tests find on the plotted page.
The columns come in the three forms files carry them: the R2018 groups in the entity (which ezdxf does not write:
added as raw group codes), the embedded object (ezdxf's own for R2018) and the extended data of older files. Same bytes on every run, as samples/generate.py does it. The tests hold the
expected places, so change both together.
"""
import os
import sys

if os.environ.get("PYTHONHASHSEED") != "0":
    os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, PYTHONHASHSEED="0"))

import ezdxf  # noqa: E402

ezdxf.options.write_fixed_meta_data_for_testing = True

HERE = os.path.dirname(os.path.abspath(__file__))

# The columns: three forms side by side, each three columns 40 wide, 5 apart, 40 high, their tops at y 190.
COLUMN_TOP = 190.0
COLUMN_WIDTH, GUTTER, COLUMN_HEIGHT = 40.0, 5.0, 40.0
FORM_LEFT = {"entity": 10.0, "embedded": 145.0, "xdata": 280.0}
R2018_TEXT = "entity1 first\\Nentity2 second\\Nentity3 third"


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def mtext(space, text, at, height=5.0, **attributes):
    attributes.update({"char_height": height, "insert": at, "attachment_point": 1})
    return space.add_mtext(text, dxfattribs=attributes)


def column_frames(space, left, heights):
    for k, height in enumerate(heights):
        x0 = left + k * (COLUMN_WIDTH + GUTTER)
        space.add_lwpolyline(rect(x0, COLUMN_TOP - height, x0 + COLUMN_WIDTH, COLUMN_TOP), close=True)
    # A heading below the frames, which a text laid out as one column would run over.
    space.add_text("HEADING", height=4, dxfattribs={"insert": (left, COLUMN_TOP - COLUMN_HEIGHT - 12)})


def texts(space):
    # Numeric codes without their ';', as the host writes them.
    mtext(space, "one two {\\C1three four} five six.", (20, 285))
    # Every code between words that must all show.
    mtext(space, "{\\fArial|b1|i0;alpha} \\H1.2xbravo\\H5; \\W0.8charlie\\W1 \\Q15delta\\Q0 \\T1.5echo\\T1 "
                 "\\Lfoxtrot\\l \\Ogolf\\o \\Khotel\\k \\C3india\\C256 \\c16711680juliett \\A1kilo "
                 "\\pxi2,l3;lima \\S1/2;mike {\\H0.7x\\S3#4;}november\\~oscar \\\\papa \\{quebec\\}",
          (20, 272), width=390)
    # Tabs written as ^I: a multiline text's and a single-line text's.
    mtext(space, "id^Ivalue", (20, 245))
    space.add_text("key^Idata", height=5, dxfattribs={"insert": (220, 240)})
    # An underlined word before a plain one, and a stacked fraction.
    mtext(space, "\\Lunder\\l bare", (20, 230))
    mtext(space, "x \\S1/2; y", (120, 230))
    # Masks over a line drawn before them: the drawing's background, and a fill colour (cyan).
    space.add_line((200, 223.5), (300, 223.5))
    masked = mtext(space, "MASKED", (230, 230))
    masked.set_bg_color("canvas", scale=1.5)
    space.add_line((310, 223.5), (410, 223.5))
    coloured = mtext(space, "CYAN", (340, 230))
    coloured.set_bg_color(4, scale=1.5)


def columns(space):
    # The R2018 groups in the entity: static, three columns, one broken into each.
    left = FORM_LEFT["entity"]
    column_frames(space, left, [COLUMN_HEIGHT] * 3)
    mtext(space, R2018_TEXT, (left, COLUMN_TOP), width=COLUMN_WIDTH)
    # The embedded object: dynamic, columns of their own heights, the text flowing from one into the next.
    left = FORM_LEFT["embedded"]
    heights = [COLUMN_HEIGHT, 20.0, COLUMN_HEIGHT]
    column_frames(space, left, heights)
    words = "\\P".join("flow%d" % k for k in range(1, 10))
    space.add_mtext_dynamic_manual_height_columns(words, width=COLUMN_WIDTH, gutter_width=GUTTER, heights=heights,
                                                  dxfattribs={"char_height": 5, "insert": (left, COLUMN_TOP)})
    # The extended data of older files: static, three columns, in one entity.
    left = FORM_LEFT["xdata"]
    column_frames(space, left, [COLUMN_HEIGHT] * 3)
    older = mtext(space, "xdata1 first\\Nxdata2 second\\Nxdata3 third", (left, COLUMN_TOP), width=COLUMN_WIDTH)
    older.set_xdata("ACAD", [
        (1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"),
        (1070, 75), (1070, 1), (1070, 79), (1070, 0), (1070, 76), (1070, 3), (1070, 78), (1070, 0),
        (1070, 48), (1040, COLUMN_WIDTH), (1070, 49), (1040, GUTTER),
        (1000, "ACAD_MTEXT_COLUMN_INFO_END"),
        (1000, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"), (1070, 46), (1040, COLUMN_HEIGHT),
        (1000, "ACAD_MTEXT_DEFINED_HEIGHT_END"),
    ])


def rules(doc, space):
    """Single-line texts, an attribute and a constant attribute definition whose %% toggles rule their words,
    5 high, baselines at 110."""
    space.add_text("%%uunder%%u plain", height=5, dxfattribs={"insert": (20, 110)})
    space.add_text("%%Oover%%o %%kstruck%%k", height=5, dxfattribs={"insert": (90, 110)})
    block = doc.blocks.new("RULED")
    block.add_attdef("TAG", (0, 0), dxfattribs={"height": 5})
    block.add_attdef("CONST", (0, -20), text="%%oconst", dxfattribs={"height": 5, "flags": 2})
    reference = space.add_blockref("RULED", (180, 110))
    reference.add_attrib("TAG", "%%uattrib", (180, 110), dxfattribs={"height": 5})


def line_spacing(space):
    """Three-line texts 5 high, their tops at 80: the default pitch, twice it, and a tall middle line at least
    and exactly one pitch apart."""
    mtext(space, "sa1\\Psa2\\Psa3", (20, 80))
    mtext(space, "sb1\\Psb2\\Psb3", (80, 80), line_spacing_factor=2.0)
    mtext(space, "sc1\\P{\\H2x;SC2}\\Psc3", (140, 80), line_spacing_style=1)
    mtext(space, "sd1\\P{\\H2x;SD2}\\Psd3", (200, 80), line_spacing_style=2)


def with_r2018_column_groups(text):
    """The column groups of the R2018 form after the attachment point of the entity that holds them."""
    attachment = text.rindex(" 71\n1\n", 0, text.index("  1\n%s\n" % R2018_TEXT))
    groups = [(46, COLUMN_HEIGHT), (75, 1), (76, 3), (78, 0), (79, 0), (48, COLUMN_WIDTH), (49, GUTTER)]
    raw = "".join("%3d\n%s\n" % (code, value) for code, value in groups)
    at = attachment + len(" 71\n1\n")
    return text[:at] + raw + text[at:]


def main():
    doc = ezdxf.new("R2018", setup=False)
    space = doc.layout("Layout1")
    # The sheet without margins, so that the layout's origin is the sheet's corner.
    space.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
    texts(space)
    columns(space)
    rules(doc, space)
    line_spacing(space)
    path = os.path.join(HERE, "mtext.dxf")
    doc.saveas(path)
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    text = with_r2018_column_groups(text)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
