#version 440
// The radio hero's panel: a 125° gradient base → glow (at 0.72) → base,
// spanning the panel's extent along that direction, and a soft white light
// about (0.76, 0.45) of the panel, in a rounded rectangle of radius 24.
// `coord` runs 0 … 1 over the item, `size` is its size in pixels; the
// colours are opaque.
layout(location = 0) in vec2 coord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;
    vec4 base;
    vec4 glow;
};

void main() {
    vec2 p = coord * size;
    vec2 q = abs(p - size * 0.5) - (size * 0.5 - vec2(24.0));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - 24.0;
    float inside = clamp(0.5 - d, 0.0, 1.0);

    // 125° as a page draws it: from the upper left towards the lower right.
    const float a = radians(35.0);
    vec2 dir = vec2(cos(a), sin(a));
    float half_ = abs(size.x * 0.5 * dir.x) + abs(size.y * 0.5 * dir.y);
    float t = clamp(dot(p - size * 0.5, dir) / (2.0 * half_) + 0.5, 0.0, 1.0);
    vec3 colour = t < 0.72 ? mix(base.rgb, glow.rgb, t / 0.72) : mix(glow.rgb, base.rgb, (t - 0.72) / 0.28);

    float radius = max(0.42 * size.x, 240.0);
    float light = 36.0 / 255.0 * (1.0 - clamp(length(p - vec2(0.76, 0.45) * size) / radius, 0.0, 1.0));
    colour = colour * (1.0 - light) + vec3(light);
    fragColor = vec4(colour, 1.0) * inside * qt_Opacity;
}
