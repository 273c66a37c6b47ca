/*
 * Chooses a PDF device medium for a sheet by trying candidates and judging each by the paper size
 * the settings report once it is set. Every decision is logged on the command line.
 * vexBatchSelectMedia tries three sources in turn: media whose names contain the paper's name
 * (preferred borderless state first), then the host's closest-size pick, then a built exact metric
 * name. vexBatchSelectMediumHolding instead picks the smallest medium at least as large as a given
 * size, over three passes that widen which names qualify. Trying a candidate means setting it in
 * the settings, so a rejected one stays there until the next set.
 */
#include "plot/media_selection.h"

#include <array>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "cad/base/command_line.h"
#include "cad/db/plot_settings.h"
#include "cad/plot/plot_settings_validator.h"

namespace {

// Used both for equal sizes and as slack when a medium must hold a size. For example, a 296.95 mm
// side counts as 297.
constexpr double kMediaTolerance = 0.1;  // mm

// A lowercased name containing any of these counts as borderless.
constexpr std::array<std::wstring_view, 4> kBorderlessMarks = {L"full_bleed", L"full bleed", L"fullbleed",
                                                               L"borderless"};

std::wstring lowercase(std::wstring_view text) {
  std::wstring out(text);
  // Per-character towlower, following the current C locale.
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return out;
}

bool isBorderless(const std::wstring& lowerName) {
  for (std::wstring_view mark : kBorderlessMarks) {
    if (lowerName.find(mark) != std::wstring::npos) return true;
  }
  return false;
}

std::wstring fixed2(double value) {
  wchar_t text[64];
  // Two decimals, as the device names write sizes: 297 gives 297.00.
  std::swprintf(text, 64, L"%.2f", value);
  return text;
}

// Sets the medium and keeps it only when it has the paper's size; a rejected one is traced.
bool tryMedium(cad::PlotSettingsValidator* validator, cad::PlotSettings* settings, const std::wstring& medium,
               const VexBatchPrintPaperSpec& paper) {
  const cad::ErrorStatus status = validator->setCanonicalMediaName(settings, medium.c_str());
  // Success needs both the host accepting the name and the resulting size matching. A name that
  // sets cleanly but has the wrong size still returns false.
  if (status == cad::eOk && vexBatchMediaMatchesPaper(settings, paper)) return true;
  double width = 0, height = 0;
  // An unreadable size is logged as 0x0.
  if (settings->getPlotPaperSize(width, height) != cad::eOk) width = height = 0;
  cad::acutPrintf(L"\nDUZOZAREDMEDIA rejected=%ls request=%ls actual=%.4fx%.4f status=%d", medium.c_str(),
                  paper.name.c_str(), width, height, static_cast<int>(status));
  return false;
}

// The device's metric name for the paper: "A3" is "ISO_A3_(297.00_x_420.00_MM)". A name that carries its size
// already (a whole layout's paper is named by its own medium, "A4_(210.00_x_297.00_MM)" as some programs write
// it) gets no second one.
std::wstring exactMediumName(const VexBatchPrintPaperSpec& paper) {
  const std::wstring lower = lowercase(paper.name);
  // For example, "A3" with sides 297 and 420 is neither sized nor a series name, so it becomes
  // ISO_A3_(297.00_x_420.00_MM). A sized ANSI_ name is kept as it is. An unsized ANSI_ name still
  // gets the ISO_ prefix.
  const bool sized = lower.ends_with(L"_mm)") || lower.ends_with(L"_inches)");
  const bool series = lower.starts_with(L"iso_") || (sized && lower.starts_with(L"ansi_"));
  const std::wstring name = series ? paper.name : L"ISO_" + paper.name;
  return sized ? name : name + L"_(" + fixed2(paper.shortSide) + L"_x_" + fixed2(paper.longSide) + L"_MM)";
}

}  // namespace

bool vexBatchMediaMatchesPaper(const cad::PlotSettings* settings, const VexBatchPrintPaperSpec& paper) {
  if (settings == nullptr) return false;
  double width = 0, height = 0;
  if (settings->getPlotPaperSize(width, height) != cad::eOk) return false;
  if (!std::isfinite(width) || !std::isfinite(height)) return false;
  // The negated comparison also rejects NaN sides.
  if (!(paper.shortSide > 0) || !(paper.longSide > 0)) return false;
  // Sides are compared sorted, so a 420×297 landscape medium matches A3 paper of 297 and 420.
  return std::fabs(std::fmin(width, height) - paper.shortSide) <= kMediaTolerance &&
         std::fabs(std::fmax(width, height) - paper.longSide) <= kMediaTolerance;
}

bool vexBatchMediumHolds(const cad::PlotSettings* settings, double width, double height) {
  double mw = 0, mh = 0;
  if (settings == nullptr || settings->getPlotPaperSize(mw, mh) != cad::eOk) return false;
  // Unlike the match check, this compares without swapping sides. A 420×297 medium holds 400×290
  // but not 290×400.
  return mw + kMediaTolerance >= width && mh + kMediaTolerance >= height;
}

