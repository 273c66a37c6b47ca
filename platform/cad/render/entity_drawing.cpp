#include "cad/render/entity_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cwchar>

#include "cad/db/annotation_entities.h"
#include "cad/db/database.h"
#include "cad/db/linetype_table.h"
#include "cad/db/plan_entities.h"
#include "cad/db/solid_entities.h"
#include "cad/extents/text_style.h"
#include "cad/render/colors.h"
#include "cad/render/curve_paths.h"
#include "cad/render/hatch_fill.h"
#include "cad/render/linetypes.h"
#include "cad/render/plan_paths.h"
#include "cad/render/text_codes.h"
#include "cad/render/work_meter.h"

namespace cad::render {

namespace {

// Strokes kept back to be drawn as one path are drawn once they hold this many pieces, or dashes. The PDF
// surface outlines a whole stroke, every dash and curve of it, to find its extent: an outline of millions of
// edges outgrows what it can hold, and long before that one of tens of thousands is slower per edge than
// several small ones.
constexpr std::size_t kMostPendingElements = 1 << 12;
constexpr double kMostPendingDashes = 1 << 13;

// The pieces the page cuts a cubic into to stroke it within a tenth of a point (Wang's bound).
double curvePieces(graphics::Point from, const graphics::Point (&c)[3]) {
  const double ax = from.x - 2 * c[0].x + c[1].x, ay = from.y - 2 * c[0].y + c[1].y;
  const double bx = c[0].x - 2 * c[1].x + c[2].x, by = c[0].y - 2 * c[1].y + c[2].y;
  const double bend = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
  return std::isfinite(bend) ? std::max(1.0, std::ceil(std::sqrt(7.5 * bend))) : 1.0;
}

// What a path handed to the page costs, charged once for the whole path: its elements (a line one, a curve two,
// the start and the close of a subpath half each) stroked or filled as `kind`, the pieces its curves are cut into, and the dashes of its stroke.
void charge(const graphics::BezierPath& path, InkReach& reach, Work kind, double dashes = 0) {
  using Kind = graphics::BezierPath::Element::Kind;
  double elements = 0, pieces = 0;
  graphics::Point at{}, start{};
  for (const graphics::BezierPath::Element& e : path.elements()) {
    if (e.kind != Kind::close) reach.add(e.kind == Kind::curveTo ? e.points[2] : e.points[0]);
    switch (e.kind) {
      case Kind::moveTo: at = start = e.points[0], elements += 0.5; break;
      case Kind::lineTo: at = e.points[0], elements += 1; break;
      case Kind::curveTo: pieces += curvePieces(at, e.points), at = e.points[2], elements += 2; break;
      case Kind::close: at = start, elements += 0.5; break;
    }
  }
  chargeWork(kind, elements);
  if (pieces > 0) chargeWork(Work::curve, pieces);
  if (dashes > 0) chargeWork(Work::dash, dashes);
}

}  // namespace

EntityPainter::EntityPainter(graphics::GraphicsContext& context, const Database& db, const PagePens& pens)
    : context_(context), db_(db), pens_(pens), text_(context) {
  text_.reachInto(reach_);
  pointMode_ = pointMode(db);
  pointSize_ = db.headerNumber(L"$PDSIZE", 0);
}

void EntityPainter::leaveOut(const std::string& kind, std::size_t count) {
  auto& kinds = leftOut_.kinds;
  auto known = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
  if (known == kinds.end()) kinds.emplace_back(kind, count);
  else known->second += count;
}

void EntityPainter::stroke(graphics::BezierPath path, const Ink& ink, const LinetypeTableRecord* linetype,
                           double dashUnit) {
  if (path.isEmpty()) return;
  path.lineWidth = ink.width;
  path.lineCap = graphics::LineCap::round;
  path.lineJoin = graphics::LineJoin::round;
  if (linetype != nullptr) applyLinetype(path, linetype->dashes, dashUnit);
  if (path.dashes.empty()) {
    queue(std::move(path), ink.color);
    return;
  }
  // The dashes counted and drawn are those near the part of the sheet that shows. Past the most an entity draws,
  // its pattern is drawn as the continuous line it reads as.
  ShownDashes shown = shownDashes(std::move(path), context_.clipBoundingBox());
  const bool dense = shown.dashes > kMostLinetypeDashes;
  // The page is charged for the dashes of each piece as it is queued.
  if (dense) ++leftOut_.denseLinetypes;
  for (graphics::BezierPath& piece : shown.pieces) {
    if (dense) {
      piece.dashes.clear();
      piece.dashPhase = 0;
    } else if ((shown.pieces.size() == 1 ? shown.dashes : dashesDrawn(piece)) > kMostPendingDashes) {
      for (graphics::BezierPath& part : splitDashes(piece, kMostPendingDashes)) queue(std::move(part), ink.color);
      continue;
    }
    queue(std::move(piece), ink.color);
  }
}

void EntityPainter::queue(graphics::BezierPath path, const graphics::Color& color) {
  if (path.elements().size() <= kMostPendingElements) return queuePiece(std::move(path), color);
  // A stroke of more pieces than the page takes at once goes in runs of whole subpaths (each is stroked, and
  // dashed, on its own anyway), so that the meter and a signal are looked at between them.
  using Kind = graphics::BezierPath::Element::Kind;
  graphics::BezierPath run;
  const auto keep = [&] {
    run.lineWidth = path.lineWidth, run.lineCap = path.lineCap, run.lineJoin = path.lineJoin;
    run.dashes = path.dashes, run.dashPhase = path.dashPhase;
    queuePiece(std::move(run), color);
    run = {};
  };
  for (const graphics::BezierPath::Element& e : path.elements()) {
    if (e.kind == Kind::moveTo && run.elements().size() >= kMostPendingElements) keep();
    switch (e.kind) {
      case Kind::moveTo: run.moveTo(e.points[0]); break;
      case Kind::lineTo: run.lineTo(e.points[0]); break;
      case Kind::curveTo: run.curveTo(e.points[2], e.points[0], e.points[1]); break;
      case Kind::close: run.close(); break;
    }
  }
  if (!run.isEmpty()) keep();
}

void EntityPainter::queuePiece(graphics::BezierPath path, const graphics::Color& color) {
  const double dashes = dashesDrawn(path);
  charge(path, reach_, Work::segment, dashes);
  if (!pending_.isEmpty() && pending_.elements().size() < kMostPendingElements &&
      pendingDashes_ + dashes <= kMostPendingDashes && pendingColor_ == color && pending_.lineWidth == path.lineWidth &&
      pending_.lineCap == path.lineCap && pending_.lineJoin == path.lineJoin && pending_.dashes == path.dashes &&
      pending_.dashPhase == path.dashPhase) {
    pending_.append(path);
    pendingDashes_ += dashes;
    return;
  }
  flush();
  pending_ = std::move(path);
  pendingColor_ = color;
  pendingDashes_ = dashes;
}

void EntityPainter::flush() {
  if (pending_.isEmpty()) return;
  context_.strokePath(pending_, pendingColor_);
  pending_ = {};
  pendingDashes_ = 0;
}

void EntityPainter::fill(const graphics::BezierPath& path, const Ink& ink) {
  if (path.isEmpty()) return;
  charge(path, reach_, Work::fillPoint);
  flush();
  context_.fillPath(path, ink.color);
}

const TextStyleTableRecord* EntityPainter::style(const std::wstring& name) {
  const std::wstring key = foldedName(name);
  auto found = styles_.find(key);
  if (found != styles_.end()) return found->second;
  const TextStyleTableRecord* record = nullptr;
  if (auto* table = dynamic_cast<const TextStyleTable*>(db_.objectAt(db_.textStyleTableId()))) {
    ObjectId id;
    if (table->getAt(name, id) == eOk) record = dynamic_cast<const TextStyleTableRecord*>(db_.objectAt(id));
  }
  styles_.emplace(key, record);
  return record;
}

void EntityPainter::draw(const Entity& entity, const Look& look, const DrawState& state) {
  const Ink ink = pens_.inkFor(look);
  const double dashUnit = state.linetypeUnit * entity.properties.linetypeScale;

  const graphics::Rect reach = context_.clipBoundingBox();
  WidePolyline wide;
  if (widePolyline(entity, state.toSheet, wide, &reach)) {
    if (wide.strokeWidth > 0) {
      wide.stroke.lineWidth = wide.strokeWidth;
      wide.stroke.lineCap = graphics::LineCap::butt;
      wide.stroke.lineJoin = graphics::LineJoin::miter;
      queue(std::move(wide.stroke), ink.color);
    }
    for (const graphics::BezierPath& outline : wide.fills) fill(outline, ink);
    stroke(std::move(wide.thin), ink, look.linetype, dashUnit);
    return;
  }
  graphics::BezierPath path;
  if (curvePath(entity, state.toSheet, path, &reach)) {
    stroke(std::move(path), ink, look.linetype, dashUnit);
    return;
  }
  if (auto* hatch = dynamic_cast<const Hatch*>(&entity)) {
    drawHatch(*hatch, look, ink, state, dashUnit);
    return;
  }
  if (drawPlanKind(entity, look, ink, state, dashUnit)) return;
  if (auto* solid = dynamic_cast<const Solid*>(&entity)) {
    fill(solidPath(*solid, state.toSheet), ink);
    return;
  }
  if (auto* text = dynamic_cast<const Text*>(&entity)) {
    const TextStyleTableRecord* s = style(text->styleName);
    const double height = text->height > 0 ? text->height : (s != nullptr ? s->textSize : 0);
    std::wstring shown;
    std::vector<TextRule> rules;
    if (auto* attribute = dynamic_cast<const AttributeReference*>(text)) {
      if (attribute->invisible) return;
      shown = withSpecialCharacters(text->contents, &rules);
    } else if (auto* definition = dynamic_cast<const AttributeDefinition*>(text)) {
      // A definition shows its tag where it stands in a layout; in a block, only a constant one its value.
      if (definition->inBlockDefinition() && !definition->constant) return;
      shown = withSpecialCharacters(definition->inBlockDefinition() ? definition->contents : definition->tag, &rules);
    } else {
      shown = withSpecialCharacters(text->contents, &rules);
    }
    if (shown.size() > kMostTextCharacters) {
      shown.resize(kMostTextCharacters);
      ++leftOut_.longTexts;
    }
    flush();
    text_.setBigFont(s != nullptr && namesBigFont(*s));
    if (!text_.drawText(*text, shown, height, state.toSheet, ink.color, s != nullptr ? s->obliqueAngle : 0, rules))
      ++leftOut_.hugeTexts;
    return;
  }
  if (auto* mtext = dynamic_cast<const MText*>(&entity)) drawMText(*mtext, look, ink, state);
}

void EntityPainter::drawMText(const MText& mtext, const Look& look, const Ink& ink, const DrawState& state) {
  const TextStyleTableRecord* s = style(mtext.styleName);
  const double height = mtext.textHeight > 0 ? mtext.textHeight : (s != nullptr ? s->textSize : 0);
  const double widthFactor = s != nullptr && s->xScale > 0 ? s->xScale : 1;
  // The style's slant is kept in radians; a multiline text's runs lean in degrees, as its \\Q code gives them.
  const double oblique = s != nullptr && std::isfinite(s->obliqueAngle) ? s->obliqueAngle * 180 / std::numbers::pi : 0;
  std::wstring cut;
  if (mtext.contents.size() > kMostTextCharacters) {
    cut = mtext.contents.substr(0, kMostTextCharacters);
    ++leftOut_.longTexts;
  }
  // The mask: the drawing's background (the paper), or its own colour as the plot style gives it.
  std::optional<graphics::Color> mask;
  if (mtext.backgroundFill || mtext.useBackgroundColor) {
    if (mtext.useBackgroundColor || (!mtext.backgroundAci && !mtext.backgroundRgb)) {
      mask = graphics::Color::white();
    } else {
      const std::optional<std::uint32_t> rgb = mtext.backgroundRgb;
      mask = pens_.inkFor(rgb ? nearestAci(*rgb) : *mtext.backgroundAci, rgb, look.lineWeight).color;
    }
  }
  flush();
  text_.setBigFont(s != nullptr && namesBigFont(*s));
  const bool set = text_.drawMText(
      mtext, height, widthFactor, oblique, state.toSheet,
      [&](const TextRun& run) {
        if (!run.aci && !run.rgb) return ink.color;
        return pens_.inkFor(run.aci ? *run.aci : nearestAci(*run.rgb), run.rgb, look.lineWeight).color;
      },
      cut.empty() ? nullptr : &cut, mask ? &*mask : nullptr);
  if (!set) ++leftOut_.hugeTexts;
}

void EntityPainter::drawHatch(const Hatch& hatch, const Look& look, const Ink& ink, const DrawState& state,
                              double dashUnit) {
  graphics::Gradient gradient;
  if (hatchGradient(hatch, state.toSheet, gradient)) {
    // Each colour as the plot style gives it, so that a monochrome plot stays monochrome.
    for (auto& stop : gradient.stops) {
      const graphics::Color& c = stop.second;
      const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      const std::uint32_t rgb = (byte(c.red()) << 16) | (byte(c.green()) << 8) | byte(c.blue());
      stop.second = pens_.inkFor(nearestAci(rgb), rgb, look.lineWeight).color;
    }
    const graphics::BezierPath outline = hatchPath(hatch, state.toSheet);
    charge(outline, reach_, Work::fillPoint);
    chargeWork(Work::shading, 1);
    flush();
    context_.fillPath(outline, gradient);
    return;
  }
  if (hatch.solidFill || namesEqual(hatch.patternName, L"SOLID")) {
    fill(hatchPath(hatch, state.toSheet), ink);
    return;
  }
  graphics::BezierPath pattern;
  const graphics::Rect window = context_.clipBoundingBox();
  if (patternPath(hatch, state.toSheet, kMostPatternDashes, pattern, &window)) {
    stroke(std::move(pattern), ink, nullptr, dashUnit);
    return;
  }
  if (!hatch.patternLines.empty()) {
    // Finer than the sheet shows, or past the budget: the tone the pattern makes, filled.
    ++leftOut_.denseHatches;
    fill(hatchPath(hatch, state.toSheet), ink);
    return;
  }
  // A pattern the hatch does not carry: its boundary.
  stroke(hatchPath(hatch, state.toSheet), ink, nullptr, dashUnit);
}

bool EntityPainter::drawPlanKind(const Entity& entity, const Look& look, const Ink& ink, const DrawState& state,
                                 double dashUnit) {
  if (auto* wire = WireEntity::cast(&entity)) {
    graphics::BezierPath strokes, fills;
    wirePaths(*wire, state.toSheet, strokes, fills);
    stroke(std::move(strokes), ink, look.linetype, dashUnit);
    fill(fills, ink);
    if (auto* leader = MLeader::cast(wire); leader != nullptr && leader->text)
      drawMText(*leader->text, look, ink, state);
    if (auto* annotated = WireWithTexts::cast(wire)) {
      for (const auto& text : annotated->texts) draw(*text, look, state);
    }
    return true;
  }
  if (auto* point = PointEntity::cast(&entity)) {
    // A size above zero is in drawing units; zero is 5 % of the view's height, below zero that percentage.
    const double size = pointSize_ > 0 ? pointSize_ * sheetScale(state.toSheet)
                                       : state.viewHeight * (pointSize_ < 0 ? -pointSize_ : 5) / 100;
    const graphics::Rect reach = context_.clipBoundingBox();
    stroke(pointFigure(*point, state.toSheet, pointMode_, size, &reach), ink, nullptr, dashUnit);
    return true;
  }
  if (auto* line = Xline::cast(&entity)) {
    graphics::BezierPath path;
    if (xlinePath(*line, state.toSheet, context_.clipBoundingBox(), path))
      stroke(std::move(path), ink, look.linetype, dashUnit);
    return true;
  }
  if (auto* wipeout = Wipeout::cast(&entity)) {
    const graphics::BezierPath path = wipeoutPath(*wipeout, state.toSheet);
    charge(path, reach_, Work::fillPoint);
    flush();
    context_.fillPath(path, graphics::Color::white());
    // WIPEOUTFRAME 1 shows and plots the frame; 0 hides it, 2 shows it on screen only.
    if (db_.headerNumber(L"$WIPEOUTFRAME", 1) == 1) stroke(path, ink, nullptr, dashUnit);
    return true;
  }
  if (Shape::cast(&entity) != nullptr) {
    ++leftOut_.shapes;
    return true;
  }
  return false;
}

}  // namespace cad::render
