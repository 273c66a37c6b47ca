// The kit's building blocks: surfaces, metric tiles, compact labels, path fields and placement.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/bezier_path.h"
#include "kit_fixture.h"
#include "toolkit/image_view.h"
#include "toolkit/segmented_control.h"
#include "ui/compact_label.h"
#include "ui/localisation.h"
#include "ui/modern_metric.h"
#include "ui/modern_place.h"
#include "ui/modern_surface.h"
#include "ui/palette.h"
#include "ui/path_field.h"

namespace ui_test {
namespace {

using graphics::Color;
using graphics::RecordedOperation;
using toolkit::Rect;

class KitViewsTest : public KitTest {};

// Without a fill and a radius, a surface fills its bounds white and draws no stroke.
TEST_F(KitViewsTest, SurfaceFillsItsRoundedBoundsWhiteWithoutAFill) {
  auto surface = std::make_shared<QDLModernSurface>(Rect{10, 10, 80, 40});
  // Flipped, so its subviews are placed from the top down.
  EXPECT_TRUE(surface->isFlipped());
  auto context = drawn(*surface);
  auto fills = ops(*context, RecordedOperation::Kind::fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_TRUE(sameColor(fills[0]->color, Color::white()));
  // The path lies in the surface's own bounds at (0, 0), not in its frame at (10, 10), and with no
  // radius set it is a plain rectangle.
  EXPECT_TRUE(samePath(fills[0]->path, graphics::BezierPath::rect({0, 0, 80, 40})));
  EXPECT_TRUE(ops(*context, RecordedOperation::Kind::stroke).empty());

  surface->setFill(QDLModernSidebar());
  surface->setRadius(12);
  // After the fill and radius change, drawing again gives one fill in the sidebar colour on a
  // rounded rectangle of radius 12.
  context = drawn(*surface);
  fills = ops(*context, RecordedOperation::Kind::fill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_TRUE(sameColor(fills[0]->color, QDLModernSidebar()));
  EXPECT_TRUE(samePath(fills[0]->path, graphics::BezierPath::roundedRect({0, 0, 80, 40}, 12, 12)));
}

TEST_F(KitViewsTest, MetricTileIsClearWithIconTitleAndValueOnOneLine) {
  const Color accent = Color::srgb(0.23, 0.62, 0.40);
  // A metric tile is built from a title, a symbol name and an accent colour; the accent tints both
  // the symbol and the icon's background.
  auto tile = std::make_shared<QDLModernMetric>("可打印图纸", "checkmark.circle", accent);
  // The tile draws no fill of its own, only its subviews draw.
  EXPECT_TRUE(ops(*drawn(*tile), RecordedOperation::Kind::fill).empty()) << "nothing behind its subviews";
  // The four subviews are in a fixed order: icon, value, title, detail.
  ASSERT_EQ(tile->subviews().size(), 4u);
  EXPECT_EQ(tile->subviews()[0], tile->icon());
  EXPECT_EQ(tile->subviews()[1], tile->valueLabel());
  EXPECT_EQ(tile->subviews()[2], tile->titleLabel());
  EXPECT_EQ(tile->subviews()[3], tile->detailLabel());

  // The value starts at "0", and the detail starts with its not-scanned text.
  EXPECT_EQ(tile->valueLabel()->stringValue(), "0");
  EXPECT_EQ(tile->valueLabel()->font(), graphics::Font::monospacedDigitSystem(15, graphics::FontWeight::semibold));
  EXPECT_TRUE(sameColor(*tile->valueLabel()->textColor(), QDLModernInk()));
  EXPECT_EQ(tile->titleLabel()->stringValue(), "可打印图纸");
  EXPECT_EQ(tile->titleLabel()->font(), graphics::Font::system(12, graphics::FontWeight::medium));
  EXPECT_EQ(tile->detailLabel()->stringValue(), "尚未扫描");
  EXPECT_EQ(tile->detailLabel()->font(), graphics::Font::system(11));
  EXPECT_EQ(tile->detailLabel()->textColor(), Color::named(graphics::SystemColor::secondaryLabel));

  const auto& icon = tile->icon();
  ASSERT_TRUE(icon->image());
  EXPECT_EQ(icon->image()->symbolName(), "checkmark.circle");
  EXPECT_TRUE(sameColor(*icon->image()->paletteColor(), accent));
  EXPECT_EQ(icon->imageScaling(), toolkit::ImageScaling::proportionallyUpOrDown);
  ASSERT_TRUE(icon->wantsLayer());
  // The icon's layer uses the accent at 10% opacity with a corner radius of 7.
  EXPECT_TRUE(sameColor(*icon->layer()->backgroundColor, accent.withAlpha(0.1)));
  EXPECT_EQ(icon->layer()->cornerRadius, 7);

  tile->setFrame({0, 0, 206, 32});
  tile->layoutSubtreeIfNeeded();
  // Traced at 206 × 32: the 16 × 16 icon is centred at y (32 − 16) / 2 = 8; the title starts at 16
  // + 6 = 22; the 64-wide value ends at the right edge, x 206 − 64 = 142; the title fills the gap
  // up to it, 142 − 22 − 2 = 118.
  EXPECT_EQ(icon->frame(), (Rect{0, 8, 16, 16}));
  EXPECT_EQ(tile->titleLabel()->frame(), (Rect{22, 7, 118, 19}));
  EXPECT_EQ(tile->valueLabel()->frame(), (Rect{142, 5, 64, 23}));
  // At this width the detail is not shown at all.
  EXPECT_TRUE(tile->detailLabel()->isHidden());

  // The owner writes the detail; it keeps its text, hidden, through every layout.
  tile->detailLabel()->setHidden(false);
  // The owner writes text into the detail after showing it; layout hides it again but keeps the
  // text.
  tile->detailLabel()->setStringValue("12 张");
  tile->setFrame({0, 0, 60, 32});
  tile->layoutSubtreeIfNeeded();
  EXPECT_TRUE(tile->detailLabel()->isHidden());
  EXPECT_EQ(tile->detailLabel()->stringValue(), "12 张");
  // At a width of 60 the title gets no room at all.
  EXPECT_EQ(tile->titleLabel()->frame().width(), 0) << "narrower than 88";
}

TEST_F(KitViewsTest, MetricDetailIsTranslatedWhenMade) {
  // The detail's text is translated once, when the tile is built, in the language in use then.
  useLanguage("en");
  QDLModernMetric tile("Printable", "checkmark.circle", QDLModernBlue());
  EXPECT_EQ(tile.detailLabel()->stringValue(), "Not scanned");
  QDLModernMetric unknownSymbol("Printable", "no.such.symbol", QDLModernBlue());
  // An unknown symbol leaves the icon without an image; the tile is still built.
  EXPECT_EQ(unknownSymbol.icon()->image(), nullptr);
}

TEST_F(KitViewsTest, CompactTextIsAOneLineReadOnlyLabelWhoseTooltipFollowsItsValue) {
  // The label starts with a zero frame; layout or the caller gives it one.
  auto label = QDLCompactText("图纸总数");
  EXPECT_EQ(label->frame(), Rect{});
  EXPECT_FALSE(label->isEditable());
  EXPECT_TRUE(label->isSelectable());
  EXPECT_FALSE(label->isBordered());
  EXPECT_FALSE(label->drawsBackground());
  EXPECT_TRUE(label->usesSingleLineMode());
  EXPECT_FALSE(label->isScrollable());
  EXPECT_EQ(label->lineBreakMode(), graphics::LineBreakMode::truncatingTail);
  // Low hugging and compression priorities (250), together with the missing intrinsic width, let
  // layout stretch or squeeze the label freely.
  EXPECT_EQ(label->contentHuggingPriority(toolkit::Orientation::horizontal), 250);
  EXPECT_EQ(label->contentCompressionResistancePriority(toolkit::Orientation::horizontal), 250);
  // The tooltip repeats the value, so it shows the whole text even when the label truncates it.
  EXPECT_EQ(label->toolTip(), "图纸总数");
  EXPECT_EQ(label->intrinsicContentSize().width, toolkit::kNoIntrinsicMetric);
  EXPECT_GT(label->intrinsicContentSize().height, 0);

  label->setStringValue("");
  // An empty value leaves an empty tooltip.
  EXPECT_EQ(label->toolTip(), "");

  // Too long for its frame: the tail gives way, the tooltip keeps it all.
  label->setStringValue("识别诊断：尚未扫描（悬停可查看完整内容）");
  // At 80 points wide, the long value must be cut.
  label->setFrame({0, 0, 80, 18});
  const auto context = drawn(*label);
  const auto texts = ops(*context, RecordedOperation::Kind::text);
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_EQ(texts[0]->text.lines.size(), 1u);
  EXPECT_NE(texts[0]->text.lines[0], label->stringValue());
  // "…" is three bytes in UTF-8, hence the last size() − 3 bytes.
  EXPECT_EQ(texts[0]->text.lines[0].substr(texts[0]->text.lines[0].size() - 3), "…");
  EXPECT_EQ(label->toolTip(), "识别诊断：尚未扫描（悬停可查看完整内容）");
}

// A text that ends in a reason after a path, or in a path: the path gives way in its middle, never the reason.
TEST_F(KitViewsTest, CompactTextCutsALongTextInItsPathAndKeepsWhatFollows) {
  // Each case gives a frame width, the start and end the drawn line must keep, and implies that
  // the cut lands inside the path.
  const struct {
    const char* text;
    double width;
    const char* start;
    const char* end;
  } cases[] = {
      {"Cannot create folder \"/Users/designer/Projects/Riverside Tower/PDF/Ferrolin-PDF-0A1B2C3D\": Permission denied",
       420, "Cannot create folder \"/Us", "-0A1B2C3D\": Permission denied"},
      // Of two quoted paths the longer gives way.
      {"Cannot move \"/a/b.pdf\" to \"/Volumes/Archive/Projects/Riverside Tower/Issued/b.pdf\": No space left "
       "on device",
       450, "Cannot move \"/a/b.pdf\" to \"/Vol", "/b.pdf\": No space left on device"},
      {"已输出 12 页：/Users/designer/项目 A/结构/Ferrolin-Batch/03 立面图", 200, "已输出 12 页：/Us", "03 立面图"},
  };
  // The test measures the drawn line with the label's own font.
  const graphics::TextMeasurer& measurer = graphics::textMeasurer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto label = QDLCompactText(c.text);
    label->setFrame({0, 0, c.width, 18});
    const auto context = drawn(*label);
    const auto texts = ops(*context, RecordedOperation::Kind::text);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(texts[0]->text.lines.size(), 1u);
    const std::string shown = texts[0]->text.lines[0];
    EXPECT_TRUE(shown.starts_with(c.start)) << shown;
    EXPECT_TRUE(shown.ends_with(c.end)) << shown;
    EXPECT_NE(shown.find("…"), std::string::npos) << shown;
    // The drawn line must fit the frame width less 4.
    EXPECT_LE(measurer.width(shown, label->font()), c.width - 4) << shown;
    // As much of the path as fits: less than one more (wide) character's width is left.
    EXPECT_GT(measurer.width(shown, label->font()), c.width - 4 - 2 * label->font().size()) << shown;
    // Cutting changes only what is drawn; the value and the tooltip keep the full text.
    EXPECT_EQ(label->stringValue(), c.text);
    EXPECT_EQ(label->toolTip(), c.text);
  }
  // A "/" between blanks is no path: the tail gives way as before.
  auto counted = QDLCompactText("Exported 2 / 5 pages; Plot failed on sheet 3 of the issued set");
  // This text's only "/" sits between spaces, so it counts as no path, and a 200-wide frame cuts
  // it at the tail.
  counted->setFrame({0, 0, 200, 18});
  const std::string tail = ops(*drawn(*counted), RecordedOperation::Kind::text).at(0)->text.lines.at(0);
  EXPECT_TRUE(tail.starts_with("Exported 2 / 5 pages")) << tail;
  EXPECT_TRUE(tail.ends_with("…")) << tail;
  // Where not even the reason fits beside an ellipsis, the line's own truncation takes over.
  auto narrow = QDLCompactText("Cannot create folder \"/Users/designer\": Permission denied");
  // At 60 wide not even ": Permission denied" fits beside an ellipsis, so ordinary tail truncation
  // applies.
  narrow->setFrame({0, 0, 60, 18});
  const auto context = drawn(*narrow);
  const std::string shown = ops(*context, RecordedOperation::Kind::text).at(0)->text.lines.at(0);
  EXPECT_TRUE(shown.starts_with("Can")) << shown;
  EXPECT_TRUE(shown.ends_with("…")) << shown;
}

// A status of a few lines shows its reason whole: wrapped at words, its path cut in the middle when the lines are
// not enough, and only a text without a path ends in "…" on its last line.
TEST_F(KitViewsTest, WrappingTextShowsItsReasonWholeInItsLines) {
  const graphics::TextMeasurer& measurer = graphics::textMeasurer();
  // Returns the lines of the first text drawn, or none if no text was drawn.
  const auto shownLines = [](QDLWrappingLabel& label) {
    const auto context = drawn(label);
    const auto texts = ops(*context, RecordedOperation::Kind::text);
    return texts.empty() ? std::vector<std::string>{} : texts[0]->text.lines;
  };
  const std::string blocked =
      "Export failed: Layout not found: A4 Portrait. The job cannot finish; click Resume to "
      "discard or retry it.";
  auto label = QDLWrappingText(blocked);
  // A frame 57 high holds two or three lines of the system font.
  label->setFrame({0, 0, 246, 57});
  std::vector<std::string> lines = shownLines(*label);
  ASSERT_GE(lines.size(), 2u);
  ASSERT_LE(lines.size(), 3u);
  std::string joined;
  for (const std::string& line : lines) {
    // Each wrapped line must fit the frame width less 4.
    EXPECT_LE(measurer.width(line, label->font()), 246 - 4) << line;
    joined += line;
  }
  // The lines joined without separators give back the exact text, so wrapping drops nothing, not
  // even the spaces between words.
  EXPECT_EQ(joined, blocked);
  EXPECT_EQ(label->toolTip(), blocked);

  const std::string path =
      "Export failed: Cannot create folder \"/Users/designer/Projects/Riverside Tower/Issued "
      "drawings/2026/PDF/Ferrolin-PDF-0A1B2C3D\": Permission denied. Click Resume to retry it.";
  label->setStringValue(path);
  lines = shownLines(*label);
  // With a path the text needs more than three lines, so the path is cut in its middle and the
  // reason after it stays whole.
  ASSERT_EQ(lines.size(), 3u);
  joined.clear();
  for (const std::string& line : lines) joined += line;
  EXPECT_TRUE(joined.starts_with("Export failed: Cannot create folder \"/Us")) << joined;
  EXPECT_TRUE(joined.ends_with("-0A1B2C3D\": Permission denied. Click Resume to retry it.")) << joined;
  EXPECT_NE(joined.find("…"), std::string::npos) << joined;

  // One line's height: one line.
  label->setFrame({0, 0, 246, 18});
  // With only one line of height the label falls back to cutting the tail.
  label->setStringValue(blocked);
  lines = shownLines(*label);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("…")) << lines[0];
}

TEST_F(KitViewsTest, PathFieldShowsBothEndsOfALongPathAndTheWholeInItsTooltip) {
  QDLPathField field({0, 0, 160, 24});
  EXPECT_FALSE(field.isEditable());
  EXPECT_TRUE(field.isSelectable());
  EXPECT_TRUE(field.usesSingleLineMode());
  EXPECT_FALSE(field.isScrollable());
  // Unlike the compact label, the path field cuts in the middle, so both ends of a path stay
  // visible.
  EXPECT_EQ(field.lineBreakMode(), graphics::LineBreakMode::truncatingMiddle);
  EXPECT_EQ(field.contentHuggingPriority(toolkit::Orientation::horizontal), 250);
  EXPECT_EQ(field.intrinsicContentSize().width, toolkit::kNoIntrinsicMetric);

  const std::string path = "/Users/designer/Projects/Riverside Tower/Drawings/PDF";
  field.setStringValue(path);
  EXPECT_EQ(field.toolTip(), path);
  const auto context = drawn(field);
  const auto texts = ops(*context, RecordedOperation::Kind::text);
  ASSERT_EQ(texts.size(), 1u);
  const std::string shown = texts[0]->text.lines.at(0);
  // Both ends of the path are drawn, with the ellipsis between them.
  EXPECT_EQ(shown.substr(0, 3), "/Us");
  EXPECT_EQ(shown.substr(shown.size() - 3), "PDF");
  EXPECT_NE(shown.find("…"), std::string::npos);

  field.setStringValue("");
  // As with the compact label, the tooltip follows the value, even when it is empty.
  EXPECT_EQ(field.toolTip(), "");
}

TEST_F(KitViewsTest, PlaceAddsOnceClampsSizesAndSharesSegmentWidths) {
  auto parent = std::make_shared<QDLModernSurface>(Rect{0, 0, 400, 300});
  auto first = std::make_shared<toolkit::View>();
  auto second = std::make_shared<toolkit::View>();
  // The second view starts with autoresizing translation off; placing it turns translation back
  // on.
  second->setTranslatesAutoresizingMaskIntoConstraints(false);
  QDLModernPlace(*parent, first, 1, 2, 30, 40);
  QDLModernPlace(*parent, second, 0, 0, 10, 10);
  EXPECT_EQ(first->frame(), (Rect{1, 2, 30, 40}));
  EXPECT_TRUE(second->translatesAutoresizingMaskIntoConstraints());

  // Placing again moves it and keeps its place in the order; a negative size becomes 0, the origin stays.
  QDLModernPlace(*parent, first, -3, 7, -5, 12);
  // Placing the same view again only moves it: the negative width becomes 0, while the negative x
  // and the height stay as given.
  EXPECT_EQ(first->frame(), (Rect{-3, 7, 0, 12}));
  ASSERT_EQ(parent->subviews().size(), 2u);
  // Placing again did not re-add the view or move it in the subview order.
  EXPECT_EQ(parent->subviews()[0], first);

  // From another parent, it moves here.
  auto other = std::make_shared<toolkit::View>();
  auto moved = std::make_shared<toolkit::View>();
  other->addSubview(moved);
  // A view with another superview is taken from that parent and moved here.
  QDLModernPlace(*parent, moved, 0, 0, 5, 5);
  EXPECT_EQ(moved->superview(), parent.get());
  EXPECT_TRUE(other->subviews().empty());

  struct Case {
    long segments;
    double width;
    double each;
  };
  // The widths fit the placed width less 8 shared evenly: (128 − 8) / 3 = 40 and (250 − 8) / 2 =
  // 121; where that comes out negative, as for 6 or −5, each segment gets 0.
  for (const Case& c : {Case{3, 128, 40}, Case{3, 6, 0}, Case{2, 250, 121}, Case{1, -5, 0}}) {
    SCOPED_TRACE(c.width);
    auto segmented = std::make_shared<toolkit::SegmentedControl>();
    segmented->setSegmentCount(c.segments);
    // Display is cleared first, so the check below proves that placing asks for a redraw.
    segmented->setNeedsDisplay(false);
    QDLModernPlace(*parent, segmented, 0, 0, c.width, 26);
    for (long i = 0; i < c.segments; ++i) EXPECT_EQ(segmented->width(i), c.each);
    EXPECT_TRUE(segmented->needsDisplay());
  }
  auto empty = std::make_shared<toolkit::SegmentedControl>();
  QDLModernPlace(*parent, empty, 5, 6, 100, 26);
  // A control with no segments is placed like any other view, with no widths to share.
  EXPECT_EQ(empty->frame(), (Rect{5, 6, 100, 26}));
  // A null view is ignored.
  QDLModernPlace(*parent, nullptr, 0, 0, 1, 1);
  // The count is eight: first, second and moved, the four segmented controls and the empty one;
  // the null placement adds nothing.
  EXPECT_EQ(parent->subviews().size(), 8u);
}

}  // namespace
}  // namespace ui_test
