#version 440
// One direction of a Gaussian blur, nine bilinear taps `delta` apart (the
// spread is twice their distance), laid over `fill` (premultiplied; clear for
// none), times the alpha of `mask` where `masking` is 1. Run across on a
// small texture, then down at full size with the mask and the fill, it
// frosts a strip in two cheap passes. The blur is linear, so the blurred
// source over an even fill is the blur of the source over it.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 delta;
    float masking;
    vec4 fill;
};
layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D mask;

void main() {
    // exp(-k² / 8) for k = 0 .. 4, and the sum over -4 .. 4.
    const float w[5] = float[](1.0, 0.882497, 0.606531, 0.324652, 0.135335);
    vec4 sum = texture(source, qt_TexCoord0) * w[0];
    for (int k = 1; k < 5; ++k) {
        vec2 d = delta * float(k);
        sum += (texture(source, qt_TexCoord0 + d) + texture(source, qt_TexCoord0 - d)) * w[k];
    }
    float m = mix(1.0, texture(mask, qt_TexCoord0).a, masking);
    sum /= 4.898030;
    fragColor = (sum + fill * (1.0 - sum.a)) * (m * qt_Opacity);
}
