#version 330 core
#include "transform.glsl"

uniform float time;

// Leaves sway a little in the wind, more the higher they are.
void main() {
    float sway = sin(time * 1.7 + in_Position.x * 1.3 + in_Position.z * 0.9);
    vec3 position = in_Position + vec3(0.03, 0.0, 0.02) * sway * max(in_Position.y, 0.0);
    transformVertex(position, in_Normal);
}
