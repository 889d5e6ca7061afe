#version 330 core
#include "transform.glsl"

uniform float time;  // seconds since the explosion started
out float heat;

// Faces fly outwards along their normals and cool down as they go.
void main() {
    float spread = time * (1.5 + 0.5 * sin(float(gl_VertexID) * 12.9898));
    heat = clamp(1.0 - time * 0.6, 0.0, 1.0);
    transformVertex(in_Position + normalize(in_Normal) * spread, in_Normal);
}
