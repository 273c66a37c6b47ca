// Feature control frames (TOLERANCE): the boxes of their rows and compartments, their geometric characteristic
// and material condition symbols drawn as lines, their values and datum letters as texts, at the text height of
// their dimension style. Worked out once, in world coordinates, as the drawing is read.
#include <cmath>
#include <numbers>

#include "cad/db/plan_entities.h"
#include "cad/extents/extents_outline.h"
#include "foundation/text.h"
#include "loader.h"

namespace cad::dxf {
namespace {

using Path = WireEntity::Path;

constexpr int kCircleSides = 32;
constexpr std::size_t kMostPieces = 256;  // a damaged frame's thousands of compartments are not all laid out

// The frame's own plane: x along its direction, y up, from its insertion point (the left end of the first row's
// middle line).
struct FramePlane {
  Point3d origin;
  Vector3d x{1, 0, 0}, y{0, 1, 0};
  Point3d at(double u, double v) const {
    return {origin.x + x.x * u + y.x * v, origin.y + x.y * u + y.y * v, origin.z + x.z * u + y.z * v};
  }
};

// A compartment's piece: a symbol of the GD&T font (its letter), or plain text.
struct Piece {
  bool symbol = false;
  std::wstring text;
};

// "{\Fgdt;j}" and its kin: symbols of the GD&T font between plain text.
std::vector<Piece> piecesOf(std::wstring_view text) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < text.size() && pieces.size() < kMostPieces) {
    static constexpr std::wstring_view kFont = L"{\\Fgdt;";
    if (text.substr(i, kFont.size()) == kFont) {
      const std::size_t end = text.find(L'}', i);
      if (end == std::wstring_view::npos) break;
      for (wchar_t c : text.substr(i + kFont.size(), end - i - kFont.size())) pieces.push_back({true, {c}});
      i = end + 1;
      continue;
    }
    std::size_t next = text.find(kFont, i);
    if (next == std::wstring_view::npos) next = text.size();
    std::wstring plain(text.substr(i, next - i));
    // Braces of other groups say nothing the frame draws.
    std::erase_if(plain, [](wchar_t c) { return c == L'{' || c == L'}'; });
    if (!plain.empty()) pieces.push_back({false, std::move(plain)});
    i = next;
  }
  return pieces;
}

std::vector<std::wstring_view> split(std::wstring_view text, std::wstring_view separator) {
  std::vector<std::wstring_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::wstring_view::npos ? std::wstring_view::npos : at - from));
    if (at == std::wstring_view::npos || parts.size() >= kMostPieces) return parts;
    from = at + separator.size();
  }
}

