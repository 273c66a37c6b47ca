// The graphics a custom entity is saved with for programs that lack its application (92 or 160, then 310
// chunks): a stream of primitives in world coordinates. Lines, polylines, polygons (filled while the fill is on),
// circles, arcs and texts are drawn; transforms pushed around them apply; what else the stream holds is passed
// over. An entity of whose graphics nothing can be read stays left out, named by its kind.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "cad/db/plan_entities.h"
#include "foundation/text.h"
#include "loader.h"

namespace cad::dxf {
namespace {

using Path = WireEntity::Path;

constexpr int kTurnSides = 64;
constexpr std::size_t kMostPoints = 1u << 22;  // a damaged count is not followed further
constexpr std::size_t kMostMatrices = 64;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the stream's little-endian values; once past its end every read fails.
class Bytes {
 public:
  Bytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) : b_(bytes), at_(from), end_(to) {}
  bool skip(std::size_t n) {
    if (n > end_ - at_) return fail();
    at_ += n;
    return true;
  }
  bool integer(std::int32_t& out) { return raw(&out, 4); }
  bool real(double& out) { return raw(&out, 8) && std::isfinite(out); }
  bool point(Point3d& p) { return real(p.x) && real(p.y) && real(p.z); }
  bool vector(Vector3d& v) { return real(v.x) && real(v.y) && real(v.z); }
  // A text of 8-bit characters, ended by a zero and padded to a multiple of four bytes.
  bool narrow(std::wstring& out) {
    const std::size_t from = at_;
    while (at_ < end_ && b_[at_] != 0) out.push_back(static_cast<wchar_t>(b_[at_++]));
    return skip(((at_ - from) / 4 + 1) * 4 - (at_ - from));
  }
  // The same of 16-bit characters.
  bool wide(std::wstring& out) {
    const std::size_t from = at_;
    std::uint16_t c = 0;
    while (raw(&c, 2) && c != 0) out.push_back(static_cast<wchar_t>(c));
    if (failed_) return false;
    const std::size_t used = at_ - from;
    return skip((4 - used % 4) % 4);
  }
  bool failed() const { return failed_; }

 private:
  bool raw(void* out, std::size_t n) {
    if (failed_ || n > end_ - at_) return fail();
    std::memcpy(out, b_.data() + at_, n);  // the stream and this machine are little-endian
    at_ += n;
    return true;
  }
  bool fail() {
    failed_ = true;
    at_ = end_;
    return false;
  }
  const std::vector<std::uint8_t>& b_;
  std::size_t at_, end_;
  bool failed_ = false;
};

using Matrix = std::array<double, 16>;  // row after row

Point3d mapped(const Matrix& m, const Point3d& p) {
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}
Vector3d mappedVector(const Matrix& m, const Vector3d& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}
Matrix product(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) out[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
  return out;
}
constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Vector3d cross(const Vector3d& a, const Vector3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vector3d& v) { return std::hypot(v.x, v.y, v.z); }

// Points along an arc about `centre` from `start` (a vector from it) through `sweep` radians about `normal`.
std::vector<Point3d> arcPoints(const Point3d& centre, const Vector3d& normal, const Vector3d& start, double sweep) {
  const double r = length(start), nl = length(normal);
  std::vector<Point3d> points;
  if (!(r > 0) || !(nl > 0) || !std::isfinite(sweep)) return points;
  const Vector3d n{normal.x / nl, normal.y / nl, normal.z / nl};
  const Vector3d v = cross(n, start);
  sweep = std::clamp(sweep, -2 * std::numbers::pi, 2 * std::numbers::pi);
  const int sides = std::max(2, static_cast<int>(std::ceil(kTurnSides * std::fabs(sweep) / (2 * std::numbers::pi))));
  for (int k = 0; k <= sides; ++k) {
    const double a = sweep * k / sides, c = std::cos(a), s = std::sin(a);
    points.push_back({centre.x + start.x * c + v.x * s, centre.y + start.y * c + v.y * s,
                      centre.z + start.z * c + v.z * s});
  }
  return points;
}

// The circle through three points: its centre and normal; false when they lie on a line.
bool circleThrough(const Point3d& a, const Point3d& b, const Point3d& c, Point3d& centre, Vector3d& normal) {
  const Vector3d ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
  normal = cross(ab, ac);
  const double n2 = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
  if (!(n2 > 0)) return false;
  const double ab2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z, ac2 = ac.x * ac.x + ac.y * ac.y + ac.z * ac.z;
  const Vector3d t1 = cross(normal, ab), t2 = cross(ac, normal);
  const double k = 1 / (2 * n2);
  centre = {a.x + (t1.x * ac2 + t2.x * ab2) * k, a.y + (t1.y * ac2 + t2.y * ab2) * k,
            a.z + (t1.z * ac2 + t2.z * ab2) * k};
  return true;
}

class ProxyReader {
 public:
  ProxyReader(const std::vector<std::uint8_t>& bytes, ProxyGraphics& out) : bytes_(bytes), out_(out) {}

