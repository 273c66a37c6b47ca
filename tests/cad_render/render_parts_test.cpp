// The renderer's parts on their own: the colour index, text codes, linetype dashes, curve paths and where a
// plot lands on the sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "cad/db/curve_entities.h"
#include "cad/db/database.h"
#include "cad/db/entities.h"
#include "cad/db/linetype_table.h"
#include "cad/db/plot_settings.h"
#include "cad/plot/page_renderer.h"
#include "cad/render/colors.h"
#include "cad/render/curve_paths.h"
#include "cad/render/entity_drawing.h"
#include "cad/render/linetypes.h"
#include "cad/render/placement.h"
#include "cad/render/text_codes.h"
#include "graphics/cairo_context.h"
#include "graphics/recording_context.h"

namespace {

using namespace cad::render;
using graphics::BezierPath;

TEST(RenderParts, ColourIndexPalette) {
  struct Case {
    int index;
    int r, g, b;
  };
  const Case cases[] = {
      {1, 255, 0, 0},      {2, 255, 255, 0},  {5, 0, 0, 255},       {7, 0, 0, 0},  // 7 plots black on white paper
      {8, 128, 128, 128},  {10, 255, 0, 0},   {11, 255, 127, 127},  {12, 165, 0, 0}, {20, 255, 63, 0},
      {21, 255, 159, 127}, {250, 51, 51, 51}, {255, 255, 255, 255}, {0, 0, 0, 0},    {256, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(aciColor(c.index), (cad::PenColor{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                                static_cast<std::uint8_t>(c.b)}));
  }
  EXPECT_EQ(nearestAci(0xFF0000), 1);
  EXPECT_EQ(nearestAci(0x0000FE), 5);
  EXPECT_EQ(nearestAci(0xFFFFFF), 7);
  EXPECT_EQ(nearestAci(0x00A000), 92);  // green at the second value of its hue
}

TEST(RenderParts, SingleLineTextCodes) {
  EXPECT_EQ(withSpecialCharacters(L"%%c50 %%p0.1 45%%d 100%%% %%uUnder%%u %%065"),
            L"\u230050 \u00B10.1 45\u00B0 100% Under A");
  // By number, the old codes of the same three signs, as the host's fonts place them.
  EXPECT_EQ(withSpecialCharacters(L"90%%127 %%1280.1 %%12950 %%126"), L"90\u00B0 \u00B10.1 \u230050 ~");
  // A tab reaches the next stop of four characters; a line feed or carriage return shows nothing.
  EXPECT_EQ(withSpecialCharacters(L"a\tbcdef\tg\nh\r"), L"a   bcdef   gh");

  // The toggles rule the characters shown between them, in either case; one left on rules to the end, and a
  // pair around nothing rules nothing.
  using Kind = TextRule::Kind;
  std::vector<TextRule> rules;
  EXPECT_EQ(withSpecialCharacters(L"%%uUnder%%U %%d%%u%%u %%O%%kboth", &rules), L"Under \u00B0 both");
  EXPECT_EQ(rules,
            (std::vector<TextRule>{{Kind::underline, 0, 5}, {Kind::overline, 8, 12}, {Kind::strikeThrough, 8, 12}}));
  // Stretches that meet are one; past 64 apart, each lengthens the last, so that a toggle around every
  // character costs a few rules.
  rules.clear();
  withSpecialCharacters(L"%%uab%%u%%ucd%%u", &rules);
  EXPECT_EQ(rules, (std::vector<TextRule>{{Kind::underline, 0, 4}}));
  rules.clear();
  std::wstring every;
  for (int k = 0; k < 1000; ++k) every += L"%%ux%%u ";
  withSpecialCharacters(every, &rules);
  ASSERT_EQ(rules.size(), 64u);
  EXPECT_EQ(rules[62], (TextRule{Kind::underline, 124, 125}));
  EXPECT_EQ(rules.back(), (TextRule{Kind::underline, 126, 1999}));
}

// Each case: the contents, then its paragraphs as runs. The text is 2 high and of width factor 1 unless a run
// says otherwise.
TEST(RenderParts, MultilineTextCodes) {
  using Stack = TextRun::Stack;
  const auto plain = [](const wchar_t* text) { return TextRun{.text = text, .height = 2}; };
  const auto para = [](std::vector<TextRun> runs, bool newColumn = false) { return TextParagraph{runs, newColumn}; };
  struct Case {
    const wchar_t* contents;
    std::vector<TextParagraph> paragraphs;
  };
  const Case cases[] = {
      {L"plain", {para({plain(L"plain")})}},
      // A numeric value ends where its number ends, with or without a ';': nothing after it is lost.
      {L"one two {\\C1three four} five six.",
       {para({plain(L"one two "), {.text = L"three four", .height = 2, .aci = 1}, plain(L" five six.")})}},
      {L"\\H5five\\W0.5;narrow\\H2x;big",
       {para({{.text = L"five", .height = 5},
              {.text = L"narrow", .height = 5, .widthFactor = 0.5},
              {.text = L"big", .height = 10, .widthFactor = 0.5}})}},
      {L"{\\C1;red}\\c255;rgb\\C256;\\T2spaced\\Q15;\\A1leaning",
       {para({{.text = L"red", .height = 2, .aci = 1},
              {.text = L"rgb", .height = 2, .rgb = 0xFF0000},
              {.text = L"spaced", .height = 2, .tracking = 2},
              {.text = L"leaning", .height = 2, .oblique = 15, .tracking = 2}})}},
      {L"\\C12.5x", {para({{.text = L"x", .height = 2, .aci = 12}})}},  // the number is "12.5"
      {L"{\\fArial|b1|i0;bold}\\pxi-3,l3,t4;\\Lunder\\l \\Oover\\o\\Kstruck\\k",
       {para({plain(L"bold"),
              {.text = L"under", .height = 2, .underline = true},
              plain(L" "),
              {.text = L"over", .height = 2, .overline = true},
              {.text = L"struck", .height = 2, .strikeThrough = true}})}},
      // Braces nest; a stray closing brace is dropped, an unclosed group runs to the end.
      {L"a{\\C2b{\\C3c}d}e}f{\\C4g",
       {para({plain(L"a"),
              {.text = L"b", .height = 2, .aci = 2},
              {.text = L"c", .height = 2, .aci = 3},
              {.text = L"d", .height = 2, .aci = 2},
              plain(L"ef"),
              {.text = L"g", .height = 2, .aci = 4}})}},
      {L"1\\S1/2;\\S+0.1^-0.2;\\S3#4;\\S%%p1\\/2;",
       {para({plain(L"1"),
              {.text = L"1", .height = 2, .stack = Stack::bar, .below = L"2"},
              {.text = L"+0.1", .height = 2, .stack = Stack::tolerance, .below = L"-0.2"},
              {.text = L"3", .height = 2, .stack = Stack::diagonal, .below = L"4"},
              plain(L"\u00B11/2")})}},
      {L"{\\S1/2}x", {para({{.text = L"1", .height = 2, .stack = Stack::bar, .below = L"2"}, plain(L"x")})}},
      {L"a\\~b \\\\ \\{c\\}", {para({plain(L"a\u00A0b \\ {c}")})}},
      {L"\\H0;\\H-2;\\W0kept", {para({plain(L"kept")})}},
      // A code the host does not know shows as written; so does a backslash at the end.
      {L"a\\zb\\9 dangling\\", {para({plain(L"a\\zb\\9 dangling\\")})}},
      {L"%%d\\C256;x", {para({plain(L"\u00B0x")})}},
      {L"one\\Ptwo\\Nthree\\P",
       {para({plain(L"one")}), para({plain(L"two")}), para({plain(L"three")}, true), para({})}},
      // The control characters the file's ^I ^J ^M leave: a tab stays, a line feed breaks the paragraph.
      {L"a\tb\nc\rd", {para({plain(L"a\tb")}), para({plain(L"cd")})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.contents, c.contents + std::wcslen(c.contents)));
    EXPECT_EQ(mtextParagraphs(c.contents, 2, 1), c.paragraphs);
  }
  // The style's obliquing is where the text starts.
  EXPECT_EQ(mtextParagraphs(L"a\\Q0;b", 2, 1, 20),
            (std::vector{para({{.text = L"a", .height = 2, .oblique = 20}, plain(L"b")})}));
  // A paragraph's alignment holds for the whole of it wherever its code stands, and for those after it until one
  // sets another; indents and tab stops alone set none; justified and distributed stand as left.
  using cad::ParagraphAlignment;
  const auto aligned = [&](const wchar_t* text, std::optional<ParagraphAlignment> alignment) {
    TextParagraph p = para({plain(text)});
    p.alignment = alignment;
    return p;
  };
  EXPECT_EQ(mtextParagraphs(L"a\\pxi2,l3;\\Pb\\pxqr;\\Pc\\Pd\\pi1,qc;\\P\\pxqj;e", 2, 1),
            (std::vector{aligned(L"a", std::nullopt), aligned(L"b", ParagraphAlignment::right),
                         aligned(L"c", ParagraphAlignment::right), aligned(L"d", ParagraphAlignment::centre),
                         aligned(L"e", ParagraphAlignment::left)}));
}

TEST(RenderParts, LinetypesBecomeTheStrokesDashes) {
  struct Case {
    const char* name;
    std::vector<double> pattern;
    double unit;
    std::vector<double> dashes;
    double phase;
  };
  const Case cases[] = {
      {"dash and gap", {10, -5}, 1, {10, 5}, 0},
      {"in units of 2 points", {10, -5}, 2, {20, 10}, 0},
      {"dots", {0, -10}, 1, {0, 10}, 0},
      {"starting with a gap", {-2, 5}, 1, {5, 2}, 5},
      {"ending with a dash", {5, -2, 3}, 1, {8, 2}, 3},
      {"a gap at both ends", {-1, 5, -2}, 1, {5, 3}, 7},
      {"neighbours of a kind", {2, 3, -1, -1}, 1, {5, 2}, 0},
      {"continuous", {5}, 1, {}, 0},
      {"too fine to see", {0.1, -0.1}, 1, {}, 0},
      {"nothing", {}, 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({100, 0});
    path.dashes = {1, 1};  // whatever it had goes
    applyLinetype(path, c.pattern, c.unit);
    EXPECT_EQ(path.dashes, c.dashes);
    EXPECT_DOUBLE_EQ(path.dashPhase, c.phase);
  }
}

// A dashed path of lines, curves and two subpaths, one closed, drawn whole and as the pieces of a few dashes
// each that a stroke of many dashes is cut into: the pieces draw the same dashes.
TEST(RenderParts, ADashedPathCutIntoPiecesDrawsTheSameDashes) {
  BezierPath path;
  path.moveTo({10, 10});
  for (int k = 1; k <= 6; ++k) path.lineTo({10 + 30.0 * k, k % 2 == 0 ? 10.0 : 70.0});
  path.curveTo({190, 150}, {230, 90}, {150, 160});
  path.close();
  path.moveTo({20, 120});
  path.curveTo({120, 120}, {40, 180}, {100, 60});
  path.lineTo({20, 190});
  path.lineWidth = 1.5;
  path.lineCap = graphics::LineCap::round;  // as every linetype is drawn
  path.lineJoin = graphics::LineJoin::round;
  path.dashes = {4, 3, 0, 3};
  path.dashPhase = 2;

  const auto draw = [](const std::vector<BezierPath>& paths) {
    auto context = graphics::CairoContext::bitmap(260, 200, 2, graphics::CairoContext::Alpha::opaque);
    context->fillRect({0, 0, 260, 200}, graphics::Color::white());
    for (const BezierPath& p : paths) context->strokePath(p, graphics::Color::black());
    return context;
  };
  const auto whole = draw({path});
  // A few elements a piece, and one each.
  for (const double most : {30.0, 1.0}) {
    SCOPED_TRACE(most);
    const std::vector<BezierPath> pieces = splitDashes(path, most);
    ASSERT_GT(pieces.size(), most > 1 ? 2u : 8u);
    const auto cut = draw(pieces);
    int inked = 0, differing = 0;
    for (int y = 0; y < whole->pixelHeight(); ++y) {
      for (int x = 0; x < whole->pixelWidth(); ++x) {
        const double a = whole->pixel(x, y).red(), b = cut->pixel(x, y).red();
        inked += a < 0.5;
        differing += std::fabs(a - b) > 0.5;
      }
    }
    ASSERT_GT(inked, 1000);
    // Only where a cut falls, where a joint's rounding meets a cap's, may a pixel differ.
    EXPECT_LT(differing, inked / 50) << differing << " of " << inked << " inked pixels differ";
  }
}

// A page of long dashed lines in one pen: the PDF surface outlines every dash of a stroke at once, and a
// stroke of all their dashes outgrew what it could hold. The strokes the painter gives keep to a few thousand
// dashes, and together draw every line.
TEST(RenderParts, DashedLinesAreStrokedInBatchesOfBoundedDashes) {
  const std::unique_ptr<cad::Database> database = cad::Database::createDefault();
  const cad::Database& db = *database;
  const cad::PlotSettings settings;
  const PagePens pens(db, settings, 1);
  graphics::RecordingContext context;
  EntityPainter painter(context, db, pens);
  cad::LinetypeTableRecord dashed;
  dashed.dashes = {1, -1};
  Look look;
  look.linetype = &dashed;
  constexpr int kLines = 1000;
  for (int k = 0; k < kLines; ++k) {
    cad::Line line;
    line.start = {0, k * 0.5, 0};
    line.end = {1000, k * 0.5, 0};
    painter.draw(line, look, {graphics::AffineTransform{}, 1, 0});
  }
  painter.flush();
  double dashes = 0;
  for (const graphics::RecordedOperation* stroke : context.operations(graphics::RecordedOperation::Kind::stroke)) {
    EXPECT_LE(dashesDrawn(stroke->path), 10000);
    dashes += dashesDrawn(stroke->path);
  }
  EXPECT_GE(dashes, kLines * 500.0);
}

TEST(RenderParts, BulgesWidthsAndMirroring) {
  // A bulge of 1 is a half circle; positive turns counter-clockwise, so from (0,0) to (10,0) it dips below.
  for (double bulge : {1.0, -1.0}) {
    SCOPED_TRACE(bulge);
    cad::Polyline pline;
    pline.vertices = {{{0, 0}, bulge}, {{10, 0}}};
    BezierPath path;
    ASSERT_TRUE(curvePath(pline, {}, path));
    const graphics::Rect bounds = path.bounds();
    EXPECT_NEAR(bulge > 0 ? bounds.minY() : bounds.maxY(), bulge > 0 ? -5 : 5, 1e-9);
    // Mirrored (x scaled by -1), the half circle keeps its side of the chord.
    BezierPath mirrored;
    ASSERT_TRUE(curvePath(pline, {-1, 0, 0, 1, 0, 0}, mirrored));
    EXPECT_NEAR(mirrored.bounds().minX(), -10, 1e-9);
    EXPECT_NEAR(bulge > 0 ? mirrored.bounds().minY() : mirrored.bounds().maxY(), bulge > 0 ? -5 : 5, 1e-9);
  }

  // One width throughout is a stroke that wide on the sheet; a taper is filled.
  cad::Polyline wide;
  wide.vertices = {{{0, 0}}, {{10, 0}}};
  wide.constantWidth = 2;
  WidePolyline shape;
  ASSERT_TRUE(widePolyline(wide, {3, 0, 0, 3, 0, 0}, shape));
  EXPECT_DOUBLE_EQ(shape.strokeWidth, 6);
  cad::Polyline taper;
  taper.vertices = {{{0, 0}, 0, 4, 0}, {{10, 0}}};
  WidePolyline arrow;
  ASSERT_TRUE(widePolyline(taper, {}, arrow));
  EXPECT_EQ(arrow.strokeWidth, 0);
  ASSERT_EQ(arrow.fills.size(), 1u);
  const graphics::Rect filled = arrow.fills[0].bounds();
  EXPECT_NEAR(filled.minY(), -2, 1e-9);
  EXPECT_NEAR(filled.maxY(), 2, 1e-9);
  EXPECT_NEAR(filled.maxX(), 10, 1e-9);
  cad::Polyline thin;
  thin.vertices = {{{0, 0}}, {{10, 0}}};
  EXPECT_FALSE(widePolyline(thin, {}, arrow));
}

// A circle far larger than the sheet is drawn only where it crosses the part that shows, within the chord
// tolerance of the true curve; one that shows whole is drawn whole and closed.
TEST(RenderParts, CurvesAreDrawnOnlyWhereTheyReachTheSheet) {
  const graphics::Rect reach{0, 0, 1190, 842};  // A3 in points
  cad::Circle huge;
  huge.center = {1e12 + 100, 400, 0};
  huge.radius = 1e12;  // passes x = 100 upright across the sheet
  cad::Circle offSheet;
  offSheet.center = {1e12 + 5000, 400, 0};
  offSheet.radius = 1e12;
  cad::Circle partly;
  partly.center = {1000, 400, 0};
  partly.radius = 600;
  cad::Circle inside;
  inside.center = {500, 400, 0};
  inside.radius = 300;
  cad::Arc hugeArc;
  hugeArc.center = {600, -1e12, 0};
  hugeArc.radius = 1e12;
  hugeArc.startAngle = 1.5;
  hugeArc.endAngle = 1.7;  // its top crosses the sheet at y = 0
  cad::Ellipse hugeEllipse;
  hugeEllipse.center = {600, 400 - 1e9, 0};
  hugeEllipse.majorAxis = {1e12, 0, 0};
  hugeEllipse.radiusRatio = 1e-3;  // its top runs along y = 400
  struct Case {
    const char* name;
    const cad::Entity& entity;
    cad::Point3d centre;
    double rx, ry;  // the true curve: ((x - cx) / rx)² + ((y - cy) / ry)² = 1
    std::size_t mostCurves;
    bool closed;
  };
  const Case cases[] = {
      {"a circle of radius 1e12 across the sheet", huge, huge.center, 1e12, 1e12, 2, false},
      {"one beside the sheet", offSheet, offSheet.center, 1e12, 1e12, 0, false},
      {"a circle partly off the sheet", partly, partly.center, 600, 600, 64, false},
      {"a circle on the sheet", inside, inside.center, 300, 300, 64, true},
      {"an arc of radius 1e12 across the sheet", hugeArc, hugeArc.center, 1e12, 1e12, 2, false},
      {"an ellipse of 1e12 by 1e9 along the sheet", hugeEllipse, hugeEllipse.center, 1e12, 1e9, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BezierPath path;
    curvePath(c.entity, {}, path, &reach);
    std::size_t curves = 0;
    bool closed = false;
    graphics::Point current;
    // How far a point strays from the true curve, in points (along the normal, to first order).
    const auto stray = [&](graphics::Point p) {
      const double dx = (p.x - c.centre.x) / c.rx, dy = (p.y - c.centre.y) / c.ry;
      const double gradient = std::hypot(2 * dx / c.rx, 2 * dy / c.ry);
      return std::fabs(dx * dx + dy * dy - 1) / gradient;
    };
    for (const BezierPath::Element& e : path.elements()) {
      if (e.kind == BezierPath::Element::Kind::close) closed = true;
      if (e.kind != BezierPath::Element::Kind::curveTo) {
        if (e.kind != BezierPath::Element::Kind::close) current = e.points[0];
        continue;
      }
      ++curves;
      const graphics::Point end = e.points[2];
      // Each piece ends near the sheet, and its middle stays within the tolerance of the curve.
      EXPECT_TRUE(end.x > -100 && end.x < 1290 && end.y > -100 && end.y < 942) << end.x << ", " << end.y;
      const graphics::Point middle{(current.x + 3 * e.points[0].x + 3 * e.points[1].x + end.x) / 8,
                                   (current.y + 3 * e.points[0].y + 3 * e.points[1].y + end.y) / 8};
      EXPECT_LT(stray(middle), kSheetFlatness + 0.01);
      EXPECT_LT(stray(end), 0.01);
      current = end;
    }
    EXPECT_LE(curves, c.mostCurves);
    if (c.mostCurves > 0) {
      EXPECT_GT(curves, 0u);
    }
    EXPECT_EQ(closed, c.closed);
  }
}

TEST(RenderParts, StandardScales) {
  EXPECT_FALSE(standardScale(0));  // scale to fit
  EXPECT_EQ(*standardScale(16), 1);
  EXPECT_EQ(*standardScale(27), 0.01);     // 1:100
  EXPECT_EQ(*standardScale(8), 1.0 / 48);  // 1/4" = 1'
  EXPECT_EQ(*standardScale(34), 1.0 / 8);  // 1 1/2" = 1'
  EXPECT_EQ(*standardScale(33), 1000);
  EXPECT_FALSE(standardScale(35));
  EXPECT_FALSE(standardScale(-1));
}

TEST(RenderParts, PlotPlacement) {
  cad::PlotSettings s;
  s.paperWidthMm = 420;
  s.paperHeightMm = 297;
  s.marginLeft = 5, s.marginBottom = 6, s.marginRight = 7, s.marginTop = 8;
  const cad::PageTarget target = cad::pageTargetFor(s);
  constexpr double kPt = 72.0 / 25.4;

  // Scale to fit, centred: a 200 × 100 window fills the printable width (408 mm) and sits in the middle.
  s.useStdScale = true;
  s.standardScaleType = 0;
  s.centered = true;
  auto fit = placePlot(s, target, {0, 0, 200, 100});
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->paperUnitsPerUnit, 408.0 / 200, 1e-9);
  const graphics::Point middle = fit->plotToSheet.apply(graphics::Point{100, 50});
  EXPECT_NEAR(middle.x, (5 + 408.0 / 2) * kPt, 1e-6);
  EXPECT_NEAR(middle.y, (6 + 283.0 / 2) * kPt, 1e-6);
  // The widest pen drawn (4 points) reaches half its width past the area: the fit leaves that inside each edge.
  auto inked = placePlot(s, target, {0, 0, 200, 100}, nullptr, OffsetFrom::kPrintableArea, 4);
  ASSERT_TRUE(inked);
  EXPECT_NEAR(inked->pointsPerUnit, (408 * kPt - 4) / 200, 1e-9);
  EXPECT_NEAR(inked->plotToSheet.apply(graphics::Point{100, 50}).x, middle.x, 1e-6);

  // 1:100 in millimetres, not centred: the window's corner at the plot origin, from the printable corner.
  s.standardScaleType = 27;
  s.centered = false;
  s.plotOrigin = {10, 20};
  auto hundred = placePlot(s, target, {1000, 2000, 5000, 4000});
  ASSERT_TRUE(hundred);
  const graphics::Point corner = hundred->plotToSheet.apply(graphics::Point{1000, 2000});
  EXPECT_NEAR(corner.x, (5 + 10) * kPt, 1e-6);
  EXPECT_NEAR(corner.y, (6 + 20) * kPt, 1e-6);
  EXPECT_NEAR(hundred->pointsPerUnit, 0.01 * kPt, 1e-12);
  // A layout plot at a scale is placed by paper space's origin, at the corner of the layout's own printable
  // area (its margins, not the medium's) moved by the plot offset, or from the paper's edge; it shows that area
  // and is never centred.
  const graphics::Rect own{10 * kPt, 12 * kPt, 400 * kPt, 270 * kPt};
  for (const bool centred : {false, true}) {
    s.centered = centred;
    auto layout = placePlot(s, target, {-10, -12, 410, 285}, &own);
    ASSERT_TRUE(layout);
    const graphics::Point origin = layout->plotToSheet.apply(graphics::Point{0, 0});
    EXPECT_NEAR(origin.x, (10 + 10) * kPt, 1e-6);
    EXPECT_NEAR(origin.y, (12 + 20) * kPt, 1e-6);
    EXPECT_EQ(layout->printable, own);
    auto fromEdge = placePlot(s, target, {-10, -12, 410, 285}, &own, OffsetFrom::kPaperEdge);
    ASSERT_TRUE(fromEdge);
    EXPECT_NEAR(fromEdge->plotToSheet.apply(graphics::Point{0, 0}).x, 10 * kPt, 1e-6);
    EXPECT_NEAR(fromEdge->plotToSheet.apply(graphics::Point{0, 0}).y, 20 * kPt, 1e-6);
  }
  s.centered = false;

  // A custom scale in inches: one paper inch for four drawing units.
  s.useStdScale = false;
  s.customScaleNumerator = 1;
  s.customScaleDenominator = 4;
  s.paperUnits = cad::PlotPaperUnits::kInches;
  auto inches = placePlot(s, target, {0, 0, 10, 10});
  ASSERT_TRUE(inches);
  EXPECT_NEAR(inches->pointsPerUnit, 18, 1e-12);

  // A custom scale of nothing fits the area; an area of no width is fitted by its height, one of no size at all
  // cannot be fitted.
  s.customScaleNumerator = 0;
  auto fallback = placePlot(s, target, {0, 0, 10, 10});
  ASSERT_TRUE(fallback);
  EXPECT_NEAR(fallback->pointsPerUnit, 283.0 / 10 * kPt, 1e-9);
  auto upright = placePlot(s, target, {3, 3, 3, 9});
  ASSERT_TRUE(upright);
  EXPECT_NEAR(upright->pointsPerUnit, 283.0 / 6 * kPt, 1e-9);
  EXPECT_FALSE(placePlot(s, target, {3, 3, 3, 3}));
}

}  // namespace
