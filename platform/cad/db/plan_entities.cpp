/*
 * Gives each plan entity class, through QUODL_RX_CLASS, the host class name its rxClass() reports;
 * a left-out entity reports the plain entity class. The constructors and destructors of MLeader
 * and WireWithTexts are defined here rather than in the header.
 */
#include "cad/db/plan_entities.h"

#include "cad/db/rx_class_definition.h"

namespace cad {

QUODL_RX_CLASS(PointEntity, L"AcDbPoint")
QUODL_RX_CLASS(Wipeout, L"AcDbWipeout")
QUODL_RX_CLASS(Xline, L"AcDbXline")
QUODL_RX_CLASS(Ray, L"AcDbRay")
QUODL_RX_CLASS(Face3d, L"AcDbFace")
QUODL_RX_CLASS(Leader, L"AcDbLeader")
QUODL_RX_CLASS(MLeader, L"AcDbMLeader")
QUODL_RX_CLASS(MLine, L"AcDbMline")
QUODL_RX_CLASS(Helix, L"AcDbHelix")
QUODL_RX_CLASS(SubDMesh, L"AcDbSubDMesh")
QUODL_RX_CLASS(PolyFaceMesh, L"AcDbPolyFaceMesh")
QUODL_RX_CLASS(PolygonMesh, L"AcDbPolygonMesh")
QUODL_RX_CLASS(Tolerance, L"AcDbFcf")
QUODL_RX_CLASS(ProxyGraphics, L"AcDbProxyEntity")
QUODL_RX_CLASS(Shape, L"AcDbShape")
QUODL_RX_CLASS(RasterImage, L"AcDbRasterImage")
QUODL_RX_CLASS(Ole2Frame, L"AcDbOle2Frame")
QUODL_RX_CLASS(LeftOutEntity, L"AcDbEntity")

MLeader::MLeader() : WireEntity(ObjectKind::kMLeader) {}
MLeader::~MLeader() = default;
// Protected: only its subclasses pass a kind, which must lie from kTolerance up to kRasterImage
// for cast() to accept them.
WireWithTexts::WireWithTexts(ObjectKind kind) : WireEntity(kind) {}
WireWithTexts::~WireWithTexts() = default;

}  // namespace cad
