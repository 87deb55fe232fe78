#version 440
layout(location = 0) in vec4 qt_VertexPosition;
layout(location = 1) in vec2 qt_VertexTexCoord;
layout(location = 0) out vec2 coord;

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

void main() {
    coord = qt_VertexTexCoord;
    gl_Position = qt_Matrix * qt_VertexPosition;
}
