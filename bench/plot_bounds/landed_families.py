"""Drawings that test what the last changes added to the bounds of an open and a page, each written straight to a
file (some are hundreds of megabytes): a binary file whose first value written out is an empty chunk, coordinates
at 1e308, references and arrays sharing a clip boundary of many vertices, texts, multiline texts and layer names
of 300 MB, many draw-order tables, a block of ten million lines, and a multiline text of 2^31-1 columns.

    write(name, path) -> the layout to plot, or None for the current one
"""
import math
import struct

MB = 1 << 20


def _binary_empty_chunk(f):
    """The first value binary DXF writes out as text is a chunk of no bytes."""
    def pair(code, kind, value):
        f.write(struct.pack("<H", code))
        if kind == "s":
            f.write(value.encode() + b"\0")
        elif kind == "d":
            f.write(struct.pack("<d", value))
        else:
            f.write(bytes([len(value)]) + value)
    f.write(b"Drawing Binary DXF\r\n\x1a\0")
    for code, kind, value in [(0, "s", "SECTION"), (2, "s", "ENTITIES"), (0, "s", "LINE"), (8, "s", "0"),
                              (310, "c", b""), (10, "d", 1.0), (20, "d", 2.0), (11, "d", 3.0), (21, "d", 4.5),
                              (0, "s", "ENDSEC"), (0, "s", "EOF")]:
        pair(code, kind, value)


def _text(f, *groups):
    f.write("".join("%s\n%s\n" % (code, value) for code, value in groups))


def _far_line(f):
    _text(f, (0, "SECTION"), (2, "ENTITIES"), (0, "LINE"), (8, "0"), (10, "-1e308"), (20, "-1e308"),
          (11, "1e308"), (21, "1e308"), (0, "CIRCLE"), (8, "0"), (10, 5), (20, 5), (40, 1), (0, "ENDSEC"), (0, "EOF"))


