/*
 * Builds small PDF files for tests from numbered object bodies, renders one page of a PDF to a
 * grayscale raster with the pdftoppm program, and measures the ink in such rasters. PdfBuilder
 * keeps bodies in a list whose 1-based position is the object number. reserve hands out a number
 * before its body can be written, so pdfWithPages can make the catalog and page tree first, add
 * pages that point back at them, and fill them in with set before build. renderPage writes into a
 * temporary folder and reads the PGM back, and inkBounds and inkDifference then work on the
 * Raster. External programs are found on PATH by programPath.
 */
#include "pdf_fixture.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cadhost_run.h"
#include "pdf_objects.h"
#include "temp_folder.h"

namespace pdf_test {

// Names are sorted because directory_iterator gives no fixed order, so tests can compare whole
// lists; the iterator throws filesystem_error if the folder cannot be opened.
std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One check after the write covers both a file that failed to open and a failed write; on
  // success the file holds exactly these bytes.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened or is empty gives an empty string rather than an exception.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Numbers start at 1: after the first push the size is 1, which is that object's number.
int PdfBuilder::add(std::string body) {
  bodies_.push_back(std::move(body));
  return static_cast<int>(bodies_.size());
}

// The body null holds the place so the number can be used in references before set writes the real
// body.
int PdfBuilder::reserve() {
  return add("null");
}

void PdfBuilder::set(int number, std::string body) {
  // at() throws out_of_range for a number never handed out, such as 0.
  bodies_.at(static_cast<std::size_t>(number - 1)) = std::move(body);
}

// /Length counts only the data bytes, not the newlines around stream and endstream; data "0 g"
// gives /Length 3.
int PdfBuilder::addStream(const std::string& dictionary, const std::string& data) {
  return add("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
             "\nendstream");
}

// root is the object number of the catalog.
std::string PdfBuilder::build(int root) const { return pdfOfObjects(bodies_, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", root); }

// Objects come out as catalog 1, tree 2, middle 3 when middleKeys is not empty, then each page's
// content stream followed by the page; with two pages and no middle the kids are "4 0 R 6 0 R ".
std::string pdfWithPages(const std::vector<PageSpec>& pages, const std::string& treeKeys,
                         const std::string& middleKeys) {
  PdfBuilder pdf;
  const int catalog = pdf.reserve();
  const int tree = pdf.reserve();
  // Without middle keys the pages hang from the root tree, so each page's /Parent names the tree.
  const int middle = middleKeys.empty() ? tree : pdf.reserve();
  std::string kids;
  for (const PageSpec& spec : pages) {
    const int content = pdf.addStream("", spec.content);
    std::string page = "<< /Type /Page /Parent " + std::to_string(middle) + " 0 R /Contents " +
                       std::to_string(content) + " 0 R /Resources << >>";
    // Empty fields leave the key out of the page, so a value given in treeKeys or middleKeys is
    // inherited instead.
    if (!spec.mediaBox.empty()) page += " /MediaBox " + spec.mediaBox;
    if (!spec.cropBox.empty()) page += " /CropBox " + spec.cropBox;
    if (!spec.rotate.empty()) page += " /Rotate " + spec.rotate;
    kids += std::to_string(pdf.add(page + " >>")) + " 0 R ";
  }
  const std::string count = std::to_string(pages.size());
  // With a middle node it takes every page as a kid and becomes the root's only kid; both nodes
  // carry the same /Count, since /Count counts leaf pages.
  if (middle != tree) {
    pdf.set(middle, "<< /Type /Pages /Parent " + std::to_string(tree) + " 0 R /Kids [" + kids + "] /Count " +
                        count + " " + middleKeys + " >>");
    kids = std::to_string(middle) + " 0 R";
  }
  // treeKeys and middleKeys are pasted in as written, so they must already be PDF dictionary
  // syntax.
  pdf.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + count + " " + treeKeys + " >>");
  pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  return pdf.build(catalog);
}

std::string fillRect(double x, double y, double width, double height) {
  std::ostringstream out;
  // "0 g" sets a black fill before re and f fill the rectangle; numbers use the stream's default
  // six significant digits.
  out << "0 g " << x << ' ' << y << ' ' << width << ' ' << height << " re f\n";
  return out.str();
}

std::string deflate(const std::string& text) {
  std::string out;
  Pl_String sink("deflated", nullptr, out);
  Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
  flate.writeString(text);
  // finish() flushes the deflater's last bytes into out; the result is zlib data suitable for a
  // /FlateDecode stream.
  flate.finish();
  return out;
}

std::string programPath(const std::string& name) {
  const char* path = getenv("PATH");
  // Without PATH only /usr/bin and /bin are searched.
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + name;
    // Empty PATH entries are skipped rather than read as the current folder; an empty return means
    // no executable was found.
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

namespace {

// A binary PGM ("P5", maximum 255) as pdftoppm writes it.
Raster readPgm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Consumes the one whitespace byte after the maximum, since pixel bytes start right after it and
  // >> would skip pixels that look like whitespace.
  in.get();
  Raster raster;
  if (magic != "P5" || width <= 0 || height <= 0 || maximum != 255) return raster;
  raster.gray.resize(static_cast<std::size_t>(width) * height);
  in.read(reinterpret_cast<char*>(raster.gray.data()), static_cast<std::streamsize>(raster.gray.size()));
  // A short read also gives an empty Raster, which is why width and height are set only after the
  // full read.
  if (!in) return {};
  raster.width = width;
  raster.height = height;
  return raster;
}

}  // namespace

// At 72 dpi one pixel is one PDF unit, so inkBounds can take regions in page coordinates;
// -singlefile makes pdftoppm write prefix.pgm with no page number added.
Raster renderPage(const std::string& pdfPath, int page) {
  TempFolder folder("quodl-pdf-render");
  const std::string prefix = folder / "page";
  const std::string number = std::to_string(page);
  const CadhostRun run = runProgram(programPath("pdftoppm"),
                                    {"-gray", "-r", "72", "-f", number, "-l", number, "-singlefile", pdfPath, prefix},
                                    "", RunOptions{});
  if (run.exitStatus != 0) return {};
  return readPgm(readFile(prefix + ".pgm"));
}

// The region and the result use PDF coordinates with the origin at the bottom left, while raster
// rows count from the top; with height 100 and a region at y 10, height 20, rows 70 to 89 are
// scanned.
std::optional<graphics::PdfRect> inkBounds(const Raster& raster, std::optional<graphics::PdfRect> region) {
  const graphics::PdfRect area = region.value_or(graphics::PdfRect{0, 0, double(raster.width), double(raster.height)});
  const int firstColumn = std::max(0, static_cast<int>(area.x));
  const int lastColumn = std::min(raster.width, static_cast<int>(area.x + area.width));
  const int firstRow = std::max(0, raster.height - static_cast<int>(area.y + area.height));
  const int lastRow = std::min(raster.height, raster.height - static_cast<int>(area.y));
  // Start values lie outside every pixel, so the first ink pixel sets all four, and right stays -1
  // only when no ink is found.
  int left = raster.width, right = -1, top = raster.height, bottom = -1;
  for (int row = firstRow; row < lastRow; ++row) {
    for (int column = firstColumn; column < lastColumn; ++column) {
      if (!raster.ink(column, row)) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (right < 0) return std::nullopt;
  // With height 100, ink in columns 5 to 9 and rows 70 to 79 gives {5, 20, 5, 10}.
  return graphics::PdfRect{double(left), double(raster.height - 1 - bottom), double(right - left + 1),
                           double(bottom - top + 1)};
}

int inkDifference(const Raster& a, const Raster& b) {
  // -1 marks rasters of different sizes, apart from a count of 0.
  if (a.width != b.width || a.height != b.height) return -1;
  int differing = 0;
  for (int row = 0; row < a.height; ++row) {
    for (int column = 0; column < a.width; ++column) differing += a.ink(column, row) != b.ink(column, row);
  }
  return differing;
}

bool qpdfChecks(const std::string& pdfPath) {
  // True only when qpdf --check exits with status 0.
  return runProgram(programPath("qpdf"), {"--check", pdfPath}, "", RunOptions{}).exitStatus == 0;
}

}  // namespace pdf_test
