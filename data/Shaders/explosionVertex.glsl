#version 330 core
#include "transform.glsl"

uniform float time;  // seconds since the explosion started
out float heat;

// Each face flies outwards along its normal at a speed of its own and cools down as it goes.
// The three corners of a face are stored one after the other, so they share one speed.
void main() {
    float face = float(gl_VertexID / 3);
    float speed = 1.0 + 0.6 * fract(sin(face * 12.9898) * 43758.5453);
    heat = clamp(1.0 - time * 0.6, 0.0, 1.0);
    transformVertex(in_Position + normalize(in_Normal) * time * speed, in_Normal);
}