// The lines of a symbol in a square of side 1 from (0, 0); the letter of a material condition, drawn inside its
// circle, goes to `letter`.
std::vector<Path> symbolShape(wchar_t symbol, wchar_t& letter) {
  std::vector<Path> paths;
  const auto line = [&](std::initializer_list<Point3d> points, bool closed = false) {
    paths.push_back({points, closed, false});
  };
  const auto circle = [&](double cx, double cy, double r, double from = 0, double sweep = 2 * std::numbers::pi) {
    Path path;
    const bool whole = sweep >= 2 * std::numbers::pi;
    const int sides = whole ? kCircleSides : std::max(2, static_cast<int>(kCircleSides * sweep / (2 * std::numbers::pi)));
    for (int k = 0; k < sides + (whole ? 0 : 1); ++k) {
      const double a = from + sweep * k / sides;
      path.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
    path.closed = whole;
    paths.push_back(std::move(path));
  };
  letter = 0;
  switch (symbol) {
    case L'a': line({{0.9, 0.15, 0}, {0.1, 0.15, 0}, {0.8, 0.75, 0}}); break;             // angularity
    case L'b': line({{0.1, 0.15, 0}, {0.9, 0.15, 0}}), line({{0.5, 0.15, 0}, {0.5, 0.9, 0}}); break;  // perpendicular
    case L'c': line({{0.1, 0.3, 0}, {0.65, 0.3, 0}, {0.9, 0.7, 0}, {0.35, 0.7, 0}}, true); break;  // flatness
    case L'd':  // profile of a surface: a half circle closed by its base
      circle(0.5, 0.3, 0.4, 0, std::numbers::pi);
      line({{0.1, 0.3, 0}, {0.9, 0.3, 0}});
      break;
    case L'e': circle(0.5, 0.5, 0.4); break;  // circularity
    case L'f': line({{0.15, 0.15, 0}, {0.45, 0.85, 0}}), line({{0.55, 0.15, 0}, {0.85, 0.85, 0}}); break;  // parallel
    case L'g':  // cylindricity
      circle(0.5, 0.5, 0.28);
      line({{0.1, 0.1, 0}, {0.6, 0.9, 0}}), line({{0.4, 0.1, 0}, {0.9, 0.9, 0}});
      break;
    case L'h':  // circular runout: an arrow
      line({{0.2, 0.15, 0}, {0.8, 0.85, 0}});
      paths.push_back({{{0.8, 0.85, 0}, {0.55, 0.75, 0}, {0.72, 0.6, 0}}, true, true});
      break;
    case L'i': line({{0.1, 0.5, 0}, {0.9, 0.5, 0}}), line({{0.25, 0.28, 0}, {0.75, 0.28, 0}}),
        line({{0.25, 0.72, 0}, {0.75, 0.72, 0}}); break;  // symmetry
    case L'j':  // position
      circle(0.5, 0.5, 0.3);
      line({{0.05, 0.5, 0}, {0.95, 0.5, 0}}), line({{0.5, 0.05, 0}, {0.5, 0.95, 0}});
      break;
    case L'k': circle(0.5, 0.3, 0.4, 0, std::numbers::pi); break;  // profile of a line
    case L'n':  // diameter
      circle(0.5, 0.5, 0.33);
      line({{0.15, 0.1, 0}, {0.85, 0.9, 0}});
      break;
    case L'r': circle(0.5, 0.5, 0.42), circle(0.5, 0.5, 0.2); break;  // concentricity
    case L't':  // total runout: two arrows on a base
      line({{0.1, 0.15, 0}, {0.9, 0.15, 0}});
      for (double x : {0.1, 0.5}) {
        line({{x, 0.15, 0}, {x + 0.35, 0.85, 0}});
        paths.push_back({{{x + 0.35, 0.85, 0}, {x + 0.17, 0.7, 0}, {x + 0.33, 0.63, 0}}, true, true});
      }
      break;
    case L'u': line({{0.1, 0.5, 0}, {0.9, 0.5, 0}}); break;  // straightness
    case L'l':
    case L'm':
    case L'p':
    case L's':  // least and maximum material condition, projected tolerance zone, regardless of feature size
      circle(0.5, 0.5, 0.45);
      letter = static_cast<wchar_t>(symbol - L'a' + L'A');
      break;
    default: letter = symbol; break;  // not a symbol: the letter itself
  }
  return paths;
}

}  // namespace

