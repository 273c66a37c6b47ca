#!/usr/bin/python3
"""Writes the drawings the text-plotting tests read (run with /usr/bin/python3; needs python3-ezdxf).

The same ezdxf writes the same bytes on every run. The tests hold where each text's ink should land, so change
both together.
"""
import os
import sys

# ezdxf lists the classes of the entity types in use in the order of a set of their names.
if os.environ.get("PYTHONHASHSEED") != "0":
    os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, PYTHONHASHSEED="0"))

import ezdxf  # noqa: E402

ezdxf.options.write_fixed_meta_data_for_testing = True

HERE = os.path.dirname(os.path.abspath(__file__))


def slot(i):
    """The anchor of slot i on an A3 sheet: three across, four down, 140 x 70 mm each."""
    return (70.0 + 140 * (i % 3), 40.0 + 70 * (i // 3))


def mirrored_texts():
    """Texts on Layout1 (millimetres of the sheet), each "LL" 10 high hanging from its slot's anchor."""
    doc = ezdxf.new("R2010")
    slant = doc.styles.new("SLANT")
    slant.dxf.oblique = 30
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")

    def text(i, **attribs):
        attribs.setdefault("insert", slot(i))
        attribs.setdefault("height", 10)
        return sheet.add_text("LL", dxfattribs=attribs)

    text(0)                                            # as written
    text(1, text_generation_flag=2)                    # backward
    text(2, text_generation_flag=4)                    # upside down
    x, y = slot(3)
    text(3, insert=(-x, y), extrusion=(0, 0, -1))      # in a plane whose X axis is the world's -X
    mtext = sheet.add_mtext("LL", dxfattribs={"insert": slot(4), "char_height": 10, "attachment_point": 7,
                                              "extrusion": (0, 0, -1)})
    mtext.dxf.discard("text_direction")
    right = text(5, halign=2, text_generation_flag=2)  # right-aligned and backward: from the point rightwards
    right.dxf.align_point = slot(5)

    mark = doc.blocks.new("MARK")
    mark.add_text("LL", dxfattribs={"height": 10, "insert": (0, 0)})
    sheet.add_blockref("MARK", slot(6), dxfattribs={"xscale": -1})
    const = doc.blocks.new("CONST")
    const.add_attdef("C", (0, 0), text="LL", dxfattribs={"height": 10, "flags": 2})
    sheet.add_blockref("CONST", slot(7), dxfattribs={"xscale": -1})
    tagged = doc.blocks.new("TAGGED")
    tagged.add_attdef("TAG", (0, 0), dxfattribs={"height": 10})
    ref = sheet.add_blockref("TAGGED", slot(8))
    attrib = ref.add_attrib("TAG", "LL", slot(8), dxfattribs={"height": 10})
    attrib.dxf.text_generation_flag = 2

    text(9, oblique=30)                                # slanted by its own angle
    x, y = slot(10)
    fit = text(10, insert=(x - 30, y), halign=5, text_generation_flag=2)
    fit.dxf.align_point = (x + 40, y)
    text(11, style="SLANT")                            # slanted by its style
    doc.saveas(os.path.join(HERE, "mirrored-texts.dxf"))


def wrap_fit(with_note):
    """A 400 x 280 frame with a title; with_note adds a note whose reference width is 0.02."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (400, 0), (400, 280), (0, 280)], close=True)
    msp.add_text("PLAN", dxfattribs={"height": 10, "insert": (20, 20)})
    if with_note:
        msp.add_mtext("see the detail on sheet two", dxfattribs={"insert": (200, 200), "char_height": 5,
                                                                 "width": 0.02})
    doc.saveas(os.path.join(HERE, "wrap-fit.dxf" if with_note else "wrap-fit-twin.dxf"))


def tall_text():
    """One character 30,000 high, alone in model space."""
    doc = ezdxf.new("R2010")
    doc.modelspace().add_text("H", dxfattribs={"height": 30000, "insert": (0, 0)})
    doc.saveas(os.path.join(HERE, "tall-text.dxf"))


if __name__ == "__main__":
    mirrored_texts()
    wrap_fit(True)
    wrap_fit(False)
    tall_text()
