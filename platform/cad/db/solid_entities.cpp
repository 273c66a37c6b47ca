/*
 * Defines the run-time class descriptions of Solid and Trace under the host's class names.
 */
#include "cad/db/solid_entities.h"

#include "cad/db/rx_class_definition.h"

namespace cad {

QUODL_RX_CLASS(Solid, L"AcDbSolid")
QUODL_RX_CLASS(Trace, L"AcDbTrace")

}  // namespace cad
