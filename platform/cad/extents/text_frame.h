#pragma once
// Where a text's own coordinates land in the world: x along its baseline and y up its glyphs, in drawing units
// from the point it hangs from. Its plane (the object coordinates of its normal, so a normal along -Z mirrors it
// in plan), its rotation in that plane, and the mirroring of a text written backward or upside down all count:
// extents and plots take a text's place from here.

#include "cad/db/entities.h"

namespace cad {

struct TextFrame {
  Point3d origin;
  Vector3d x, y;  // world vectors of the text's own unit x and y, mirrored as the text is

  Point3d at(double u, double v) const {
    return {origin.x + u * x.x + v * y.x, origin.y + u * x.y + v * y.y, origin.z + u * x.z + v * y.z};
  }
};

TextFrame textFrame(const Point3d& origin, double rotation, const Vector3d& normal, bool backward = false,
                    bool upsideDown = false);

// How far a text's glyphs lean: x moves by this much per unit of y. Its own oblique angle, else its style's
// (`styleOblique`); angles the host refuses (at or past a right angle) lean by none.
double textSlant(const Text& text, double styleOblique);

// The frame of a single-line text or attribute: from its insertion point along its rotation, or, aligned and fit,
// from the insertion point towards the alignment point; its length then is that distance (else 0).
TextFrame singleLineFrame(const Text& text, double& alignedLength);

}  // namespace cad
