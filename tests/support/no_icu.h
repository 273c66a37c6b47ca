#pragma once
// Runs a program as on a machine without ICU: a small library preloaded into it makes every load of ICU's
// libraries fail.

#include "cadhost_run.h"

// The options, with the preload added to what the program's environment would hold.
RunOptions withoutIcu(RunOptions options);
