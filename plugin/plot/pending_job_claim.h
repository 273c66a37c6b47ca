#pragma once
// One pending job per running process. The snapshot and its journal are one per user, so a process that stages
// or runs a job claims them first (a lock on their folder, which the system lets go when the process ends, however
// it ends); while another process holds the claim, this one neither writes nor reads them, and says
// which process holds it. Main thread.

#include <string>

// The folder of the pending job's files (its snapshot and journal), which the claim locks: the plug-in's own in
// the user's application-support folder, or in the temporary folder when there is none.
[[nodiscard]] std::string vexBatchPendingJobFolder();

// Takes the claim for this process, or keeps it. False, with the reason naming the process that holds it, when
// another does; false with the system's reason when the claim cannot be made at all.
[[nodiscard]] bool vexBatchClaimPendingJob(std::string& error);
// Lets the claim go (when this process holds it): a job it kept may be resumed by another process.
void vexBatchReleasePendingJob();
// Why this process may not touch the snapshot now: another running process holds the claim. Empty otherwise.
[[nodiscard]] std::string vexBatchPendingJobClaimedElsewhere();
