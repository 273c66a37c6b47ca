#include "cad/render/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/db/entities.h"
#include "cad/extents/mtext_layout.h"
#include "cad/extents/text_frame.h"
#include "cad/extents/text_style.h"
#include "cad/render/work_meter.h"
#include "foundation/text.h"
#include "graphics/text_measurer.h"
#include "graphics/text_pieces.h"

namespace cad::render {
namespace {

using graphics::AffineTransform;

// Glyphs are laid out at one nominal size and scaled to each text's height, so that widths measured once serve
// every height.
constexpr double kNominalSize = 10;
// A text's height is the height of its capitals; the font's capitals stand this share of its size.
constexpr double kCapHeight = 0.733;
// The sizes (points on the sheet) between which a text is set at all.
constexpr double kSmallestGlyphs = 0.01;
constexpr double kLargestGlyphs = 1e5;
// A longer line is laid out in pieces about this long (bytes of UTF-8), between which the page's meter looks
// for an interruption: a few milliseconds of Pango's work in any script.
constexpr std::size_t kPieceBytes = 1024;

// Whether a character is shaped against its neighbours: right-to-left and Indic scripts, Thai and their kin,
// pictographs. Those cost Pango about ten times a Latin or CJK character.
bool shapedInContext(char32_t c) {
  return (c >= 0x0590 && c < 0x1D00) || (c >= 0xA800 && c < 0xAC00) || (c >= 0xFB1D && c < 0xFF00) ||
         (c >= 0x2600 && c < 0x2800) || c >= 0x10000;
}

// Charges the page for the glyphs of a piece of UTF-8 text.
void chargeGlyphs(std::string_view utf8) {
  double plain = 0, shaped = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    (shapedInContext(c) ? shaped : plain) += 1;
    i += length;
  }
  chargeWork(Work::glyph, plain);
  chargeWork(Work::scriptGlyph, shaped);
}

void pollMeter() {
  if (WorkMeter* meter = WorkMeter::current()) meter->poll();
}

// Charges the page for what a piece of text placed in the context holds there beyond its glyphs.
class HeldPictures {
 public:
  explicit HeldPictures(const graphics::GraphicsContext& context)
      : context_(context), before_(context.pictureGlyphBytes()) {}
  void charge() {
    const double now = context_.pictureGlyphBytes();
    if (WorkMeter* meter = WorkMeter::current(); meter != nullptr && now != before_) meter->hold(now - before_);
    before_ = now;
  }

