/*
 * Builds the world-space frame a single-line text's glyphs are placed in: an origin, a unit vector
 * along the baseline and one up from it. textFrame turns a rotation in the plane of the normal
 * into those vectors. singleLineFrame picks the anchor point, and for aligned and fit texts takes
 * the baseline from position to alignment instead. textSlant gives the shear for an oblique angle.
 */
#include "cad/extents/text_frame.h"

#include <cmath>
#include <numbers>

#include "cad/extents/extents_outline.h"

namespace cad {

TextFrame textFrame(const Point3d& origin, double rotation, const Vector3d& normal, bool backward, bool upsideDown) {
  const Matrix3d plane = Matrix3d::planeToWorld(normal);
  const double c = std::cos(rotation), s = std::sin(rotation);
  // Backward negates the baseline vector and upside-down negates the up vector.
  const double mx = backward ? -1 : 1, my = upsideDown ? -1 : 1;
  return {origin, applyLinear(plane, {mx * c, mx * s, 0}), applyLinear(plane, {-my * s, my * c, 0})};
}

double textSlant(const Text& text, double styleOblique) {
  // The text's own oblique overrides the style's. Wrapping into [-π, π] turns 2π + 0.1 into 0.1
  // before the limit check.
  const double angle = std::remainder(text.oblique ? *text.oblique : styleOblique, 2 * std::numbers::pi);
  // Slants within 85° either way; past that the glyphs would lie flat on their baseline.
  if (!std::isfinite(angle) || std::fabs(angle) >= 85 * std::numbers::pi / 180) return 0;
  // The sideways shift per unit of height: 45° shifts by 1.
  return std::tan(angle);
}

TextFrame singleLineFrame(const Text& text, double& alignedLength) {
  const bool backward = (text.generationFlags & Text::kBackward) != 0;
  const bool upsideDown = (text.generationFlags & Text::kUpsideDown) != 0;
  // Stays 0 for every frame but an aligned or fit one of finite, nonzero length.
  alignedLength = 0;
  const int h = text.horizontalMode, v = text.verticalMode;
  if (h == 3 || h == 5) {
    // Aligned and fit texts run between their two points, read which way they will: a backward one starts at
    // the alignment point.
    const Vector3d d{text.alignment.x - text.position.x, text.alignment.y - text.position.y,
                     text.alignment.z - text.position.z};
    const double length = std::hypot(d.x, d.y, d.z);
    if (length > 0 && std::isfinite(length)) {
      const Vector3d dir{d.x / length, d.y / length, d.z / length};
      const Vector3d& n = text.normal;
      // The normal crossed with the baseline direction gives up in the text's plane; it is
      // normalised only when not zero.
      Vector3d up{n.y * dir.z - n.z * dir.y, n.z * dir.x - n.x * dir.z, n.x * dir.y - n.y * dir.x};
      const double upLength = std::hypot(up.x, up.y, up.z);
      if (upLength > 0) up = {up.x / upLength, up.y / upLength, up.z / upLength};
      if (upsideDown) up = {-up.x, -up.y, -up.z};
      alignedLength = length;
      if (backward) return {text.alignment, {-dir.x, -dir.y, -dir.z}, up};
      return {text.position, dir, up};
    }
  }
  // An aligned or fit text reaching here had no usable length, and hangs from its position like a
  // left-baseline text.
  const bool leftBaseline = (h == 0 || h == 3 || h == 5) && v == 0;
  return textFrame(leftBaseline ? text.position : text.alignment, text.rotation, text.normal, backward, upsideDown);
}

}  // namespace cad
