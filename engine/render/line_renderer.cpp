/*
 * Maps points to screen pixels, adding the object's own transform only for local points; fewer
 * than two draw nothing.
 */
#include "engine/render/line_renderer.hpp"

#include "engine/render/painter.hpp"

namespace engine {

void LineRenderer::draw(DrawContext& ctx) {
    if (points.size() < 2) return;
    Affine2 m = useWorldSpace ? ctx.worldToScreen : ctx.worldToScreen * transform().localToWorld();
    ctx.painter->polyline(points, m, width, color, endColor, loop);
}

}  // namespace engine
