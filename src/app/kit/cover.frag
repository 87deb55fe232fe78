#version 440
// A picture cut to a rounded rectangle over its fall-back fill: a gradient
// from the top-left to the bottom-right corner (a plain colour when both
// ends are the same), mixed in plain sRGB. `uvRect` is the part of the
// texture that covers the box; colours arrive premultiplied.
layout(location = 0) in vec2 coord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float radius;
    float fillOpacity;
    float imageOpacity;
    vec2 size;
    vec4 uvRect;
    vec4 from;
    vec4 to;
};
layout(binding = 1) uniform sampler2D art;

void main() {
    vec2 p = coord * size;
    vec2 q = abs(p - size * 0.5) - (size * 0.5 - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float edge = max(fwidth(d), 1e-4);
    float inside = clamp(0.5 - d / edge, 0.0, 1.0);
    float t = clamp((p.x + p.y) / max(size.x + size.y, 1e-4), 0.0, 1.0);
    vec4 fill = mix(from, to, t) * fillOpacity;
    vec4 image = texture(art, uvRect.xy + coord * uvRect.zw) * imageOpacity;
    fragColor = (image + fill * (1.0 - image.a)) * inside * qt_Opacity;
}
