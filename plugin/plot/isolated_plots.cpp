/*
 * Plots each page on its own into a private temporary folder, then merges the one-page PDFs into a
 * single target. vexDuzozAredIsolatedPagesAndMerge checks the target name and creates the folder
 * as a work item that is removed on every return. It then plots the pages one by one through
 * vexDuzozAredDocument, all sharing one progress window. Only when every page was plotted and
 * nothing asked to stop does it call vexBatchMergeIsolatedPdfPages. That function writes the merge
 * into a work file, commits it and finalises it. Failures are reported through
 * gBatchPrintLastError, and the last-output global is restored whenever no merge succeeded.
 */
#include "plot/isolated_plots.h"

#include <cstdio>
#include <memory>

#include "cad/base/command_line.h"
#include "cad/plot/publish_engine.h"
#include "core/host_bridge.h"
#include "core/interface_text.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "foundation/work_file.h"
#include "graphics/pdf_document.h"
#include "graphics/pdf_writer.h"
#include "pdf/output_verification.h"
#include "pdf/work_file_names.h"
#include "plot/last_result.h"
#include "plot/output_commit.h"
#include "plot/page_preparation.h"
#include "plot/plot_run.h"
#include "plot/progress_controller.h"
#include "plot/queue_link.h"

namespace {

// An empty description becomes a fixed text, so every error message names some cause.
std::wstring orUnknown(const std::string& description) {
  return description.empty() ? L"unknown error" : vexBatchWideString(description);
}

std::string pageFileName(std::size_t number) {
  char name[32];
  // The width is a minimum, not a limit: page 7 gives page-0007.pdf, and page 12345 gives
  // page-12345.pdf.
  std::snprintf(name, sizeof name, "page-%04zu.pdf", number);
  return name;
}

bool mergePages(const std::vector<std::string>& paths, const foundation::WorkFile& work) {
  std::string reason;
  // The writer targets the work file's path, not the final name. Its error text is passed through
  // namingOutput together with both paths.
  std::unique_ptr<graphics::PdfWriter> writer = graphics::PdfWriter::create(work.path(), &reason);
  if (!writer) {
    gBatchPrintLastError = L"Cannot create isolated-page PDF merge target: " +
                           orUnknown(foundation::namingOutput(reason, work.path(), work.target()));
    return false;
  }
  for (const std::string& path : paths) {
    const std::unique_ptr<graphics::PdfDocument> document = graphics::PdfDocument::open(path);
    // A source must open and hold exactly one page. Anything else aborts the whole merge.
    const std::optional<graphics::PdfPage> page =
        document && document->pageCount() == 1 ? document->page(1) : std::nullopt;
    if (!page) {
      // An unclosed writer leaves nothing on disk.
      gBatchPrintLastError = L"Cannot reopen isolated plot page for merge";
      return false;
    }
    const graphics::PdfRect media = page->boxRect(graphics::PdfBox::media);
    // Brings any rotation, including a negative one, into 0..359. For example, -90 gives (-90 +
    // 360) % 360 = 270.
    const int angle = (page->rotationAngle() % 360 + 360) % 360;
    const bool turned = angle == 90 || angle == 270;
    // A page turned by 90 or 270 gets its width and height swapped, so a 595×842 media box rotated
    // 90 becomes an 842×595 page.
    const graphics::PdfRect upright{0, 0, turned ? media.height : media.width, turned ? media.width : media.height};
    writer->beginPage(upright);
    writer->saveGState();
    // Maps the source's media box onto the upright page box. The surrounding save and restore keep
    // this transform from reaching the next page.
    writer->concatCTM(page->drawingTransform(graphics::PdfBox::media, upright, 0, false));
    writer->drawPage(*page);
    writer->restoreGState();
    writer->endPage();
  }
  std::string error;
  // Only a successful close completes the merged file. A failure here returns before anything is
  // committed.
  if (!writer->close(&error)) {
    gBatchPrintLastError =
        L"Cannot write isolated-page merged PDF: " + orUnknown(foundation::namingOutput(error, work.path(), work.target()));
    return false;
  }
  return true;
}

}  // namespace

