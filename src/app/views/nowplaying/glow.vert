#version 440
// The glow's and the shadow's quad, handing each fragment its position in
// the item's pixels.
layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 qt_MultiTexCoord0;
layout(location = 0) out vec2 pos;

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

void main() {
    pos = qt_Vertex.xy;
    gl_Position = qt_Matrix * qt_Vertex;
}