def _clipped(f, references, vertices, rows=1, columns=1):
    """References of a 10-unit square block, each an array of rows x columns cells when more than one, sharing
    one clip boundary of `vertices` vertices on a circle inside the square."""
    _text(f, (0, "SECTION"), (2, "BLOCKS"), (0, "BLOCK"), (2, "PAD"), (70, 0), (10, 0), (20, 0),
          (0, "LWPOLYLINE"), (8, "0"), (90, 4), (70, 1), (10, -5), (20, -5), (10, 5), (20, -5), (10, 5), (20, 5),
          (10, -5), (20, 5), (0, "ENDBLK"), (0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES"))
    for k in range(references):
        _text(f, (0, "INSERT"), (8, "0"), (102, "{ACAD_XDICTIONARY"), (360, "A1"), (102, "}"), (2, "PAD"),
              (10, 20 * (k % 50)), (20, 20 * (k // 50)))
        if rows > 1 or columns > 1:
            _text(f, (70, columns), (71, rows), (44, 12), (45, 12))
    _text(f, (0, "ENDSEC"), (0, "SECTION"), (2, "OBJECTS"), (0, "DICTIONARY"), (5, "A1"), (3, "ACAD_FILTER"),
          (360, "A2"), (0, "DICTIONARY"), (5, "A2"), (3, "SPATIAL"), (360, "A3"), (0, "SPATIAL_FILTER"), (5, "A3"),
          (100, "AcDbFilter"), (100, "AcDbSpatialFilter"), (70, vertices))
    for v in range(vertices):
        a = 2 * math.pi * v / vertices
        f.write("10\n%.12g\n20\n%.12g\n" % (4 * math.cos(a), 4 * math.sin(a)))
    _text(f, (71, 1), (72, 0), (73, 0))
    for _ in range(2):
        for v in (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0):
            _text(f, (40, v))
    _text(f, (0, "ENDSEC"), (0, "EOF"))


def _long_value(f, opening, size, closing, piece=None):
    """`opening`, then `size` bytes of a value (in groups of `piece` bytes under code 3 when given), then
    `closing`."""
    f.write(opening)
    if piece is None:
        block = "W" * MB
        for _ in range(size // MB):
            f.write(block)
        f.write("\n")
    else:
        group = "3\n" + "W" * piece + "\n"
        batch = group * 4096
        for _ in range(size // piece // 4096):
            f.write(batch)
    f.write(closing)


def _huge_text(f):
    _long_value(f, "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\n", 300 * MB,
                "0\nENDSEC\n0\nEOF\n")


def _huge_mtext(f):
    _long_value(f, "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n41\n200\n", 300 * MB,
                "1\nEND\n0\nENDSEC\n0\nEOF\n", piece=250)


def _huge_layer_name(f):
    _long_value(f, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n", 300 * MB,
                "10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n")


def _draw_order(f, lines, tables, pairs):
    _text(f, (0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "BLOCK_RECORD"), (0, "BLOCK_RECORD"), (5, "1F"),
          (100, "AcDbSymbolTableRecord"), (100, "AcDbBlockTableRecord"), (2, "*Model_Space"), (0, "ENDTAB"),
          (0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES"))
    for k in range(lines):
        f.write("0\nLINE\n5\n%X\n8\n0\n10\n%d\n20\n%d\n11\n%d.5\n21\n%d\n" % (0x10000 + k, k % 300, k // 300,
                                                                                k % 300, k // 300))
    _text(f, (0, "ENDSEC"), (0, "SECTION"), (2, "OBJECTS"))
    for t in range(tables):
        _text(f, (0, "SORTENTSTABLE"), (5, "%X" % (0x100 + t)), (100, "AcDbSortentsTable"), (330, "1F"))
        for p in range(pairs):
            k = (t * pairs + p) % lines
            f.write("331\n%X\n5\n%X\n" % (0x10000 + k, 0x10000000 + lines - k))
    _text(f, (0, "ENDSEC"), (0, "EOF"))


def _big_block(f, inserted):
    f.write("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nBIG\n70\n0\n10\n0\n20\n0\n")
    line = "0\nLINE\n8\n0\n10\n%d\n20\n%d\n11\n%d.5\n21\n%d\n"
    batch = "".join(line % (k % 1000, k // 1000, k % 1000, k // 1000) for k in range(10000))
    for _ in range(1000):
        f.write(batch)
    f.write("0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n")
    if inserted:
        f.write("0\nINSERT\n8\n0\n2\nBIG\n10\n0\n20\n0\n")
    f.write("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n")


def _columns(f):
    _text(f, (0, "SECTION"), (2, "ENTITIES"), (0, "LINE"), (8, "0"), (10, 0), (20, 0), (11, 100), (21, 100),
          (0, "MTEXT"), (8, "0"), (10, 0), (20, 0), (40, 2.5), (41, 50), (1, "COLUMNS"), (75, 1),
          (76, 2147483647), (48, 50), (49, "1e300"), (0, "ENDSEC"), (0, "EOF"))


LANDED = [
    ("binary DXF, an empty chunk first (112 bytes)", _binary_empty_chunk, "wb"),
    ("LINE from -1e308 to 1e308", _far_line, "w"),
    ("300 references sharing a 100,000-vertex clip", lambda f: _clipped(f, 300, 100000), "w"),
    ("1,000 references sharing a 100,000-vertex clip", lambda f: _clipped(f, 1000, 100000), "w"),
    ("MINSERT of 300 x 300 cells, 10,000-vertex clip", lambda f: _clipped(f, 1, 10000, 300, 300), "w"),
    ("TEXT of 300 MB", _huge_text, "w"),
    ("MTEXT of 300 MB in 250-byte pieces", _huge_mtext, "w"),
    ("layer name of 300 MB", _huge_layer_name, "w"),
    ("100,000 lines, 2,000 draw-order tables of 100", lambda f: _draw_order(f, 100000, 2000, 100), "w"),
    ("100,000 lines, 20,000 draw-order tables of 100", lambda f: _draw_order(f, 100000, 20000, 100), "w"),
    ("block of 10 million lines, inserted once", lambda f: _big_block(f, True), "w"),
    ("block of 10 million lines, never inserted", lambda f: _big_block(f, False), "w"),
    ("MTEXT of 2^31-1 columns, gutter 1e300", _columns, "w"),
]


def write(name, path):
    for family, make, mode in LANDED:
        if family == name:
            with open(path, mode) as f:
                make(f)
            return None
    raise KeyError(name)
