#include "plot/print_jobs.h"

#include "core/host_bridge.h"
#include "foundation/files.h"
#include "plot/pending_job_claim.h"

VexBatchPrintPendingJob gBatchPrintPendingJob;
VexBatchPrintPreviewJob gBatchPrintPreviewJob;

void vexBatchPrintDiscardStagedJobs() {
  gBatchPrintPendingJob = VexBatchPrintPendingJob();
  vexBatchReleasePendingJob();  // a job kept on disk may be resumed by another host
  if (!gBatchPrintPreviewJob.pdfPath.empty()) {
    static_cast<void>(foundation::removeFile(vexBatchNSString(gBatchPrintPreviewJob.pdfPath)));
  }
  gBatchPrintPreviewJob = VexBatchPrintPreviewJob();
}
