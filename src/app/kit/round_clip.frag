#version 440
// A rounded clip: the texture of what it holds, kept inside the rounded
// rectangle `box` with an antialiased edge. The texture covers the part of
// the box at `offset`, `span` large.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 box;
    vec2 offset;
    vec2 span;
    float radius;
};
layout(binding = 1) uniform sampler2D source;

void main() {
    vec2 p = offset + qt_TexCoord0 * span;
    vec2 q = abs(p - box * 0.5) - (box * 0.5 - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float inside = clamp(0.5 - d, 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * inside * qt_Opacity;
}