  // False when not one primitive could be read.
  bool read() {
    Bytes head(bytes_, 0, bytes_.size());
    std::int32_t total = 0, count = 0;
    if (!head.integer(total) || !head.integer(count)) return false;
    std::size_t at = 8;
    for (std::int32_t k = 0; k < count && at + 8 <= bytes_.size(); ++k) {
      Bytes chunk(bytes_, at, bytes_.size());
      std::int32_t size = 0, type = 0;
      chunk.integer(size);
      chunk.integer(type);
      if (size < 8 || static_cast<std::size_t>(size) > bytes_.size() - at) break;
      Bytes payload(bytes_, at + 8, at + static_cast<std::size_t>(size));
      primitive(type, payload);
      at += static_cast<std::size_t>(size);
    }
    return drawn_ > 0;
  }

 private:
  void path(std::vector<Point3d> points, bool closed, bool filled) {
    if (points.size() < 2) return;
    for (Point3d& p : points) p = mapped(matrix(), p);
    out_.paths.push_back({std::move(points), closed, filled});
    ++drawn_;
  }
  bool points(Bytes& in, std::vector<Point3d>& out) {
    std::int32_t count = 0;
    if (!in.integer(count) || count < 0 || static_cast<std::size_t>(count) > kMostPoints) return false;
    for (std::int32_t k = 0; k < count; ++k) {
      Point3d p;
      if (!in.point(p)) return false;
      out.push_back(p);
    }
    return true;
  }
  void arc(const std::vector<Point3d>& along, const Point3d& centre, int arcType) {
    std::vector<Point3d> points = along;
    if (arcType == 1) points.push_back(centre);  // a sector: its two radii
    path(std::move(points), arcType == 1 || arcType == 2, fill_ && arcType != 0);
  }
  void text(Bytes& in, int type) {
    Point3d start;
    Vector3d normal, direction;
    double height = 0, widthFactor = 1, oblique = 0;
    std::wstring contents;
    if (!in.point(start) || !in.vector(normal) ||
        !in.vector(direction)) {
      return;
    }
    if (type == 10 || type == 36) {
      if (!in.real(height) || !in.real(widthFactor) || !in.real(oblique)) return;
      if (!(type == 10 ? in.narrow(contents) : in.wide(contents))) return;
    } else {
      std::int32_t ignored = 0;
      if (!(type == 11 ? in.narrow(contents) : in.wide(contents)) || !in.integer(ignored) || !in.integer(ignored) ||
          !in.real(height) || !in.real(widthFactor) || !in.real(oblique)) {
        return;
      }
    }
    normal = mappedVector(matrix(), normal);
    direction = mappedVector(matrix(), direction);
    const double nl = length(normal);
    if (contents.empty() || !(height > 0) || !(nl > 0)) return;
    auto t = std::make_unique<Text>();
    t->normal = {normal.x / nl, normal.y / nl, normal.z / nl};
    t->position = t->alignment = mapped(matrix(), start);
    t->height = height;
    t->widthFactor = widthFactor > 0 ? widthFactor : 1;
    t->oblique = oblique;
    // The direction is in world coordinates; the rotation is measured in the text's own plane.
    const Matrix3d ocs = Matrix3d::planeToWorld(t->normal);
    t->rotation = std::atan2(direction.x * ocs.m[0][1] + direction.y * ocs.m[1][1] + direction.z * ocs.m[2][1],
                             direction.x * ocs.m[0][0] + direction.y * ocs.m[1][0] + direction.z * ocs.m[2][0]);
    t->contents = std::move(contents);
    out_.texts.push_back(std::move(t));
    ++drawn_;
  }
  void primitive(std::int32_t type, Bytes& in) {
    switch (type) {
      case 2: {  // circle: centre, radius, normal
        Point3d centre;
        Vector3d normal;
        double r = 0;
        if (!in.point(centre) || !in.real(r) || !in.vector(normal)) return;
        const double nl = length(normal);
        if (!(r > 0) || !(nl > 0)) return;
        // A start vector at right angles to the normal, as long as the radius.
        Vector3d start = cross(normal, std::fabs(normal.x) < 0.9 * nl ? Vector3d{1, 0, 0} : Vector3d{0, 1, 0});
        const double sl = length(start);
        start = {start.x * r / sl, start.y * r / sl, start.z * r / sl};
        std::vector<Point3d> points = arcPoints(centre, normal, start, 2 * std::numbers::pi);
        points.pop_back();
        path(std::move(points), true, fill_);
        break;
      }
      case 3: {  // circle through three points
        Point3d a, b, c, centre;
        Vector3d normal;
        if (!in.point(a) || !in.point(b) || !in.point(c) || !circleThrough(a, b, c, centre, normal)) return;
        std::vector<Point3d> points = arcPoints(centre, normal, {a.x - centre.x, a.y - centre.y, a.z - centre.z},
                                                2 * std::numbers::pi);
        points.pop_back();
        path(std::move(points), true, fill_);
        break;
      }
      case 4: {  // arc: centre, radius, normal, start vector, sweep, kind (0 arc, 1 sector, 2 chord)
        Point3d centre;
        Vector3d normal, start;
        double r = 0, sweep = 0;
        std::int32_t arcType = 0;
        if (!in.point(centre) || !in.real(r) || !in.vector(normal) ||
            !in.vector(start) || !in.real(sweep)) {
          return;
        }
        in.integer(arcType);
        const double sl = length(start);
        if (!(sl > 0) || !(r > 0)) return;
        start = {start.x * r / sl, start.y * r / sl, start.z * r / sl};
        arc(arcPoints(centre, normal, start, sweep), centre, arcType);
        break;
      }
      case 5: {  // arc through three points
        Point3d a, b, c, centre;
        Vector3d normal;
        std::int32_t arcType = 0;
        if (!in.point(a) || !in.point(b) || !in.point(c) || !circleThrough(a, b, c, centre, normal)) return;
        in.integer(arcType);
        const Vector3d ua{a.x - centre.x, a.y - centre.y, a.z - centre.z};
        const Vector3d uc{c.x - centre.x, c.y - centre.y, c.z - centre.z};
        const Vector3d n = normal;
        const double nl = length(n);
        // The sweep from a to c about the normal of a, b, c, which turns from a through b.
        double sweep = std::atan2((cross(ua, uc).x * n.x + cross(ua, uc).y * n.y + cross(ua, uc).z * n.z) / nl,
                                  ua.x * uc.x + ua.y * uc.y + ua.z * uc.z);
        if (sweep < 0) sweep += 2 * std::numbers::pi;
        arc(arcPoints(centre, normal, ua, sweep), centre, arcType);
        break;
      }
      case 6:    // polyline
      case 32: {  // polyline with a normal
        std::vector<Point3d> points;
        if (this->points(in, points)) path(std::move(points), false, false);
        break;
      }
      case 7: {  // polygon: closed, filled while the fill is on
        std::vector<Point3d> points;
        if (this->points(in, points)) path(std::move(points), true, fill_);
        break;
      }
      case 10:
      case 11:
      case 36:
      case 38: text(in, type); break;
      case 20: {
        std::int32_t on = 0;
        if (in.integer(on)) fill_ = on != 0;
        break;
      }
      case 29:
      case 30: {  // a transform for what follows, up to its pop
        Matrix m{};
        for (double& v : m) {
          if (!in.real(v)) return;
        }
        if (matrices_.size() < kMostMatrices) matrices_.push_back(product(matrix(), m));
        break;
      }
      case 31:
        if (!matrices_.empty()) matrices_.pop_back();
        break;
      default: break;  // attributes and kinds not drawn here
    }
  }
  const Matrix& matrix() const { return matrices_.empty() ? kIdentity : matrices_.back(); }

  const std::vector<std::uint8_t>& bytes_;
  ProxyGraphics& out_;
  std::vector<Matrix> matrices_;
  bool fill_ = false;
  std::size_t drawn_ = 0;
};

}  // namespace

std::unique_ptr<Entity> Loader::readProxyGraphics(const std::vector<Group>& fields) {
  // The graphics are the 310 chunks right after their size (92, or 160 in newer files).
  std::vector<std::uint8_t> bytes;
  bool inGraphics = false, seen = false;
  for (const Group& g : fields) {
    if (!inGraphics) {
      if (!seen && (g.code == 92 || g.code == 160)) inGraphics = seen = true;
      continue;
    }
    if (g.code != 310) break;
    const std::string_view hex = trim(g.value);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
      if (high < 0 || low < 0) break;
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
  }
  if (bytes.empty()) return nullptr;
  auto proxy = std::make_unique<ProxyGraphics>();
  if (!ProxyReader(bytes, *proxy).read()) return nullptr;
  return proxy;
}

}  // namespace cad::dxf
