#pragma once
// The staged print job of the full panel and the staged one-page preview. Both live for as long as the
// plug-in is loaded and are only touched on the host's main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recognition/page_spec.h"

// An output being put in place under its final name, or put there: the name, and the file by what it holds (its
// size and digest, file_content.h) and where it was written (device and inode, which the rename keeps).
struct VexBatchPrintPendingCommit {
  std::wstring path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
};

// A page of a split job counted done, with the PDF put in place for it.
struct VexBatchPrintDonePage {
  VexBatchPrintPageSpec page;
  VexBatchPrintPendingCommit output;
};

// A page to plot again whose earlier PDF, the job's own, stands changed at `path`: its plot replaces that file.
struct VexBatchPrintOwnOutput {
  std::uint64_t outputIndex = 0;
  std::wstring path;
};

struct VexBatchPrintPendingJob {
  std::vector<VexBatchPrintPageSpec> pages;  // still to plot, in output order
  std::wstring outputPath;                   // the folder of a split job, the target PDF of a merged one
  std::wstring nameTemplate;                 // file names of a split job; empty means the default template
  std::wstring styleSheet;                   // empty means each layout's own plot style
  std::wstring drawingPath;                  // the drawing the job belongs to
  std::uint64_t totalPageCount = 0;
  std::uint64_t completedPageCount = 0;  // written by earlier runs of this job (split jobs)
  bool merged = true;
  bool overwriteExisting = false;
  // Set only in the snapshot written just before an output takes its name (the first page left, or the merged
  // PDF): a resume after a kill then knows whether that output is already in place.
  std::optional<VexBatchPrintPendingCommit> committing;
  // The split job's pages counted done with their PDFs, as far as its records name them (an older snapshot's
  // count may hold more), checked at every resume.
  std::vector<VexBatchPrintDonePage> donePages;
  std::vector<VexBatchPrintOwnOutput> ownOutputs;
  bool active = false;  // a job is staged; never part of the snapshot
  // Read back from its records (never part of the snapshot): a page's PDF found under its name with the very
  // bytes a plot of it gives is that page, done by a run whose records were lost.
  bool resumed = false;
  // What the last read found of the pages counted done (never part of the snapshot): how many go back to be
  // plotted again because their PDF is gone, and because it holds other bytes.
  std::uint64_t replotGone = 0;
  std::uint64_t replotChanged = 0;
  // Why its last run failed where running it again fails the same way (a layout the drawing cannot make
  // current); empty otherwise. Kept in the snapshot, so that after a restart the user is asked before a run.
  std::wstring blockedReason;
};

struct VexBatchPrintPreviewJob {
  VexBatchPrintPageSpec page;
  std::wstring styleSheet;   // empty means the layout's own plot style
  std::wstring pdfPath;      // the temporary PDF the preview writes
  std::wstring drawingPath;  // empty accepts any drawing
  bool ready = false;
};

extern VexBatchPrintPendingJob gBatchPrintPendingJob;
extern VexBatchPrintPreviewJob gBatchPrintPreviewJob;

// At unload: the preview's temporary PDF is deleted (a failure to delete leaves it) and both jobs are reset to
// nothing staged. The pending-job snapshot on disk stays, so that the job can still be resumed later.
void vexBatchPrintDiscardStagedJobs();