std::unique_ptr<Entity> Loader::readTolerance(const std::vector<Group>& fields) {
  auto frame = std::make_unique<Tolerance>();
  Point3d insertion;
  Vector3d direction{1, 0, 0}, normal{0, 0, 1};
  std::string_view contents;
  std::wstring style;
  for (const Group& g : fields) {
    if (g.code == 1) contents = g.value;
    else if (g.code == 3) style = decoder_.decode(g.value);
    else coordinate(g, 10, insertion, scanner_) || coordinate(g, 11, direction, scanner_) ||
        coordinate(g, 210, normal, scanner_);
  }
  const double h = dimensionTextHeight(style);
  const double nl = std::hypot(normal.x, normal.y, normal.z), dl = std::hypot(direction.x, direction.y, direction.z);
  if (!(nl > 0) || !(dl > 0) || !std::isfinite(h)) return frame;
  normal = {normal.x / nl, normal.y / nl, normal.z / nl};
  FramePlane plane;
  plane.origin = insertion;
  plane.x = {direction.x / dl, direction.y / dl, direction.z / dl};
  plane.y = {normal.y * plane.x.z - normal.z * plane.x.y, normal.z * plane.x.x - normal.x * plane.x.z,
             normal.x * plane.x.y - normal.y * plane.x.x};
  // The text's rotation is measured in its own plane, from that plane's x axis.
  const Matrix3d ocs = Matrix3d::planeToWorld(normal);
  const double rotation = std::atan2(plane.x.x * ocs.m[0][1] + plane.x.y * ocs.m[1][1] + plane.x.z * ocs.m[2][1],
                                     plane.x.x * ocs.m[0][0] + plane.x.y * ocs.m[1][0] + plane.x.z * ocs.m[2][0]);
  const auto addText = [&](std::wstring text, double u, double v, double height, bool centred) {
    auto t = std::make_unique<Text>();
    t->contents = std::move(text);
    t->height = height;
    t->normal = normal;
    t->rotation = rotation;
    t->position = t->alignment = plane.at(u, v);
    if (centred) t->horizontalMode = 4;
    frame->texts.push_back(std::move(t));
  };
  const auto widthOf = [&](const std::wstring& text) {
    Text t;
    t.contents = text;
    t.height = h;
    Extents3d box;
    BoxSink sink(box);
    outlineOfText(t, sink);
    return box.isEmpty() ? 0 : box.maxPoint.x - box.minPoint.x;
  };
  const auto addPath = [&](std::vector<Point3d> points, bool closed, bool filled) {
    for (Point3d& p : points) p = plane.at(p.x, p.y);
    frame->paths.push_back({std::move(points), closed, filled});
  };

  // Each row twice the text high; a compartment its contents wide with half the text height either side, a lone
  // symbol's compartment square.
  const double rowHeight = 2 * h, margin = h / 2;
  std::wstring text = decoder_.contents(contents);
  for (std::size_t at = text.find(L"%%V"); at != std::wstring::npos; at = text.find(L"%%V", at)) text[at + 2] = L'v';
  // Rows part at "^J", which the file's caret notation has made a line feed.
  for (std::size_t at = text.find(L"^J"); at != std::wstring::npos; at = text.find(L"^J", at)) text.replace(at, 2, L"\n");
  double top = rowHeight / 2;
  for (std::wstring_view row : split(text, L"\n")) {
    double left = 0;
    for (std::wstring_view compartment : split(row, L"%%v")) {
      const std::vector<Piece> pieces = piecesOf(compartment);
      if (pieces.empty()) continue;
      double width = 0;
      for (const Piece& piece : pieces) width += piece.symbol ? h : widthOf(piece.text);
      const bool square = pieces.size() == 1 && pieces.front().symbol;
      const double boxWidth = square ? rowHeight : width + 2 * margin;
      addPath({{left, top, 0}, {left + boxWidth, top, 0}, {left + boxWidth, top - rowHeight, 0}, {left, top - rowHeight, 0}},
              true, false);
      double x = left + (boxWidth - width) / 2;
      const double baseline = top - rowHeight / 2 - h / 2;
      for (const Piece& piece : pieces) {
        if (!piece.symbol) {
          addText(piece.text, x, baseline, h, false);
          x += widthOf(piece.text);
          continue;
        }
        wchar_t letter = 0;
        for (Path& path : symbolShape(piece.text.front(), letter)) {
          for (Point3d& p : path.points) p = {x + p.x * h, baseline + p.y * h, 0};
          addPath(std::move(path.points), path.closed, path.filled);
        }
        if (letter != 0) addText(std::wstring(1, letter), x + h / 2, baseline + h / 2, h * 0.6, true);
        x += h;
      }
      left += boxWidth;
    }
    top -= rowHeight;
  }
  return frame;
}

}  // namespace cad::dxf