cad::ErrorStatus vexBatchSelectMediumHolding(cad::PlotSettingsValidator* validator, cad::PlotSettings* settings,
                                             double width, double height, cad::PlotPaperUnits units) {
  if (validator == nullptr || settings == nullptr) return kVexBatchNoMediumFits;
  std::vector<std::wstring> media;
  // A failed listing leaves no candidates, so every pass finds nothing and the function reports no
  // fit.
  if (validator->canonicalMediaNameList(settings, media) != cad::eOk) media.clear();
  const wchar_t* unitMark = units == cad::PlotPaperUnits::kInches ? L"_inches)" : L"_mm)";
  // The paper itself in any unit first (an A4 sheet of an inch layout is A4), then the smallest that holds it.
  for (int pass = 0; pass < 3; ++pass) {
    const bool exactOnly = pass == 0, inUnits = pass == 1;
    const std::wstring* best = nullptr;
    double bestArea = 0;
    bool bestBorderless = false;
    for (const std::wstring& medium : media) {
      const std::wstring lower = lowercase(medium);
      if (inUnits && !lower.ends_with(unitMark)) continue;
      // Each candidate is set in the settings so its size can be read back.
      if (medium.empty() || validator->setCanonicalMediaName(settings, medium.c_str()) != cad::eOk) continue;
      double mw = 0, mh = 0;
      if (!vexBatchMediumHolds(settings, width, height) || settings->getPlotPaperSize(mw, mh) != cad::eOk) continue;
      if (exactOnly && !(std::fabs(mw - width) <= kMediaTolerance && std::fabs(mh - height) <= kMediaTolerance)) {
        continue;
      }
      const double area = mw * mh;
      const bool borderless = isBorderless(lower);
      // The smallest area wins. At equal area a borderless name replaces a natural one; otherwise
      // the earlier listed medium stays.
      if (best == nullptr || area < bestArea || (area == bestArea && borderless && !bestBorderless)) {
        best = &medium;
        bestArea = area;
        bestBorderless = borderless;
      }
    }
    // The winner is set again because the scan left the last candidate tried in the settings. If
    // that set fails, the next pass is tried.
    if (best != nullptr && validator->setCanonicalMediaName(settings, best->c_str()) == cad::eOk) {
      cad::acutPrintf(L"\nDUZOZAREDMEDIA holds=%.2fx%.2f medium=%ls set=0", width, height, best->c_str());
      return cad::eOk;
    }
  }
  cad::acutPrintf(L"\nDUZOZAREDMEDIA none_holds=%.2fx%.2f count=%ld", width, height, static_cast<long>(media.size()));
  return kVexBatchNoMediumFits;
}

cad::ErrorStatus vexBatchSelectMedia(cad::PlotSettingsValidator* validator, cad::PlotSettings* settings,
                                     const VexBatchPrintPaperSpec& paper, bool landscape, bool preferBorderless) {
  if (validator == nullptr || settings == nullptr) return kVexBatchNoMediumFits;

  std::vector<std::wstring> listed;
  const cad::ErrorStatus listStatus = validator->canonicalMediaNameList(settings, listed);
  std::vector<std::wstring> media;
  if (listStatus == cad::eOk) {
    // Empty names are dropped. A failed listing leaves no candidates, and the search falls through
    // to the closest-size step.
    for (std::wstring& name : listed) {
      if (!name.empty()) media.push_back(std::move(name));
    }
  }

  const std::wstring request = lowercase(paper.name);
  if (!request.empty()) {
    // Two passes: media in the preferred borderless state first, then the others. Matching is by
    // substring, so a request of a3 hits every name containing a3, and tryMedium's size check
    // decides.
    for (const bool borderlessPass : {preferBorderless, !preferBorderless}) {
      for (const std::wstring& medium : media) {
        const std::wstring lower = lowercase(medium);
        if (lower.find(request) == std::wstring::npos || isBorderless(lower) != borderlessPass) continue;
        if (!tryMedium(validator, settings, medium, paper)) continue;
        cad::acutPrintf(borderlessPass ? L"\nDUZOZAREDMEDIA request=%ls borderless=%ls set=0"
                                       : L"\nDUZOZAREDMEDIA request=%ls natural=%ls set=0",
                        paper.name.c_str(), medium.c_str());
        return cad::eOk;
      }
    }
  }

  // The closest-size search gets the paper in the requested orientation, for example A4 landscape
  // as 297×210. Its pick is then checked with sides sorted.
  const double width = landscape ? paper.longSide : paper.shortSide;
  const double height = landscape ? paper.shortSide : paper.longSide;
  const cad::ErrorStatus closest =
      validator->setClosestMediaName(settings, width, height, cad::PlotPaperUnits::kMillimeters, true);
  // The closest pick is kept, without a log line, only when its size matches. Otherwise the built
  // exact name is tried.
  if (closest == cad::eOk && vexBatchMediaMatchesPaper(settings, paper)) return cad::eOk;

  const std::wstring exact = exactMediumName(paper);
  if (tryMedium(validator, settings, exact, paper)) {
    cad::acutPrintf(L"\nDUZOZAREDMEDIA request=%ls closest=%d exact=%ls set=0", paper.name.c_str(),
                    static_cast<int>(closest), exact.c_str());
    return cad::eOk;
  }

  cad::acutPrintf(L"\nDUZOZAREDMEDIA no_exact_size request=%ls %.2fx%.2f closest=%d list=%d count=%ld",
                  paper.name.c_str(), paper.shortSide, paper.longSide, static_cast<int>(closest),
                  static_cast<int>(listStatus), static_cast<long>(media.size()));
  // Reached when the list, the closest pick and the exact name all failed. The log carries both
  // statuses and the candidate count.
  return kVexBatchNoMediumFits;
}
