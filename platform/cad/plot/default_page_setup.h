#pragma once
// A layout that was created and never set up (its paper 0 x 0, as many programs write one) gets the host's
// default page setup before anything uses it, as its drawing opens: the default device's default medium for the
// drawing's measurement (ISO A4 for a metric drawing, ANSI A for an imperial one), landscape, plot type Layout at
// 1:1, paper space's origin at the printable area's corner. A paper of one zero side, a negative or a non-finite
// size is damage and is left as it is, for the plot to refuse.

namespace cad {

class Database;

// Gives every never set-up layout of the drawing the default page setup; the others are left as they are.
void giveDefaultPageSetups(Database& db);

}  // namespace cad