bool vexBatchMergeIsolatedPdfPages(const std::vector<std::wstring>& paths, const std::wstring& target) {
  // No pages means false with no error set.
  if (paths.empty()) return false;
  const std::string targetPath = vexBatchNSString(target);
  std::vector<std::string> sources;
  for (const std::wstring& path : paths) sources.push_back(vexBatchNSString(path));

  // The name is checked before anything is written, so a refused name leaves no work file behind.
  if (const std::optional<std::string> refusal = quodl::pdfOutputNameRefusal(targetPath)) {
    gBatchPrintLastError = vexBatchWideString(*refusal);
    return false;
  }
  // The merge is written under a work name and only moved into place by vexBatchCommitOutput.
  foundation::WorkFile work(targetPath, quodl::kMergeWorkPrefix, quodl::kWorkFileSuffix);
  if (!mergePages(sources, work)) return false;
  std::string committed;
  // committed receives the path actually written. Finalisation and the last-output global both use
  // that path, not targetPath.
  if (const foundation::FileResult put = vexBatchCommitOutput(work, committed); !put) {
    gBatchPrintLastError = L"Cannot commit isolated-page merged PDF: " + orUnknown(put.error);
    return false;
  }
  std::string error;
  // Finalisation is told how many sources there were, one page each.
  if (!quodl::finalizePdfOutput(committed, sources.size(), &error)) {
    gBatchPrintLastError = vexBatchWideString(error);
    return false;
  }
  gBatchPrintLastOutput = vexBatchWideString(committed);
  return true;
}

bool vexDuzozAredIsolatedPagesAndMerge(const std::vector<VexBatchPrintPageSpec>& pages, const std::wstring& target,
                                       const std::wstring& styleSheet) {
  // Refused before a page is plotted, not after every page has been: a name the verification refuses, and what
  // the merge could never replace.
  if (const std::optional<std::string> refusal = quodl::pdfOutputNameRefusal(vexBatchNSString(target))) {
    gBatchPrintLastError = vexBatchWideString(*refusal);
    return false;
  }
  if (const std::optional<std::string> refusal = cad::plotTargetRefusal(vexBatchNSString(target))) {
    gBatchPrintLastError = vexBatchWideString(*refusal);
    return false;
  }
  const std::string temporary = foundation::temporaryDirectory();
  (void)foundation::createDirectory(temporary, true);
  // Recorded before it exists and gone in every outcome: a later start removes what a killed host left.
  foundation::WorkItem folder(foundation::workItemPath(temporary, quodl::kIsolatedPagesPrefix, ""));
  // Removes the folder, and every page plotted into it, on each return below, including the early
  // failure when the folder cannot be made.
  struct RemoveFolder {
    foundation::WorkItem& folder;
    ~RemoveFolder() { folder.remove(); }
  } removeFolder{folder};
  if (const foundation::FileResult made = foundation::createDirectory(folder.path(), false, 0700); !made) {
    gBatchPrintLastError = L"Cannot create isolated-page plot directory: " + orUnknown(made.error);
    return false;
  }

  const auto n = static_cast<std::int64_t>(pages.size());
  // The window counts one step per page, and each page plot reports at its own index.
  VexBatchPrintOwnProgress window(nullptr, n);
  VexBatchPrintProgressController& progress = window.controller();

  // The isolated pages go with their folder: a merge that fails leaves the last result naming what it named.
  const std::wstring outputBefore = gBatchPrintLastOutput;
  std::vector<std::wstring> plotted;
  const VexBatchPrintJobLayouts layouts;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::wstring path = vexBatchWideString(
        foundation::appendingPathComponent(folder.path(), pageFileName(static_cast<std::size_t>(i) + 1)));
    // Each page is plotted alone as a one-page document. The first failure stops the loop and
    // leaves plotted short, with that page's error kept.
    if (!vexDuzozAredDocument({pages[static_cast<std::size_t>(i)]}, path, styleSheet, &progress, i)) break;
    // What gets merged is the output path the page plot reported, not necessarily the path
    // requested.
    plotted.push_back(gBatchPrintLastOutput);
  }

  bool success = false;
  // A short list means a page failed. success then stays false and no merge is attempted.
  if (plotted.size() == pages.size()) {
    progress.showStage(translatedText("正在合并 PDF…"));
    // The stage label is shown first, then cancellation is checked, so a cancel made during the
    // last page still prevents the merge.
    if (progress.cancelled()) {
      gBatchPrintLastCancelled = true;
      gBatchPrintLastError = L"Merge cancelled";
    } else if (plotQueueRunning() && (progress.cancelled() || plotQueueShouldStop())) {
      gBatchPrintLastCancelled = progress.cancelled() || plotQueueShouldStop();
      gBatchPrintLastError = L"Queue stopped before PDF merge";
    } else {
      success = vexBatchMergeIsolatedPdfPages(plotted, target);
    }
  }

  // The page plots overwrote the last output with their own paths, which disappear with the
  // folder. So every failure puts back what was there before.
  if (!success) gBatchPrintLastOutput = outputBefore;
  if (success) {
    cad::acutPrintf(L"\nDUZOZAREDMIXEDMEDIA isolated=YES pages=%ld output=%ls", static_cast<long>(n),
                    gBatchPrintLastOutput.c_str());
  }
  // The window closes with the outcome on every path that created it.
  window.finishWithSuccess(success);
  return success;
}
