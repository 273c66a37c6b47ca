#include "cad/render/text_drawing.h"

#include <algorithm>
#include <cmath>

#include "cad/entities.h"
#include "cad/render/work_meter.h"
#include "cad/text_frame.h"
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
// Lines of a multiline text follow each other this many text heights apart.
constexpr double kLinePitch = 5.0 / 3.0;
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
// joins the words on either side into one piece.
std::vector<std::wstring> wrapPieces(const std::wstring& text) {
  std::vector<std::wstring> pieces;
  std::wstring current;
  bool inBlanks = false;
  for (wchar_t c : text) {
    const bool blank = c == L' ' || c == L'\t';
    const bool wide = graphics::isWideCharacter(static_cast<char32_t>(c));
    if ((!blank && inBlanks) || (wide && !current.empty())) {
      pieces.push_back(std::move(current));
      current.clear();
    }
    current.push_back(c == L'\t' ? L' ' : c);
    inBlanks = blank || wide;
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

struct Piece {
  const TextRun* run;
  std::wstring text;
  double x = 0, width = 0;
};

struct Line {
  std::vector<Piece> pieces;
  double width = 0;   // without the blanks at its end
  double height = 0;  // its tallest run's
};

}  // namespace

const graphics::Font& nominalTextFont() {
  static const graphics::Font font = graphics::Font::system(kNominalSize);
  return font;
}

double TextPainter::advance(const std::wstring& text, double height, double widthFactor) const {
  return lineWidth(foundation::utf8FromWideLossy(text)) * glyphScale(height) * widthFactor;
}

double TextPainter::lineWidth(const std::string& text) const {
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

bool TextPainter::drawText(const Text& text, const std::wstring& shown, double height, const AffineTransform& toSheet,
                           const graphics::Color& color, double styleOblique) {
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
    return drawGlyphs(utf8, then(then(AffineTransform::scaling(sx, sy), lean), place), color);
  }

  double x0 = 0, y0 = 0;  // the baseline's start in the text's frame
  if (h == 1 || h == 4) x0 = -width / 2;
  else if (h == 2) x0 = -width;
  if (h == 4 || v == 2) y0 = -height / 2;
  else if (v == 3) y0 = -height;
  else if (v == 1) y0 = nominalTextFont().descent() * sy;  // bottom: the descenders stand on the point
  const AffineTransform glyphs =
      then(then(AffineTransform::scaling(sx, sy), lean), AffineTransform::translation(x0, y0));
  return drawGlyphs(utf8, then(glyphs, place), color);
}

bool TextPainter::drawMText(const MText& text, double height, double widthFactor, const AffineTransform& toSheet,
                            const std::function<graphics::Color(const TextRun&)>& colorOf,
                            const std::wstring* contents) {
  if (!(height > 0) || !std::isfinite(height)) return true;
  const std::vector<TextParagraph> paragraphs =
      mtextParagraphs(contents != nullptr ? *contents : text.contents, height, widthFactor > 0 ? widthFactor : 1);
  const double wrapWidth = text.width > 0 && std::isfinite(text.width) ? text.width : 0;

  std::vector<Line> lines;
  for (const TextParagraph& paragraph : paragraphs) {
    lines.emplace_back();
    for (const TextRun& run : paragraph) {
      for (std::wstring& part : wrapPieces(run.text)) {
        const double w = advance(part, run.height, run.widthFactor);
        std::wstring trimmed = part;
        while (!trimmed.empty() && (trimmed.back() == L' ' || trimmed.back() == L'\u00A0')) trimmed.pop_back();
        const double inked = trimmed.size() == part.size() ? w : advance(trimmed, run.height, run.widthFactor);
        Line& line = lines.back();
        const double x = line.pieces.empty() ? 0 : line.pieces.back().x + line.pieces.back().width;
        if (wrapWidth > 0 && !line.pieces.empty() && x + inked > wrapWidth * 1.0001) {
          lines.emplace_back();
        }
        Line& target = lines.back();
        const double at = target.pieces.empty() ? 0 : target.pieces.back().x + target.pieces.back().width;
        if (!target.pieces.empty() && target.pieces.back().run == &run) {
          target.pieces.back().text += part;  // one piece a run and line: drawn in one go
          target.pieces.back().width += w;
        } else {
          target.pieces.push_back({&run, std::move(part), at, w});
        }
        target.width = at + inked;
        target.height = std::max(target.height, run.height);
      }
    }
  }
  if (lines.empty()) return true;
  for (Line& line : lines) {
    if (line.height == 0) line.height = height;
  }

  double total = lines[0].height;
  for (std::size_t i = 1; i < lines.size(); ++i) total += kLinePitch * lines[i].height;
  const int attachment = text.attachment >= 1 && text.attachment <= 9 ? text.attachment : 1;
  const int column = (attachment - 1) % 3, row = (attachment - 1) / 3;
  const double top = row == 0 ? 0 : row == 1 ? total / 2 : total;
  const AffineTransform textFrame = onSheet(cad::textFrame(text.location, text.rotation, text.normal), toSheet);

  double baseline = top - lines[0].height;
  bool set = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (i > 0) baseline -= kLinePitch * line.height;
    const double x0 = column == 0 ? 0 : column == 1 ? -line.width / 2 : -line.width;
    for (const Piece& piece : line.pieces) {
      const double scale = glyphScale(piece.run->height);
      const AffineTransform glyphs = then(AffineTransform::scaling(scale * piece.run->widthFactor, scale),
                                          AffineTransform::translation(x0 + piece.x, baseline));
      const std::string utf8 = foundation::utf8FromWideLossy(piece.text);
      set = drawGlyphs(utf8, then(glyphs, textFrame), colorOf(*piece.run)) && set;
    }
  }
  return set;
}

}  // namespace cad::render
