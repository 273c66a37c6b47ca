// Old-style polylines that are meshes: a polyface mesh's faces and a polygon mesh's M × N net, worked out as
// their wire once their vertices are read.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cad/db/plan_entities.h"
#include "loader.h"

namespace cad::dxf {
namespace {

using Path = WireEntity::Path;

// Beyond these, a damaged or hostile count is not followed further.
constexpr std::size_t kMostMeshVertices = 1u << 22;
constexpr int kMostDensity = 200;
constexpr int kDefaultDensity = 6;  // SURFU and SURFV as a new drawing has them

// A polyface mesh's visible edges: edge k runs from a face's k-th vertex to its next, hidden when the k-th
// index is negative; visible edges in a row make one path.
void polyfacePaths(const std::vector<MeshVertex>& vertices, std::vector<Path>& out) {
  std::vector<const Point3d*> positions;
  for (const MeshVertex& v : vertices) {
    if ((v.flags & 64) != 0) positions.push_back(&v.at);
  }
  for (const MeshVertex& face : vertices) {
    if ((face.flags & 64) != 0) continue;
    int count = 0;
    while (count < 4 && face.index[count] != 0) ++count;
    if (count < 2) continue;
    const auto at = [&](int k) -> const Point3d* {
      const long long n = std::llabs(static_cast<long long>(face.index[k % count]));
      return n >= 1 && static_cast<std::size_t>(n) <= positions.size() ? positions[n - 1] : nullptr;
    };
    Path path;
    const int edges = count == 2 ? 1 : count;
    for (int k = 0; k < edges; ++k) {
      const Point3d *from = at(k), *to = at(k + 1);
      if (face.index[k] < 0 || from == nullptr || to == nullptr) {
        if (path.points.size() >= 2) out.push_back(std::move(path));
        path = {};
        continue;
      }
      if (path.points.empty()) path.points.push_back(*from);
      path.points.push_back(*to);
    }
    if (path.points.size() >= 2) {
      // A face whose every edge shows is one closed path.
      const Point3d &first = path.points.front(), &last = path.points.back();
      if (path.points.size() > 2 && first.x == last.x && first.y == last.y && first.z == last.z) {
        path.points.pop_back();
        path.closed = true;
      }
      out.push_back(std::move(path));
    }
  }
}

Point3d deBoor(const std::vector<Point3d>& points, const std::vector<double>& knots, int degree, double t) {
  // The span holding t, the last one for the end of the range.
  std::size_t span = static_cast<std::size_t>(degree);
  while (span + 1 < points.size() && knots[span + 1] <= t) ++span;
  std::vector<Point3d> d(points.begin() + static_cast<std::ptrdiff_t>(span - degree),
                         points.begin() + static_cast<std::ptrdiff_t>(span + 1));
  for (int r = 1; r <= degree; ++r) {
    for (int j = degree; j >= r; --j) {
      const std::size_t i = span - degree + j;
      const double denominator = knots[i + degree - r + 1] - knots[i];
      const double a = denominator > 0 ? (t - knots[i]) / denominator : 0;
      d[j] = {d[j - 1].x + a * (d[j].x - d[j - 1].x), d[j - 1].y + a * (d[j].y - d[j - 1].y),
              d[j - 1].z + a * (d[j].z - d[j - 1].z)};
    }
  }
  return d[degree];
}

// `count` points along the curve a row of the control net stands for: a B-spline of `degree` (uniform, ending on
// its end points when open, running round when closed), or a Bézier curve when `degree` is 0.
std::vector<Point3d> smoothRow(std::vector<Point3d> points, bool closed, int degree, int count) {
  const int n = static_cast<int>(points.size());
  std::vector<Point3d> out;
  if (n < 2) return points;
  if (degree == 0) {
    if (closed) points.push_back(points.front());
    for (int k = 0; k < count; ++k) {
      const double t = count > 1 ? static_cast<double>(k) / (count - 1) : 0;
      std::vector<Point3d> d = points;
      for (std::size_t r = 1; r < d.size(); ++r) {
        for (std::size_t j = 0; j + r < d.size(); ++j) {
          d[j] = {d[j].x + t * (d[j + 1].x - d[j].x), d[j].y + t * (d[j + 1].y - d[j].y),
                  d[j].z + t * (d[j + 1].z - d[j].z)};
        }
      }
      out.push_back(d.front());
    }
    return out;
  }
  const int p = std::min(degree, closed ? n : n - 1);
  std::vector<double> knots;
  double from = 0, to = 0;
  if (closed) {
    for (int k = 0; k < p; ++k) points.push_back(points[static_cast<std::size_t>(k)]);
    for (int k = 0; k < n + 2 * p + 1; ++k) knots.push_back(k);
    from = p;
    to = n + p;
  } else {
    for (int k = 0; k <= p; ++k) knots.push_back(0);
    for (int k = 1; k < n - p; ++k) knots.push_back(k);
    for (int k = 0; k <= p; ++k) knots.push_back(n - p);
    to = n - p;
  }
  const int samples = closed ? count : std::max(count, 2);
  for (int k = 0; k < samples; ++k) {
    const double t = from + (to - from) * k / (closed ? samples : samples - 1);
    out.push_back(deBoor(points, knots, p, t));
  }
  return out;
}

void netPaths(const std::vector<Point3d>& net, int m, int n, bool closedM, bool closedN, std::vector<Path>& out) {
  for (int i = 0; i < m; ++i) {
    Path row;
    row.closed = closedN;
    for (int j = 0; j < n; ++j) row.points.push_back(net[static_cast<std::size_t>(i * n + j)]);
    if (row.points.size() >= 2) out.push_back(std::move(row));
  }
  for (int j = 0; j < n; ++j) {
    Path column;
    column.closed = closedM;
    for (int i = 0; i < m; ++i) column.points.push_back(net[static_cast<std::size_t>(i * n + j)]);
    if (column.points.size() >= 2) out.push_back(std::move(column));
  }
}

// A polygon mesh's net, smoothed when its surface type says so (5 quadratic, 6 cubic, 8 Bézier) at its
// densities; the net's vertices come row after row of N.
void polygonMeshPaths(const MeshHeader& header, const std::vector<MeshVertex>& vertices, std::vector<Path>& out) {
  std::vector<Point3d> net;
  for (const MeshVertex& v : vertices) {
    // Vertices a smoothing added (flag 8) are worked out again from the net.
    if ((v.flags & 8) == 0) net.push_back(v.at);
  }
  int m = header.m, n = header.n;
  if (m < 1 || n < 1 || static_cast<std::size_t>(m) * static_cast<std::size_t>(n) != net.size()) {
    // Counts that do not fit the vertices: the vertices as one row.
    m = 1;
    n = static_cast<int>(net.size());
  }
  const bool closedM = (header.flags & 1) != 0, closedN = (header.flags & 32) != 0;
  const int type = header.surfaceType;
  if ((header.flags & 4) == 0 || (type != 5 && type != 6 && type != 8) || m < 2 || n < 2) {
    netPaths(net, m, n, closedM, closedN, out);
    return;
  }
  const int degree = type == 5 ? 2 : type == 6 ? 3 : 0;
  const auto density = [](int d) { return d > 1 ? std::min(d, kMostDensity) : kDefaultDensity; };
  const int u = density(header.densityM), v = density(header.densityN);
  if (static_cast<std::size_t>(std::max(m, u)) * static_cast<std::size_t>(std::max(n, v)) > kMostMeshVertices) {
    netPaths(net, m, n, closedM, closedN, out);
    return;
  }
  // Each row along N, then each column of those along M: a product surface is smoothed one direction at a time.
  std::vector<std::vector<Point3d>> rows;
  for (int i = 0; i < m; ++i) {
    rows.push_back(smoothRow({net.begin() + i * n, net.begin() + (i + 1) * n}, closedN, degree, v));
  }
  const int columns = static_cast<int>(rows.front().size());
  std::vector<std::vector<Point3d>> smoothColumns;
  for (int j = 0; j < columns; ++j) {
    std::vector<Point3d> column;
    for (int i = 0; i < m; ++i) column.push_back(rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    smoothColumns.push_back(smoothRow(std::move(column), closedM, degree, u));
  }
  const int sm = static_cast<int>(smoothColumns.front().size());
  std::vector<Point3d> surface(static_cast<std::size_t>(sm * columns));
  for (int j = 0; j < columns; ++j) {
    for (int i = 0; i < sm; ++i) surface[static_cast<std::size_t>(i * columns + j)] = smoothColumns[j][i];
  }
  netPaths(surface, sm, columns, closedM, closedN, out);
}

}  // namespace

void Loader::readMeshVertex(const std::vector<Group>& fields) {
  if (meshVertices_.size() >= kMostMeshVertices) return;
  MeshVertex& vertex = meshVertices_.emplace_back();
  for (const Group& g : fields) {
    switch (g.code) {
      case 70: vertex.flags = scanner_.integer(g); break;
      case 71: vertex.index[0] = scanner_.integer(g); break;
      case 72: vertex.index[1] = scanner_.integer(g); break;
      case 73: vertex.index[2] = scanner_.integer(g); break;
      case 74: vertex.index[3] = scanner_.integer(g); break;
      default: coordinate(g, 10, vertex.at, scanner_); break;
    }
  }
}

void Loader::finishMesh(WireEntity& mesh) {
  if (PolyFaceMesh::cast(&mesh) != nullptr) polyfacePaths(meshVertices_, mesh.paths);
  else polygonMeshPaths(meshHeader_, meshVertices_, mesh.paths);
  meshVertices_.clear();
}

std::unique_ptr<Entity> Loader::readMeshPolyline(const std::vector<Group>& fields) {
  meshHeader_ = {};
  meshVertices_.clear();
  for (const Group& g : fields) {
    switch (g.code) {
      case 70: meshHeader_.flags = scanner_.integer(g); break;
      case 71: meshHeader_.m = scanner_.integer(g); break;
      case 72: meshHeader_.n = scanner_.integer(g); break;
      case 73: meshHeader_.densityM = scanner_.integer(g); break;
      case 74: meshHeader_.densityN = scanner_.integer(g); break;
      case 75: meshHeader_.surfaceType = scanner_.integer(g); break;
      default: break;
    }
  }
  if ((meshHeader_.flags & 64) != 0) return std::make_unique<PolyFaceMesh>();
  return std::make_unique<PolygonMesh>();
}

}  // namespace cad::dxf
