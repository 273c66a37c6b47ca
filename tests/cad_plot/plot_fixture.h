#pragma once
// A fresh stand-in host per test with per-user folders of its own, a plot-styles folder, and a drawing whose
// layouts plot: "Model" with a 400 × 200 rectangle, "Sheet A3" on a full-bleed A3 sheet and "Sheet A4" on
// A4 portrait (a medium the PDF device does not have under that name); or cadhost run in a folder of the test's.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/db/database.h"
#include "cad/db/plot_settings.h"
#include "cadhost_run.h"
#include "temp_folder.h"

namespace plottest {

class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  cad::Layout& layout(const std::wstring& name) const;
  // Settings copied from a layout and switched to the PDF device, as a plot would prepare them.
  std::unique_ptr<cad::PlotSettings> pdfSettings(const std::wstring& layoutName) const;
  // Writes a plot-style table of that name into the plot-styles folder.
  void addStyleTable(const std::string& name) const;

  std::unique_ptr<TempFolder> folder_;
  std::string stylesFolder_;
  std::unique_ptr<cad::Database> db_;
};

// cadhost run as a person runs it, in the test's own folder with its per-user folders inside it.
class CadhostTest : public ::testing::Test {
 protected:
  explicit CadhostTest(std::string_view folderName) : folder_(folderName) {}
  // cadhost on `drawing` with `script` on standard input.
  CadhostRun cadhost(const std::string& drawing, const std::string& script) const;

  TempFolder folder_;
};

// A greyscale rendering of a one-page PDF, rows from the top.
struct Raster {
  int width = 0, height = 0;
  double dpi = 0;
  std::string grey;
  unsigned char at(int x, int y) const { return static_cast<unsigned char>(grey[std::size_t(y) * width + x]); }
  // Millimetres from the page's left and bottom edges.
  struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  // The box of the inked pixels (darker than mid-grey) within `within`; false when none is inked there.
  bool inkBox(const Box& within, Box& ink) const;
};
// Page 1 of a PDF at `dpi` dots an inch; empty when pdftoppm cannot render it.
Raster rendered(const std::string& pdf, int dpi = 72);

// One page's boxes and rotation as pdfinfo reports them.
struct PageBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int rotation = 0;
};
// Every page of a PDF; empty when pdfinfo cannot read it.
std::vector<PageBox> pageBoxes(const std::string& pdf);

}  // namespace plottest