 private:
  const graphics::GraphicsContext& context_;
  double before_;
};

// Restores the context's state however drawing ends (a page stopped between pieces, too).
class SavedState {
 public:
  explicit SavedState(graphics::GraphicsContext& context) : context_(context) { context_.saveGState(); }
  ~SavedState() { context_.restoreGState(); }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  graphics::GraphicsContext& context_;
};

// Drawing units per font unit, for a text this high.
double glyphScale(double height) { return height / (kCapHeight * kNominalSize); }

AffineTransform then(const AffineTransform& first, const AffineTransform& second) {
  return AffineTransform::concat(first, second);
}

// The text's own frame (x along its baseline, y up; drawing units) onto the sheet, seen in plan.
AffineTransform onSheet(const TextFrame& f, const AffineTransform& toSheet) {
  return then(AffineTransform{f.x.x, f.x.y, f.y.x, f.y.y, f.origin.x, f.origin.y}, toSheet);
}

// Pieces a paragraph wraps at: a word with the blanks after it, or one wide character. A non-breaking space
// joins the words on either side into one piece; a tab is a piece of its own.
std::vector<std::wstring> wrapPieces(const std::wstring& text) {
  std::vector<std::wstring> pieces;
  std::wstring current;
  bool inBlanks = false;
  for (wchar_t c : text) {
    if (c == L'\t') {
      if (!current.empty()) pieces.push_back(std::move(current));
      pieces.emplace_back(1, L'\t');
      current.clear();
      inBlanks = false;
      continue;
    }
    const bool blank = c == L' ';
    const bool wide = graphics::isWideCharacter(static_cast<char32_t>(c));
    if ((!blank && inBlanks) || (wide && !current.empty())) {
      pieces.push_back(std::move(current));
      current.clear();
    }
    current.push_back(c);
    inBlanks = blank || wide;
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

// A multiline text's tabs stop every this many of its heights.
constexpr double kTabStop = 4;
// The parts of a stacked text stand this share of its height high, this far from the line between them.
constexpr double kStackScale = 0.7;
constexpr double kStackGap = 0.12;
// Underlines, overlines, strike-throughs and a stack's line: where they run and how thick, in text heights.
constexpr double kUnderline = -0.2;
constexpr double kOverline = 1.2;
constexpr double kStrikeThrough = 0.45;
constexpr double kRuleWidth = 0.06;

struct Piece {
  const TextRun* run;
  std::wstring text;  // empty for a tab
  double x = 0, width = 0;
  double inked = 0;  // without the blanks at its end
};

struct Line {
  std::vector<Piece> pieces;
  double width = 0;   // without the blanks at its end
  double height = 0;  // its tallest run's
  bool newColumn = false;
  std::optional<ParagraphAlignment> alignment;  // its paragraph's
};

}  // namespace

const graphics::Font& nominalTextFont() {
  static const graphics::Font font = graphics::Font::system(kNominalSize);
  return font;
}

double TextPainter::advance(const std::wstring& text, double height, double widthFactor) const {
  return lineWidth(foundation::utf8FromWideLossy(text)) * glyphScale(height) * widthFactor;
}

namespace {

// The bundled font draws its ideographs on a square from this share of its size below the baseline; a big font's
// square stands on the baseline.
constexpr double kIdeographicBottom = 0.12;

// Stretches of UTF-8 text alike in being wide characters or not, and how many characters each holds.
struct WidthStretch {
  std::string_view text;
  bool wide = false;
  int characters = 0;
};

std::vector<WidthStretch> widthStretches(std::string_view utf8) {
  std::vector<WidthStretch> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t lead = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::size_t length = std::min(utf8.size() - i, lead);
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    const bool wide = graphics::isWideCharacter(c);
    if (out.empty() || out.back().wide != wide) out.push_back({utf8.substr(i, 0), wide, 0});
    out.back().text = std::string_view(out.back().text.data(), out.back().text.size() + length);
    ++out.back().characters;
    i += length;
  }
  return out;
}

// A big font's square, in font units (the nominal size, whose capitals stand the text's height).
double bigFontSquare() { return kBigFontAdvance * kCapHeight * kNominalSize; }

}  // namespace

double TextPainter::lineWidth(const std::string& text) const {
  if (!bigFont_) return plainWidth(text);
  double width = 0;
  for (const WidthStretch& stretch : widthStretches(text)) {
    width += stretch.wide ? stretch.characters * bigFontSquare() : plainWidth(stretch.text);
  }
  return width;
}

double TextPainter::plainWidth(std::string_view text) const {
  const graphics::TextMeasurer& measurer = context_.measurer();
  if (text.size() <= kPieceBytes) return measurer.width(text, nominalTextFont());
  double width = 0;
  for (std::string_view piece : graphics::textPieces(text, kPieceBytes).pieces) {
    width += measurer.width(piece, nominalTextFont());
    pollMeter();
  }
  return width;
}

bool TextPainter::drawGlyphs(const std::string& text, const AffineTransform& glyphsToSheet,
                             const graphics::Color& color) {
  if (!bigFont_) return drawPlainGlyphs(text, glyphsToSheet, color);
  const std::vector<WidthStretch> stretches = widthStretches(text);
  if (stretches.size() == 1 && !stretches[0].wide) return drawPlainGlyphs(text, glyphsToSheet, color);
  bool set = true;
  double x = 0;
  for (const WidthStretch& stretch : stretches) {
    const std::string piece(stretch.text);
    if (!stretch.wide) {
      set = drawPlainGlyphs(piece, then(AffineTransform::translation(x, 0), glyphsToSheet), color) && set;
      x += plainWidth(stretch.text);
      continue;
    }
    // The bundled glyphs' squares scaled onto the big font's, which stand on the baseline.
    const double square = stretch.characters * bigFontSquare(), natural = plainWidth(stretch.text);
    const double scale = bigFontSquare() / kNominalSize;
    const AffineTransform fit{natural > 0 ? square / natural : scale, 0, 0, scale, x,
                              kIdeographicBottom * kNominalSize * scale};
    set = drawPlainGlyphs(piece, then(fit, glyphsToSheet), color) && set;
    x += square;
  }
  return set;
}

bool TextPainter::drawPlainGlyphs(const std::string& text, const AffineTransform& glyphsToSheet,
                                  const graphics::Color& color) {
  if (text.empty()) return true;
  // Glyphs too small to see are not set, nor those larger than any sheet could hold.
  const double size =
      kNominalSize * std::sqrt(std::fabs(glyphsToSheet.a * glyphsToSheet.d - glyphsToSheet.b * glyphsToSheet.c));
  if (size > kLargestGlyphs) return false;
  if (!(size >= kSmallestGlyphs)) return true;
  const graphics::Font& font = nominalTextFont();
  const graphics::TextAttributes attributes{font, color, {}};
  // The point is the line's lower-left corner; the baseline stands the font's descent above it.
  const double bottom = -font.descent();
  HeldPictures pictures(context_);
  if (text.size() <= kPieceBytes) {
    chargeGlyphs(text);
    SavedState saved(context_);
    context_.concat(glyphsToSheet);
    context_.drawString(text, graphics::Point{0, bottom}, attributes);
    pictures.charge();
    return true;
  }
  // Pieces follow each other in the line's direction, each where the whole line would put it.
  const graphics::TextPieces pieces = graphics::textPieces(text, kPieceBytes);
  std::vector<double> widths;
  widths.reserve(pieces.pieces.size());
  double x = 0;
  for (std::string_view piece : pieces.pieces) {
    widths.push_back(context_.measurer().width(piece, font));
    x += widths.back();
    pollMeter();
  }
  if (!pieces.rightToLeft) x = 0;
  SavedState saved(context_);
  context_.concat(glyphsToSheet);
  for (std::size_t i = 0; i < pieces.pieces.size(); ++i) {
    chargeGlyphs(pieces.pieces[i]);
    if (pieces.rightToLeft) x -= widths[i];
    context_.drawString(std::string(pieces.pieces[i]), graphics::Point{x, bottom}, attributes);
    pictures.charge();
    if (!pieces.rightToLeft) x += widths[i];
  }
  return true;
}

void TextPainter::reach(const AffineTransform& glyphsToSheet, double width) {
  if (reach_ == nullptr) return;
  const double capitals = kCapHeight * kNominalSize;
  reach_->add(glyphsToSheet.apply(graphics::Point{0, 0}));
  reach_->add(glyphsToSheet.apply(graphics::Point{width, capitals}));
}

bool TextPainter::drawText(const Text& text, const std::wstring& shown, double height, const AffineTransform& toSheet,
                           const graphics::Color& color, double styleOblique, const std::vector<TextRule>& rules) {
  if (shown.empty() || !(height > 0) || !std::isfinite(height)) return true;
  const std::string utf8 = foundation::utf8FromWideLossy(shown);
  const double widthFactor = text.widthFactor > 0 ? text.widthFactor : 1;
  const double fontWidth = lineWidth(utf8);
  double sx = glyphScale(height) * widthFactor, sy = glyphScale(height);
  const double width = fontWidth * sx;
  const int h = text.horizontalMode, v = text.verticalMode;
  double alignedLength = 0;
  const AffineTransform place = onSheet(singleLineFrame(text, alignedLength), toSheet);
  // Oblique glyphs lean from their baseline.
  const AffineTransform lean{1, 0, textSlant(text, styleOblique), 1, 0, 0};

  // Aligned and fit texts run from the insertion point to the alignment point.
  if (alignedLength > 0 && fontWidth > 0) {
    sx = alignedLength / fontWidth;
    if (h == 3) sy = sx / widthFactor;  // aligned: the height follows the width
    const AffineTransform glyphs = then(then(AffineTransform::scaling(sx, sy), lean), place);
    reach(glyphs, fontWidth);
    if (!drawGlyphs(utf8, glyphs, color)) return false;
    drawTextRules(shown, rules, glyphs, color);
    return true;
  }

  double x0 = 0, y0 = 0;  // the baseline's start in the text's frame
  if (h == 1 || h == 4) x0 = -width / 2;
  else if (h == 2) x0 = -width;
  if (h == 4 || v == 2) y0 = -height / 2;
  else if (v == 3) y0 = -height;
  else if (v == 1) y0 = nominalTextFont().descent() * sy;  // bottom: the descenders stand on the point
  const AffineTransform glyphs =
      then(then(AffineTransform::scaling(sx, sy), lean), AffineTransform::translation(x0, y0));
  reach(then(glyphs, place), fontWidth);
  if (!drawGlyphs(utf8, then(glyphs, place), color)) return false;
  drawTextRules(shown, rules, then(glyphs, place), color);
  return true;
}

void TextPainter::drawTextRules(const std::wstring& shown, const std::vector<TextRule>& rules,
                                const AffineTransform& glyphsToSheet, const graphics::Color& color) {
  if (rules.empty()) return;
  // Where each stretch starts and ends, measured piece by piece from one to the next: a text of many toggles is
  // measured once over.
  std::vector<std::size_t> at;
  at.reserve(2 * rules.size() + 1);
  at.push_back(0);
  for (const TextRule& rule : rules) {
    at.push_back(std::min(rule.begin, shown.size()));
    at.push_back(std::min(rule.end, shown.size()));
  }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  std::vector<double> x(at.size(), 0.0);
  for (std::size_t k = 1; k < at.size(); ++k) {
    x[k] = x[k - 1] + lineWidth(foundation::utf8FromWideLossy(shown.substr(at[k - 1], at[k] - at[k - 1])));
  }
  chargeWork(Work::scriptGlyph, static_cast<double>(at.size()));
  const auto xAt = [&](std::size_t i) {
    return x[std::lower_bound(at.begin(), at.end(), std::min(i, shown.size())) - at.begin()];
  };
  // In font units, where the capitals stand this high. The stretches of one kind are stroked as one path.
  const double capitals = kCapHeight * kNominalSize;
  for (const TextRule::Kind kind :
       {TextRule::Kind::underline, TextRule::Kind::overline, TextRule::Kind::strikeThrough}) {
    const double y = capitals * (kind == TextRule::Kind::underline  ? kUnderline
                                 : kind == TextRule::Kind::overline ? kOverline
                                                                    : kStrikeThrough);
    graphics::BezierPath path;
    double stretches = 0;
    for (const TextRule& rule : rules) {
      if (rule.kind != kind || std::min(rule.begin, shown.size()) >= std::min(rule.end, shown.size())) continue;
      path.moveTo(glyphsToSheet.apply(graphics::Point{xAt(rule.begin), y}));
      path.lineTo(glyphsToSheet.apply(graphics::Point{xAt(rule.end), y}));
      stretches += 1;
    }
    if (stretches == 0) continue;
    path.lineWidth = kRuleWidth * capitals *
                     std::sqrt(std::fabs(glyphsToSheet.a * glyphsToSheet.d - glyphsToSheet.b * glyphsToSheet.c));
    path.lineCap = graphics::LineCap::butt;
    chargeWork(Work::segment, 1.5 * stretches);
    context_.strokePath(path, color);
  }
}

double TextPainter::runAdvance(const std::wstring& text, const TextRun& run) const {
  return advance(text, run.height, run.widthFactor) * run.tracking;
}

// A bar or no line: the parts centred on each other, the upper above the line's middle, the lower below it. A
// slash: the upper part raised before it, the lower lowered after it.
TextPainter::StackPlace TextPainter::stackPlace(const TextRun& run) const {
  const double h = run.height, small = kStackScale * h;
  const double top = runAdvance(run.text, run) * kStackScale, below = runAdvance(run.below, run) * kStackScale;
  if (run.stack == TextRun::Stack::diagonal) {
    const double slash = 0.4 * h;
    return {0, 0.45 * h, top + slash, -0.2 * h, top + slash + below};
  }
  const double width = std::max(top, below), middle = 0.5 * h;
  return {(width - top) / 2, middle + kStackGap * h, (width - below) / 2, middle - kStackGap * h - small, width};
}

void TextPainter::drawRule(double x0, double x1, double y, double height, const AffineTransform& textFrame,
                           const graphics::Color& color) {
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y)) return;
  graphics::BezierPath path;
  path.moveTo(textFrame.apply(graphics::Point{x0, y}));
  path.lineTo(textFrame.apply(graphics::Point{x1, y}));
  path.lineWidth = kRuleWidth * height * std::sqrt(std::fabs(textFrame.a * textFrame.d - textFrame.b * textFrame.c));
  path.lineCap = graphics::LineCap::butt;
  chargeWork(Work::segment, 1.5);
  context_.strokePath(path, color);
}

