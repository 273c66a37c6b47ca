/*
 * Turns BezierPath shapes, gradients, symbols and RGBA images into cairo drawing calls on a given
 * cairo_t. Every drawing function first builds the path with setPath, which also sets the fill
 * rule, then sets the source and any stroke style, and then fills, strokes or clips. usable is
 * checked by callers before a matrix reaches cairo. image works inside a save/restore pair, so its
 * matrix, clip, scale and operator go no further than the one image.
 */
#include "cairo_painting.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/symbols.h"

namespace graphics::cairo_painting {

namespace {

// Starting a new path drops whatever path the last call left on the context. The fill rule is set
// here because cairo_fill and cairo_clip read it from the context, not from the path.
void setPath(cairo_t* cr, const BezierPath& path) {
  cairo_new_path(cr);
  for (const BezierPath::Element& e : path.elements()) {
    switch (e.kind) {
      case BezierPath::Element::Kind::moveTo: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
      case BezierPath::Element::Kind::lineTo: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
      case BezierPath::Element::Kind::curveTo:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
        break;
      case BezierPath::Element::Kind::close: cairo_close_path(cr); break;
    }
  }
  cairo_set_fill_rule(cr,
                      path.windingRule == WindingRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void setStroke(cairo_t* cr, const BezierPath& path) {
  cairo_set_line_width(cr, path.lineWidth);
  cairo_set_line_cap(cr, path.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                         : path.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, path.lineJoin == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                          : path.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                             : CAIRO_LINE_JOIN_MITER);
  // An empty dash vector passes a count of 0, which gives a solid line.
  cairo_set_dash(cr, path.dashes.data(), static_cast<int>(path.dashes.size()), path.dashPhase);
}

}  // namespace

cairo_matrix_t matrixOf(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

// The inverse is taken on a copy so that `m` is left as it is. A scale of 0 (xx = 0, xy = 0) makes
// the matrix singular, so the inversion fails and the result is false.
bool usable(const cairo_matrix_t& m) {
  cairo_matrix_t copy = m;
  return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
         std::isfinite(m.x0) && std::isfinite(m.y0) && cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

void setSource(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha()); }

void clip(cairo_t* cr, const BezierPath& path) {
  setPath(cr, path);
  cairo_clip(cr);
}

void fill(cairo_t* cr, const BezierPath& path, const Color& color) {
  setPath(cr, path);
  setSource(cr, color);
  cairo_fill(cr);
}

void gradientFill(cairo_t* cr, const BezierPath& path, const Gradient& gradient) {
  if (gradient.stops.empty()) return;
  cairo_pattern_t* pattern =
      gradient.radial ? cairo_pattern_create_radial(gradient.centre.x, gradient.centre.y, 0, gradient.centre.x,
                                                    gradient.centre.y, gradient.radius)
                      : cairo_pattern_create_linear(gradient.from.x, gradient.from.y, gradient.to.x, gradient.to.y);
  for (const auto& [offset, color] : gradient.stops) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, color.red(), color.green(), color.blue(), color.alpha());
  }
  // PAD carries the end stops' colours past the gradient's span. For example, a linear gradient
  // from x = 0 to x = 10 that fills 0 to 20 shows its last stop's colour from 10 to 20.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  setPath(cr, path);
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  // The pattern can be released after the fill, since cairo_set_source holds its own reference.
  cairo_pattern_destroy(pattern);
}

void stroke(cairo_t* cr, const BezierPath& path, const Color& color) {
  if (!(path.lineWidth > 0)) return;
  setPath(cr, path);
  setStroke(cr, path);
  setSource(cr, color);
  cairo_stroke(cr);
}

// Does not call setPath, so the path the caller has already built on `cr` is the one stroked.
void strokeMadePath(cairo_t* cr, const BezierPath& style, const Color& color) {
  cairo_set_fill_rule(cr,
                      style.windingRule == WindingRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  setStroke(cr, style);
  setSource(cr, color);
  cairo_stroke(cr);
}

void image(cairo_t* cr, const ImageDraw& draw, const cairo_matrix_t& m) {
  if (!draw.image) return;
  const Image& image = *draw.image;
  cairo_save(cr);
  cairo_set_matrix(cr, &m);
  // Clipping to the box, in image units, keeps padded pixels and symbol shapes inside the image's
  // rectangle.
  cairo_rectangle(cr, 0, 0, image.size().width, image.size().height);
  cairo_clip(cr);
  if (image.isSymbol()) {
    if (const SymbolDefinition* symbol = findSymbol(image.symbolName())) {
      // The draw's alpha scales the tint's alpha: a tint alpha of 0.5 with draw.alpha 0.4 gives
      // 0.2.
      const Color tint = draw.tint.withAlpha(draw.tint.alpha() * draw.alpha);
      // Maps symbol units onto the image size: a symbol 10 wide drawn 20 wide is scaled by 2.
      cairo_scale(cr, image.size().width / symbol->size.width, image.size().height / symbol->size.height);
      for (const SymbolShape& shape : symbol->shapes) {
        setPath(cr, shape.path);
        setSource(cr, tint);
        if (shape.filled) {
          cairo_fill(cr);
        } else {
          setStroke(cr, shape.path);
          cairo_stroke(cr);
        }
      }
    }
  } else if (image.pixelWidth() > 0) {
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight());
    if (cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS) {
      unsigned char* data = cairo_image_surface_get_data(pixels);
      const int stride = cairo_image_surface_get_stride(pixels);
      const auto& rgba = image.rgba();
      for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
          const std::size_t at = (static_cast<std::size_t>(y) * image.pixelWidth() + x) * 4;
          const std::uint32_t a = rgba[at + 3];
          // cairo's ARGB32 is premultiplied and stored as a native-endian 32-bit word, hence the
          // shifts and the memcpy. For example, red 200 with alpha 128 is stored as 200 × 128 /
          // 255 = 100 after integer division.
          const std::uint32_t argb =
              (a << 24) | ((rgba[at] * a / 255) << 16) | ((rgba[at + 1] * a / 255) << 8) | (rgba[at + 2] * a / 255);
          std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, &argb, 4);
        }
      }
      cairo_surface_mark_dirty(pixels);
      // Maps pixels onto image units: 100 pixels drawn 50 units wide are scaled by 0.5.
      cairo_scale(cr, image.size().width / image.pixelWidth(), image.size().height / image.pixelHeight());
      cairo_set_source_surface(cr, pixels, 0, 0);
      // The clip already bounds the image: padding keeps its edge pixels from fading out when scaled up.
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      // SOURCE replaces what lies under the clip instead of blending with it; cairo_restore later
      // puts the previous operator back.
      if (draw.operation == CompositingOperation::copy) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint_with_alpha(cr, draw.alpha);
    }
    cairo_surface_destroy(pixels);
  }
  cairo_restore(cr);
}

}  // namespace graphics::cairo_painting
