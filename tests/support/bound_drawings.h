#pragma once
// Drawings that each cost an open or a page in one new way, written small: references sharing a clip boundary,
// arrays of clipped cells, draw-order tables, multiline texts in many pieces, long names. For the tests of what
// an open and a page may cost, and of signals sent while they run.

#include <string>

// `references` INSERTs of block "PAD" (a 10-unit square) at 20 units apart, each MINSERT of `rows` × `columns`
// cells when either is past 1, all clipped by one SPATIAL_FILTER of `vertices` vertices on a circle of radius
// `radius` about the block's centre. The block's first entity, the references and the filter have handles.
std::string clippedReferencesDrawing(int references, int vertices, int rows = 1, int columns = 1, double radius = 4);

// `lines` LINEs in model space with handles, named by `tables` draw-order tables of model space that together
// give every line a sort handle, in reverse of their order, each table a share of the lines.
std::string drawOrderDrawing(int lines, int tables);

// One MTEXT in model space whose contents come in `pieces` pieces (group 3) of `pieceBytes` bytes, then a last.
std::string multilineTextDrawing(long pieces, int pieceBytes);