bool TextPainter::drawRun(const std::wstring& text, const TextRun& run, double scale, double x, double baseline,
                          const AffineTransform& textFrame, const graphics::Color& color) {
  if (text.empty() || !std::isfinite(x) || !std::isfinite(baseline)) return true;
  const double s = glyphScale(run.height) * scale;
  // Obliqued glyphs lean right: x moves by the tangent of the angle for every unit up.
  const AffineTransform shape{s * run.widthFactor, 0, s * std::tan(run.oblique * std::numbers::pi / 180), s, 0, 0};
  if (run.tracking == 1) {
    return drawGlyphs(foundation::utf8FromWideLossy(text),
                      then(then(shape, AffineTransform::translation(x, baseline)), textFrame), color);
  }
  // Tracked: each character where the stretched advances before it put it.
  bool set = true;
  for (wchar_t c : text) {
    const std::wstring one(1, c);
    set = drawGlyphs(foundation::utf8FromWideLossy(one),
                     then(then(shape, AffineTransform::translation(x, baseline)), textFrame), color) &&
          set;
    x += runAdvance(one, run) * scale;
  }
  return set;
}

bool TextPainter::drawMText(const MText& text, double height, double widthFactor, double oblique,
                            const AffineTransform& toSheet,
                            const std::function<graphics::Color(const TextRun&)>& colorOf, const std::wstring* contents,
                            const graphics::Color* mask) {
  if (!(height > 0) || !std::isfinite(height)) return true;
  const std::vector<TextParagraph> paragraphs = mtextParagraphs(contents != nullptr ? *contents : text.contents, height,
                                                                widthFactor > 0 ? widthFactor : 1, oblique);
  const double wrapWidth = mtextColumnWidth(text);

  std::vector<Line> lines;
  for (const TextParagraph& paragraph : paragraphs) {
    lines.emplace_back();
    lines.back().newColumn = paragraph.newColumn;
    lines.back().alignment = paragraph.alignment;
    for (const TextRun& run : paragraph.runs) {
      const auto place = [&](Piece piece) {
        Line& line = lines.back();
        const double x = line.pieces.empty() ? 0 : line.pieces.back().x + line.pieces.back().width;
        if (wrapWidth > 0 && !line.pieces.empty() && !piece.text.empty() && x + piece.inked > wrapWidth * 1.0001) {
          lines.emplace_back();
          lines.back().alignment = paragraph.alignment;
        }
        Line& target = lines.back();
        const double at = target.pieces.empty() ? 0 : target.pieces.back().x + target.pieces.back().width;
        if (piece.text.empty()) {  // a tab: to the next stop
          const double stop = kTabStop * run.height;
          piece.width = piece.inked = stop * (std::floor(at / stop) + 1) - at;
        }
        if (!std::isfinite(piece.width)) piece.width = piece.inked = 0;
        if (!target.pieces.empty() && target.pieces.back().run == &run && run.stack == TextRun::Stack::none &&
            !target.pieces.back().text.empty() && !piece.text.empty()) {
          target.pieces.back().text += piece.text;  // one piece a run and line: drawn in one go
          target.pieces.back().width += piece.width;
          target.pieces.back().inked = target.pieces.back().width - piece.width + piece.inked;
        } else {
          piece.x = at;
          target.pieces.push_back(std::move(piece));
        }
        target.width = target.pieces.back().x + target.pieces.back().inked;
        target.height = std::max(target.height, run.height);
      };
      if (run.stack != TextRun::Stack::none) {
        const double w = stackPlace(run).width;
        place({&run, run.text + run.below, 0, w, w});
        continue;
      }
      for (std::wstring& part : wrapPieces(run.text)) {
        if (part == L"\t") {
          place({&run, {}, 0, 0, 0});
          continue;
        }
        const double w = runAdvance(part, run);
        std::size_t kept = part.size();
        while (kept > 0 && (part[kept - 1] == L' ' || part[kept - 1] == L'\u00A0')) --kept;
        const double inked = kept == part.size() ? w : runAdvance(part.substr(0, kept), run);
        place({&run, std::move(part), 0, w, inked});
      }
    }
  }
  if (lines.empty()) return true;
  for (Line& line : lines) {
    if (line.height == 0) line.height = height;
  }

  std::vector<MTextLineBox> boxes;
  boxes.reserve(lines.size());
  for (const Line& line : lines) boxes.push_back({line.height, line.newColumn});
  const MTextColumnLayout layout = layOutMTextLines(text, boxes, height);

  const int attachment = text.attachment >= 1 && text.attachment <= 9 ? text.attachment : 1;
  const int across = (attachment - 1) % 3, row = (attachment - 1) / 3;
  const double frameWidth = layout.frameWidth, frameHeight = layout.frameHeight;
  // The frame's left edge from the location, when the text has a frame.
  const double left = across == 0 ? 0 : across == 1 ? -frameWidth / 2 : -frameWidth;
  const double top = row == 0 ? 0 : row == 1 ? frameHeight / 2 : frameHeight;
  const AffineTransform textFrame = onSheet(cad::textFrame(text.location, text.rotation, text.normal), toSheet);
  double widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  const auto lineStart = [&](const Line& line, int column) {
    return mtextLineStart(layout, attachment, column, line.width, widest, line.alignment);
  };

  if (mask != nullptr) {
    // The text's box, its frame's width where it has one, grown by the border around it.
    double x0 = left, x1 = left + frameWidth;
    if (frameWidth <= 0) {
      x0 = 0, x1 = 0;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        x0 = std::min(x0, lineStart(lines[i], layout.lines[i].column));
        x1 = std::max(x1, lineStart(lines[i], layout.lines[i].column) + lines[i].width);
      }
    }
    const double border = std::clamp(text.backgroundScaleFactor, 1.0, 5.0) * height - height;
    graphics::BezierPath box;
    box.moveTo(textFrame.apply(graphics::Point{x0 - border, top + border}));
    box.lineTo(textFrame.apply(graphics::Point{x1 + border, top + border}));
    box.lineTo(textFrame.apply(graphics::Point{x1 + border, top - frameHeight - border}));
    box.lineTo(textFrame.apply(graphics::Point{x0 - border, top - frameHeight - border}));
    box.close();
    chargeWork(Work::fillPoint, 5);
    if (std::isfinite(x1 - x0) && std::isfinite(top - frameHeight)) context_.fillPath(box, *mask);
  }

  bool set = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const double x0 = lineStart(line, layout.lines[i].column), baseline = top + layout.lines[i].baseline;
    for (const Piece& piece : line.pieces) {
      const TextRun& run = *piece.run;
      const graphics::Color color = colorOf(run);
      const double x = x0 + piece.x;
      if (reach_ != nullptr) {
        reach_->add(textFrame.apply(graphics::Point{x, baseline}));
        reach_->add(textFrame.apply(graphics::Point{x + piece.width, baseline + run.height}));
      }
      if (run.stack != TextRun::Stack::none) {
        const StackPlace at = stackPlace(run);
        set = drawRun(run.text, run, kStackScale, x + at.topX, baseline + at.topY, textFrame, color) && set;
        set = drawRun(run.below, run, kStackScale, x + at.belowX, baseline + at.belowY, textFrame, color) && set;
        if (run.stack == TextRun::Stack::bar) {
          drawRule(x, x + at.width, baseline + 0.5 * run.height, run.height, textFrame, color);
        } else if (run.stack == TextRun::Stack::diagonal) {
          const double slashX = x + at.belowX - 0.4 * run.height;
          graphics::BezierPath slash;
          slash.moveTo(textFrame.apply(graphics::Point{slashX + 0.05 * run.height, baseline - 0.2 * run.height}));
          slash.lineTo(textFrame.apply(graphics::Point{slashX + 0.35 * run.height, baseline + 1.15 * run.height}));
          slash.lineWidth =
              kRuleWidth * run.height * std::sqrt(std::fabs(textFrame.a * textFrame.d - textFrame.b * textFrame.c));
          chargeWork(Work::segment, 1.5);
          context_.strokePath(slash, color);
        }
      } else {
        set = drawRun(piece.text, run, 1, x, baseline, textFrame, color) && set;
      }
      // The last piece of a line is ruled to its ink; the blanks between words are ruled with them.
      const double end = x + (&piece == &line.pieces.back() ? piece.inked : piece.width);
      if (run.underline) drawRule(x, end, baseline + kUnderline * run.height, run.height, textFrame, color);
      if (run.overline) drawRule(x, end, baseline + kOverline * run.height, run.height, textFrame, color);
      if (run.strikeThrough) drawRule(x, end, baseline + kStrikeThrough * run.height, run.height, textFrame, color);
    }
  }
  return set;
}

}  // namespace cad::render
