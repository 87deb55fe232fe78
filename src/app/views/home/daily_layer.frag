#version 440
// The daily card's moving layer over its still backdrop: the glow behind
// the record, the rings around it and the band of light a hover sweeps,
// cut to the card's rounded outline. `size` is the card in its pixels; the
// glow is the blurred picture at `glowRect` in `glowColour` (premultiplied);
// the rings are 1 px circles about `centre`, 18 px apart from ripple + 79
// out, fading as the painter's rings do; the band is a gradient of white
// along `bandLine` (from, to) through three stops at `bandAt` of alpha
// `bandAlpha`, padded at both ends, drawn while `lit` is 1.
layout(location = 0) in vec2 coord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float radius;
    float ripple;
    float lit;
    vec2 size;
    vec2 centre;
    vec4 glowRect;
    vec4 glowColour;
    vec4 bandLine;
    vec4 bandAt;
    vec4 bandAlpha;
};
layout(binding = 1) uniform sampler2D glow;

vec4 over(vec4 top, vec4 below) {
    return top + below * (1.0 - top.a);
}

float band(float t) {
    if (t <= bandAt.x) return bandAlpha.x;
    if (t <= bandAt.y) return mix(bandAlpha.x, bandAlpha.y, (t - bandAt.x) / max(bandAt.y - bandAt.x, 1e-6));
    if (t <= bandAt.z) return mix(bandAlpha.y, bandAlpha.z, (t - bandAt.y) / max(bandAt.z - bandAt.y, 1e-6));
    return bandAlpha.z;
}

void main() {
    vec2 p = coord * size;
    vec2 q = abs(p - size * 0.5) - (size * 0.5 - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float inside = clamp(0.5 - d, 0.0, 1.0);

    vec4 colour = vec4(0.0);
    vec2 g = (p - glowRect.xy) / glowRect.zw;
    if (g.x >= 0.0 && g.y >= 0.0 && g.x <= 1.0 && g.y <= 1.0)
        colour = texture(glow, g).a * glowColour;

    // Only the nearest ring can touch a pixel: they lie 18 px apart.
    float r = length(p - centre);
    float first = ripple + 79.0;
    float F = first + 18.0 * max(0.0, floor((r - first) / 18.0 + 0.5));
    float fade = (1.0 - (F - 73.0) / (1.6 * size.y)) * 0.05;
    if (F < size.x && fade > 0.004) {
        float a = floor(255.0 * fade * min((F - 79.0) / 18.0, 1.0) + 0.5) / 255.0;
        colour = over(vec4(a * max(0.0, 1.0 - abs(r - F))), colour);
    }

    if (lit > 0.5) {
        vec2 line = bandLine.zw - bandLine.xy;
        float t = dot(p - bandLine.xy, line) / dot(line, line);
        colour = over(vec4(band(t)), colour);
    }
    fragColor = colour * inside * qt_Opacity;
}
