/*
 * Registers the runtime classes of dimensions, tables and attribute definitions under their AcDb
 * names.
 */
#include "cad/db/annotation_entities.h"

#include "cad/db/rx_class_definition.h"

namespace cad {

QUODL_RX_CLASS(Dimension, L"AcDbDimension")
QUODL_RX_CLASS(Table, L"AcDbTable")
QUODL_RX_CLASS(AttributeDefinition, L"AcDbAttributeDefinition")

}  // namespace cad
