#version 440
// Drifting fog in two shades of the artwork's tint: warped fractal noise in
// banks that rise slowly, thicker toward the middle of the height, lit from
// behind the centre, with a few glinting specks of dust. `size` is the
// canvas in its own pixels, `time` the fog's clock in seconds of motion.
layout(location = 0) in vec2 coord;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float time;
    float bass;
    vec2 size;
    vec4 deep;
    vec4 fog;
};

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash(i);
    float b = hash(i + vec2(1.0, 0.0));
    float c = hash(i + vec2(0.0, 1.0));
    float d = hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float fbm(vec2 p) {
    float v = 0.0;
    float a = 0.5;
    for (int i = 0; i < 5; i++) {
        v += a * noise(p);
        p = p * 2.03 + vec2(1.7, 9.2);
        a *= 0.5;
    }
    return v;
}

void main() {
    vec2 pos = coord * size;
    float h = size.y;
    vec2 uv = pos / size;
    vec2 p = pos / h * 2.4;
    float t = time;
    vec2 rise = vec2(0.0, 0.1 * t);

    vec2 q = vec2(fbm(p + rise + vec2(0.0, 0.04 * t)),
                  fbm(p + rise + vec2(5.2, 1.3) - vec2(0.05 * t, 0.0)));
    float f = fbm(p + rise + 0.9 * q);

    float bank = fbm(0.45 * p + 0.6 * rise + vec2(3.7, 0.0));
    float cloud = smoothstep(0.3 - 0.06 * bass, 0.78, f) * (0.45 + 0.75 * smoothstep(0.3, 0.65, bank));

    float m = smoothstep(-0.1, 0.4, uv.y) * (1.0 - 0.5 * smoothstep(0.65, 1.0, uv.y));

    vec3 col = mix(deep.rgb, fog.rgb, min(cloud * m * (0.85 + 0.35 * bass), 1.0));
    float g = length((uv - vec2(0.5, 0.42)) * vec2(1.0, 1.25));
    col *= 1.08 - 0.45 * smoothstep(0.2, 0.85, g);

    float cell = h / 22.0;
    vec2 dp = (pos + vec2(0.0, t * cell * 0.9)) / cell;
    vec2 id = floor(dp);
    float e = hash(id + vec2(3.1, 7.7));
    if (e > 0.93) {
        vec2 speck = vec2(hash(id + vec2(1.3, 2.9)), hash(id + vec2(8.1, 4.3))) * 0.8 + 0.1;
        float d = length((fract(dp) - speck) * cell) / max(0.05 * cell, 0.7);
        col += vec3(0.75, 0.82, 1.0) * exp(-d * d) * (0.5 + 0.5 * sin(t * (1.5 + 2.0 * e) + 40.0 * e)) * (0.25 + 0.3 * m);
    }
    fragColor = vec4(col, 1.0) * qt_Opacity;
}
