#pragma once
// Texts on the sheet with the bundled CJK font (every text style draws with it): single-line texts with their
// alignments (left, centre, right, aligned, middle, fit; baseline, bottom, middle, top), heights, width factors,
// rotations, underlines, overlines and strike-throughs; multiline texts with their attachment point, reference width
// (words wrap), columns, tabs, line spacing, background mask and the runs their formatting codes make: obliqued,
// tracked, underlined, overlined, struck through and stacked.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "cad/render/text_codes.h"
#include "graphics/context.h"

namespace cad {
class MText;
class Text;
}  // namespace cad

namespace cad::render {

// The font drawing texts are laid out in before they are scaled to their heights.
const graphics::Font& nominalTextFont();

// Where on the sheet what is drawn reaches: the points of its paths and its lines of text.
struct InkReach {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void add(graphics::Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (!any) x0 = x1 = p.x, y0 = y1 = p.y, any = true;
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
};

class TextPainter {
 public:
  explicit TextPainter(graphics::GraphicsContext& context) : context_(context) {}
  // Where the lines of text drawn from now on reach is added to `reach`.
  void reachInto(InkReach& reach) { reach_ = &reach; }

  // Whether the texts drawn next are of a style that names a big font: their wide characters are each a square
  // the text's height on a side (times the width factor), the bundled font's glyphs scaled into it.
  void setBigFont(bool bigFont) { bigFont_ = bigFont; }

  // `shown` is what the text shows (its contents with the %% codes read, or an attribute definition's tag);
  // `height` is its height, the style's where the text gives none; `styleOblique` the style's slant (radians).
  // `rules` are the stretches of `shown` underlined, overlined or struck through.
  // False when its glyphs are larger than any sheet could hold, and are left out.
  bool drawText(const Text& text, const std::wstring& shown, double height, const graphics::AffineTransform& toSheet,
                const graphics::Color& color, double styleOblique = 0, const std::vector<TextRule>& rules = {});
  // `widthFactor` and `oblique` (degrees) are the text style's; `colorOf` gives each run's colour.
  // `contents`, when given, stands for the text's own; `mask`, when given, fills the text's box before the text.
  // False as drawText.
  bool drawMText(const MText& text, double height, double widthFactor, double oblique,
                 const graphics::AffineTransform& toSheet,
                 const std::function<graphics::Color(const TextRun&)>& colorOf, const std::wstring* contents = nullptr,
                 const graphics::Color* mask = nullptr);

  // The advance of a text set `height` high with this width factor, in drawing units.
  double advance(const std::wstring& text, double height, double widthFactor) const;

 private:
  // Adds a line of text to the reach: its glyphs `width` font units long from the origin of `glyphsToSheet`.
  void reach(const graphics::AffineTransform& glyphsToSheet, double width);
  // The advance of one line of UTF-8 text in font units, measured in the pieces it is drawn in, its wide
  // characters a big font's where the style has one.
  double lineWidth(const std::string& text) const;
  double plainWidth(std::string_view text) const;  // all in the bundled font
  // Draws UTF-8 text whose baseline starts at the origin of `glyphsToSheet` (font units: the nominal size); false
  // when its glyphs are too large to set.
  bool drawGlyphs(const std::string& text, const graphics::AffineTransform& glyphsToSheet,
                  const graphics::Color& color);
  bool drawPlainGlyphs(const std::string& text, const graphics::AffineTransform& glyphsToSheet,
                       const graphics::Color& color);
  // A multiline text's run, drawn `scale` times its height (a stacked part smaller) from (x, baseline) of the
  // text's frame.
  bool drawRun(const std::wstring& text, const TextRun& run, double scale, double x, double baseline,
               const graphics::AffineTransform& textFrame, const graphics::Color& color);
  // A line `height` × a rule's share thick along the text's baseline direction.
  void drawRule(double x0, double x1, double y, double height, const graphics::AffineTransform& textFrame,
                const graphics::Color& color);
  // The rules of a single-line text whose glyphs `glyphsToSheet` places (font units: the nominal size).
  void drawTextRules(const std::wstring& shown, const std::vector<TextRule>& rules,
                     const graphics::AffineTransform& glyphsToSheet, const graphics::Color& color);
  double runAdvance(const std::wstring& text, const TextRun& run) const;
  struct StackPlace {
    double topX, topY, belowX, belowY, width;
  };
  StackPlace stackPlace(const TextRun& run) const;
  graphics::GraphicsContext& context_;
  bool bigFont_ = false;
  InkReach* reach_ = nullptr;
};

}  // namespace cad::render
