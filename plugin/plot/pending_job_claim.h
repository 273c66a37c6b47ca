#pragma once
// One export at a time per user. The snapshot and its journal are one per user, and so are the outputs a job
// counts done, so a process that stages or runs a job, runs the drawing-file queue or a compact export claims
// them first: a lock on the folder that holds the data folder (the user's application-support folder), which
// stays where it is when the data folder is moved, removed or made anew, and which the system lets go when the
// process ends, however it ends. While another process holds the claim, this one neither writes nor reads the
// records, and says which process holds it. Main thread.

#include <string>

// The folder of the pending job's files (its snapshot and journal): the plug-in's own in the user's
// application-support folder, or in the temporary folder when there is none.
[[nodiscard]] std::string vexBatchPendingJobFolder();

// Why the data folder cannot hold the records, or empty: a folder of the user's own, or a symbolic link to one
// that no one else may write, is used; anything else is refused with what it is.
[[nodiscard]] std::string vexBatchPendingJobFolderRefusal();

// Takes the claim for this process, or keeps it. False, with the reason naming the process that holds it
// ("Another export is running in process N; …"), when another does; false with the system's reason when the claim
// cannot be made at all.
[[nodiscard]] bool vexBatchClaimPendingJob(std::string& error);
// Lets the claim go (when this process holds it): a job it kept may be resumed by another process.
void vexBatchReleasePendingJob();
// Why this process may not touch the snapshot now: another running process holds the claim. Empty otherwise.
[[nodiscard]] std::string vexBatchPendingJobClaimedElsewhere();
// The process that holds the claim when another does ("?" when the system does not say which); empty otherwise.
[[nodiscard]] std::string vexBatchPendingJobHolderProcess();
// Whether the data folder at its path is no longer the one this process claimed it as (moved, removed or made
// anew since): what it wrote there is not where a reader looks.
[[nodiscard]] bool vexBatchPendingJobFolderChanged();
// Once the records are written whole where they belong: the snapshot and journal named left in the data folder
// this process claimed before, found moved since, are removed there, so that the job is never found twice.
void vexBatchRemoveRecordsLeftInMovedFolder(const char* snapshot, const char* journal);
