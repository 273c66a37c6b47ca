/*
 * Replays the drawing list onto a cairo context, in the order it was recorded. Strokes are stored
 * compactly: stroke() copies only the path's style and flattens its elements into a byte per kind
 * plus the points each kind uses. draw() dispatches every item through one visitor, walks those
 * arrays back into cairo path calls, and frees each item once it is drawn.
 */
#include "pdf_drawing_list.h"

#include "cairo_painting.h"

namespace graphics {

namespace {

// Merges the lambdas below into one visitor so that std::visit picks the overload for each item
// type.
template <typename... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

using Kind = BezierPath::Element::Kind;

// Points each element carries: a curve has two control points and an end, a close has none. For
// example, move, line, curve, close gives 1+1+3+0 = 5 points.
int pointCount(Kind kind) { return kind == Kind::curveTo ? 3 : kind == Kind::close ? 0 : 1; }

}  // namespace

void PdfDrawingList::stroke(const BezierPath& path, const Color& color) {
  // An empty path that holds only the style; the elements go into kinds and points instead.
  Stroke stroke{BezierPath(), {}, {}, color};
  stroke.style.lineWidth = path.lineWidth;
  stroke.style.lineCap = path.lineCap;
  stroke.style.lineJoin = path.lineJoin;
  stroke.style.windingRule = path.windingRule;
  stroke.style.dashes = path.dashes;
  stroke.style.dashPhase = path.dashPhase;
  const std::vector<BezierPath::Element>& elements = path.elements();
  std::size_t points = 0;
  // Counted first so that both vectors are allocated exactly once.
  for (const BezierPath::Element& e : elements) points += pointCount(e.kind);
  stroke.kinds.reserve(elements.size());
  stroke.points.reserve(points);
  for (const BezierPath::Element& e : elements) {
    stroke.kinds.push_back(static_cast<std::uint8_t>(e.kind));
    // Points are appended in element order, and draw() reads them back with the same counts, so
    // the two loops must agree.
    stroke.points.insert(stroke.points.end(), e.points, e.points + pointCount(e.kind));
  }
  items_.emplace_back(std::move(stroke));
}

void PdfDrawingList::draw(cairo_t* cr, const PdfTextFonts& fonts, const std::function<bool()>& stopped) {
  namespace paint = cairo_painting;
  for (Item& item : items_) {
    if (stopped && stopped()) break;
    std::visit(Overloaded{
                   [&](const Save&) { cairo_save(cr); },
                   [&](const Restore&) { cairo_restore(cr); },
                   [&](const cairo_matrix_t& m) { cairo_set_matrix(cr, &m); },
                   [&](const Clip& c) { paint::clip(cr, c.path); },
                   [&](const Fill& f) { paint::fill(cr, f.path, f.color); },
                   [&](const GradientFill& g) { paint::gradientFill(cr, g.path, g.gradient); },
                   [&](const Stroke& s) {
                     // Zero, negative and NaN widths draw nothing; the negated comparison also
                     // catches NaN.
                     if (!(s.style.lineWidth > 0)) return;
                     // Drops any current point or path left by earlier items so that only this
                     // stroke's elements are stroked.
                     cairo_new_path(cr);
                     const Point* p = s.points.data();
                     for (const std::uint8_t value : s.kinds) {
                       const Kind kind = static_cast<Kind>(value);
                       switch (kind) {
                         case Kind::moveTo: cairo_move_to(cr, p[0].x, p[0].y); break;
                         case Kind::lineTo: cairo_line_to(cr, p[0].x, p[0].y); break;
                         case Kind::curveTo: cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
                         case Kind::close: cairo_close_path(cr); break;
                       }
                       // Advances by the same count that stroke() stored for this kind.
                       p += pointCount(kind);
                     }
                     paint::strokeMadePath(cr, s.style, s.color);
                   },
                   [&](const Picture& p) { paint::image(cr, p.draw, p.matrix); },
                   [&](const Text& t) {
                     // Keeps the text's matrix and clip from reaching later items.
                     cairo_save(cr);
                     cairo_set_matrix(cr, &t.matrix);
                     if (t.clipped) {
                       cairo_rectangle(cr, 0, 0, t.clipWidth, t.clipHeight);
                       cairo_clip(cr);
                     }
                     paint::setSource(cr, t.color);
                     for (const PlacedLine& line : t.lines) {
                       for (const GlyphRun& run : *line.runs) fonts.draw(cr, run, line.origin);
                     }
                     cairo_restore(cr);
                   },
                   [&](const NewPage&) { cairo_show_page(cr); },
               },
               item);
    // A page of line work would otherwise be held twice, here and in cairo, until the file is written.
    item = Save{};
  }
  // This also drops any items left undrawn after a stop; shrink_to_fit returns the vector's
  // capacity.
  items_.clear();
  items_.shrink_to_fit();
}

}  // namespace graphics
