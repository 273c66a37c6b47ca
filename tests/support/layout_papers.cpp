/*
 * Supports the plotting tests with papers, drawings and page measurements. layoutPapers lists
 * papers with their expected outcome and medium. layoutPaperDrawing writes a minimal DXF whose
 * paper-space layout "Sheet" carries that paper and two diagonal lines. plottedPages asks pdfinfo
 * for each page's size and rotation, renders each page to greyscale PGM with pdftoppm, and inkOf
 * measures the box of darker pixels in millimetres.
 */
#include "layout_papers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "cadhost_run.h"
#include "test_files.h"

namespace {

using Outcome = LayoutPaper::Outcome;

// %.6g keeps at most six significant digits and no trailing zeros, so 1261 is written "1261" and
// 0.2 is written "0.2".
std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The box covering every pixel darker than white in a greyscale PGM: its size and its distance from each edge of
// the picture (mm).
bool inkOf(const std::string& pgm, double mmPerPixel, PlottedPage& page) {
  std::istringstream in(fileBytes(pgm));
  std::string magic;
  int w = 0, h = 0, maximum = 0;
  in >> magic >> w >> h >> maximum;
  // Skips the single whitespace byte that separates the PGM header from its raster.
  in.get();
  // Only binary greyscale with a maximum of 255 is accepted. Any other header, or a short raster,
  // makes the function return false.
  if (magic != "P5" || w <= 0 || h <= 0 || maximum != 255) return false;
  std::string grey(static_cast<std::size_t>(w) * h, '\0');
  in.read(grey.data(), static_cast<std::streamsize>(grey.size()));
  if (!in) return false;
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Values of 250 and above count as white, so nearly white edge pixels do not widen the box.
      if (static_cast<unsigned char>(grey[static_cast<std::size_t>(y) * w + x]) >= 250) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  // With ink from column 10 to column 19 at 20 dpi (1.27 mm a pixel), the width is 10 × 1.27 =
  // 12.7 mm. A blank page gives zero width and height and leaves the margins as they were.
  page.inkWidth = x1 < 0 ? 0 : (x1 - x0 + 1) * mmPerPixel;
  page.inkHeight = y1 < 0 ? 0 : (y1 - y0 + 1) * mmPerPixel;
  if (x1 >= 0) {
    page.inkLeft = x0 * mmPerPixel;
    page.inkRight = (w - 1 - x1) * mmPerPixel;
    page.inkTop = y0 * mmPerPixel;
    page.inkBottom = (h - 1 - y1) * mmPerPixel;
  }
  return true;
}

}  // namespace

const std::vector<LayoutPaper>& layoutPapers() {
  // Each entry gives the paper, the outcome and, when plotted, the medium expected; for example,
  // the 630 × 297 lengthened A3 is expected on an 841 × 594 page.
  static const std::vector<LayoutPaper> papers = {
      {"standard A3", 420, 297, Outcome::kPlotted, 420, 297},
      {"standard A4 portrait", 210, 297, Outcome::kPlotted, 210, 297},
      {"lengthened A3", 630, 297, Outcome::kPlotted, 841, 594},
      {"lengthened A2", 743, 420, Outcome::kPlotted, 841, 594},
      {"lengthened A1", 1261, 594, Outcome::kPlotted, 1682, 1189},
      {"custom portrait", 900, 1300, Outcome::kPlotted, 1189, 1682},
      {"custom strip 460", 460, 320, Outcome::kPlotted, 594, 420},
      {"custom strip 900", 900, 320, Outcome::kPlotted, 1189, 841},
      {"custom strip 1340", 1340, 320, Outcome::kPlotted, 1682, 1189},
      {"custom strip 1780", 1780, 320, Outcome::kPlotted, 2378, 1682},
      {"larger than every medium", 2500, 1800, Outcome::kTooLarge, 0, 0},
      {"zero width", 0, 297, Outcome::kDamaged, 0, 0},
      {"negative width", -420, 297, Outcome::kDamaged, 0, 0},
      {"tiny", 0.2, 0.2, Outcome::kDamaged, 0, 0},
  };
  return papers;
}

std::string paperSizeText(double width, double height) {
  char text[96];
  std::snprintf(text, sizeof text, "%g x %g mm", width, height);
  return text;
}

