/*
 * Maps 2D points through column-vector matrices: TRS builds one, operator* chains them, and Apply,
 * Bounds and Inverse use the result. In a product the right-hand matrix acts first, so the order
 * of factors matters.
 */
#pragma once
// 2D affine matrix: | a c tx |
//                   | b d ty |
#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace engine {

struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    /// Translate * rotate (degrees, counter-clockwise) * scale.
    static Affine TRS(Vector2 t, float degrees, Vector2 s) {
        const float r = degrees * math::Pi / 180.f;
        const float cs = std::cos(r), sn = std::sin(r);
        // With 90 degrees and scale (2, 1), point (1, 0) is stretched to (2, 0), then turned to
        // about (0, 2).
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The axis-aligned box around the image of `r`.
    Rect Bounds(Rect r) const {
        // After a turn any corner may be the outermost, so all four are mapped.
        const Vector2 p[4] = {Apply({r.xMin(), r.yMin()}), Apply({r.xMin(), r.yMax()}),
                              Apply({r.xMax(), r.yMax()}), Apply({r.xMax(), r.yMin()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vector2& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Affine Inverse() const {
        const float det = a * d - b * c;
        // A zero scale on an axis leaves nothing to invert; the identity is returned.
        if (det == 0)
            return {};
        const float id = 1.f / det;
        // The last two terms are the inverse linear part applied to (-tx, -ty).
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
};

}  // namespace engine
