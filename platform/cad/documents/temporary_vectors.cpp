/*
 * Records the vectors drawn on the screen in one process-wide list that is allocated once and
 * never freed.
 */
#include "cad/documents/temporary_vectors.h"

#include "cad/db/database.h"

namespace cad {

TemporaryVectors& temporaryVectors() {
  static TemporaryVectors* instance = new TemporaryVectors;
  return *instance;
}

int acedGrDraw(const ads_point from, const ads_point to, int color, int highlight) {
  TemporaryVectors& vectors = temporaryVectors();
  if (from == nullptr || to == nullptr || vectors.faults.draw) return RTERROR;
  // Without a working database there is no drawing to draw on, so nothing is recorded.
  if (acdbHostApplicationServices()->workingDatabase() == nullptr) return RTERROR;
  vectors.add({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, color, highlight != 0});
  return RTNORM;
}

}  // namespace cad
