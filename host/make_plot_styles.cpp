// Writes plot-style tables into a folder:
//   make_plot_styles FOLDER          the tables cadhost ships (support/Plot Styles in the source tree)
//   make_plot_styles --lite FOLDER   the plug-in's monochrome 0.05 mm table (laid into its bundle's resources)
// cadhost ships the tables every installation of the host has, with what their names mean, and colour.ctb:
// acad.ctb/.stb and colour.ctb plot every colour as it is, monochrome.ctb/.stb black, Grayscale.ctb the grey of
// each colour, Screening N%.ctb every colour at N % ink; Fill Patterns.ctb keeps the colours (its fills plot
// solid here). All keep each object's lineweight. NUVOLK-Lite-Mono-005-v1.ctb plots every colour black at 0.05 mm.
// The same tables always give the same bytes, so an installed copy can be recognised by its content.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cad/plot/plot_style_table.h"
#include "cad/render/colors.h"

namespace {

constexpr char kUsage[] = R"(Usage: make_plot_styles [--lite] FOLDER

Writes plot-style tables into FOLDER, which must exist:
  make_plot_styles FOLDER          the tables cadhost ships in host/support/Plot Styles, all keeping each
                                   object's lineweight: acad.ctb, acad.stb and colour.ctb (every colour as
                                   it is), monochrome.ctb and monochrome.stb (every colour black),
                                   Grayscale.ctb (the grey of each colour), Screening 100%.ctb, 75%, 50%
                                   and 25% (every colour at that much ink), Fill Patterns.ctb (the colours
                                   as they are)
  make_plot_styles --lite FOLDER   NUVOLK-Lite-Mono-005-v1.ctb (every colour black at 0.05 mm), which the
                                   build lays into the plug-in's bundle
The same tables always give the same bytes.
)";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool lite = arguments.size() == 2 && arguments[0] == "--lite";
  // A word that looks like an option is never taken for the folder.
  if ((arguments.size() != 1 && !lite) || arguments.back().empty() || arguments.back()[0] == '-') {
    std::fprintf(stderr, "usage: make_plot_styles [--lite] FOLDER\nTry make_plot_styles --help.\n");
    return 2;
  }
  std::vector<std::pair<const char*, cad::PlotStyleTable>> tables;
  if (lite) {
    cad::PlotStyleTable mono = cad::PlotStyleTable::colorDependent(L"Every colour plots black at 0.05 mm");
    for (cad::PlotStyle& style : mono.styles) {
      style.color = cad::PenColor{0, 0, 0};
      style.lineweight = 0.05;
    }
    tables.emplace_back("NUVOLK-Lite-Mono-005-v1.ctb", std::move(mono));
  } else {
    cad::PlotStyleTable monochrome = cad::PlotStyleTable::colorDependent(L"Every colour plots black");
    for (cad::PlotStyle& style : monochrome.styles) style.color = cad::PenColor{0, 0, 0};
    tables.emplace_back("monochrome.ctb", std::move(monochrome));
    tables.emplace_back("colour.ctb", cad::PlotStyleTable::colorDependent(L"Every colour plots as it is"));
    tables.emplace_back("acad.ctb", cad::PlotStyleTable::colorDependent(L"Every colour plots as it is"));
    tables.emplace_back("acad.stb", cad::PlotStyleTable::named(L"Every object plots as it is"));
    cad::PlotStyleTable monochromeNamed = cad::PlotStyleTable::named(L"Every object plots black");
    for (cad::PlotStyle& style : monochromeNamed.styles) style.color = cad::PenColor{0, 0, 0};
    tables.emplace_back("monochrome.stb", std::move(monochromeNamed));
    cad::PlotStyleTable grayscale = cad::PlotStyleTable::colorDependent(L"Every colour plots as its grey");
    for (int index = 1; index <= cad::PlotStyleTable::kColorCount; ++index) {
      const cad::PenColor c = cad::render::aciColor(index);
      const auto grey = static_cast<std::uint8_t>(std::lround(0.30 * c.red + 0.59 * c.green + 0.11 * c.blue));
      grayscale.styles[index - 1].color = cad::PenColor{grey, grey, grey};
    }
    tables.emplace_back("Grayscale.ctb", std::move(grayscale));
    for (const auto& [name, screen] : {std::pair{"Screening 100%.ctb", 100}, std::pair{"Screening 75%.ctb", 75},
                                       std::pair{"Screening 50%.ctb", 50}, std::pair{"Screening 25%.ctb", 25}}) {
      cad::PlotStyleTable screening =
          cad::PlotStyleTable::colorDependent(L"Every colour plots at " + std::to_wstring(screen) + L"% ink");
      for (cad::PlotStyle& style : screening.styles) style.screen = screen;
      tables.emplace_back(name, std::move(screening));
    }
    tables.emplace_back("Fill Patterns.ctb",
                        cad::PlotStyleTable::colorDependent(L"Every colour plots as it is; fills plot solid"));
  }
  const std::string& folder = arguments.back();
  for (const auto& [name, table] : tables) {
    const foundation::FileResult written = cad::writePlotStyleTable(table, folder + "/" + name);
    if (!written) {
      std::fprintf(stderr, "%s\n", written.error.c_str());
      return 1;
    }
  }
  return 0;
}