std::string layoutPaperDrawing(double width, double height) {
  const std::string w = number(width), h = number(height);
  // The medium name is built from the same number text as the sizes, so 743 × 420 gives
  // "Custom_(743_x_420_MM)".
  const std::string medium = "Custom_(" + w + "_x_" + h + "_MM)";
  // Both lines sit in paper space, with group 67 set and owned by 1B, and join opposite corners of
  // the w × h paper, so a 1:1 plot inks exactly the paper's box.
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$TILEMODE\n70\n0\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n"
         "0\nBLOCK_RECORD\n5\n1F\n100\nAcDbSymbolTableRecord\n2\n*Model_Space\n"
         "0\nBLOCK_RECORD\n5\n1B\n100\nAcDbSymbolTableRecord\n2\n*Paper_Space\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n5\n30\n330\n1B\n100\nAcDbEntity\n67\n1\n8\n0\n10\n0\n20\n0\n11\n" + w + "\n21\n" + h + "\n"
         "0\nLINE\n5\n31\n330\n1B\n100\nAcDbEntity\n67\n1\n8\n0\n10\n0\n20\n" + h + "\n11\n" + w + "\n21\n0\n"
         "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
         "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_LAYOUT\n350\n1A\n"
         "0\nDICTIONARY\n5\n1A\n330\nC\n100\nAcDbDictionary\n3\nModel\n350\n22\n3\nSheet\n350\n1E\n"
         "0\nLAYOUT\n5\n22\n330\n1A\n100\nAcDbPlotSettings\n2\nDWG To PDF.pc3\n4\nISO_full_bleed_A3_(420.00_x_297.00_MM)"
         "\n44\n420\n45\n297\n70\n1024\n72\n1\n100\nAcDbLayout\n1\nModel\n71\n0\n330\n1F\n"
         "0\nLAYOUT\n5\n1E\n330\n1A\n100\nAcDbPlotSettings\n2\nDWG To PDF.pc3\n4\n" + medium +
         "\n44\n" + w + "\n45\n" + h + "\n70\n16\n72\n1\n74\n5\n75\n16\n100\nAcDbLayout\n1\nSheet\n71\n1\n330\n1B\n"
         "0\nENDSEC\n0\nEOF\n";
}

std::vector<PlottedPage> plottedPages(const std::string& pdf, int dotsPerInch) {
  constexpr double kMmPerPoint = 25.4 / 72;
  const int kDpi = dotsPerInch;
  std::vector<PlottedPage> pages;
  // The page range 1 to 100000 makes pdfinfo print one size line for each page.
  const CadhostRun info = runProgram("/usr/bin/pdfinfo", {"-f", "1", "-l", "100000", pdf}, "", RunOptions{});
  if (info.exitStatus != 0) return pages;
  for (const std::string& line : linesOf(info.output)) {
    int page = 0;
    double w = 0, h = 0;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf pts", &page, &w, &h) != 3) continue;
    int turn = 0;
    // Looks for the rotation line of the same page. turn is reset after each line that does not
    // match, so a page with no rotation line ends with 0.
    for (const std::string& rotation : linesOf(info.output)) {
      int at = 0;
      if (std::sscanf(rotation.c_str(), "Page %d rot: %d", &at, &turn) == 2 && at == page) break;
      turn = 0;
    }
    // A turn of 90 or 270 degrees swaps width and height; 0 and 180 leave them as they are.
    if (turn % 180 != 0) std::swap(w, h);
    // Converts points to millimetres; 841.89 pt × 25.4 / 72 ≈ 297 mm.
    PlottedPage plotted{w * kMmPerPoint, h * kMmPerPoint};
    const std::string prefix = pdf + ".ink";
    const CadhostRun render = runProgram("/usr/bin/pdftoppm",
                                         {"-gray", "-r", std::to_string(kDpi), "-f", std::to_string(page), "-l",
                                          std::to_string(page), "-singlefile", pdf, prefix},
                                         "", RunOptions{});
    // One pixel measures 25.4 / dpi mm. Any failed render or unreadable picture gives an empty
    // result, never a partial list of pages.
    if (render.exitStatus != 0 || !inkOf(prefix + ".pgm", 25.4 / kDpi, plotted)) {
      return {};
    }
    std::filesystem::remove(prefix + ".pgm");
    pages.push_back(plotted);
  }
  return pages;
}
