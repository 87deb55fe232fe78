#version 440
// A square of half-side core around center, blurred with a Gaussian of
// deviation sigma, in ink at alpha: the light under the pointer on a lifted
// cover, and the cover's soft shadow. Cut to the rounded rectangle frame
// (x, y, w, h) of corner radius when frame has a width.
layout(location = 0) in vec2 pos;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 center;
    float core;
    float sigma;
    float alpha;
    vec4 ink;
    vec4 frame;
    float radius;
};

// Within 0.0002 of the error function.
float erfApprox(float x) {
    float x2 = x * x;
    float t = -x2 * (1.2732395 + 0.147 * x2) / (1.0 + 0.147 * x2);
    return sign(x) * sqrt(1.0 - exp(t));
}

float spread(float x) {
    float k = 0.70710678 / max(sigma, 1e-4);
    return 0.5 * (erfApprox((x + core) * k) - erfApprox((x - core) * k));
}

void main() {
    vec2 d = pos - center;
    float a = alpha * spread(d.x) * spread(d.y);
    if (frame.z > 0.0) {
        vec2 half_ = frame.zw * 0.5;
        vec2 q = abs(pos - frame.xy - half_) - (half_ - vec2(radius));
        float e = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        a *= clamp(0.5 - e / max(fwidth(e), 1e-4), 0.0, 1.0);
    }
    fragColor = vec4(ink.rgb, 1.0) * a * qt_Opacity;
}
