#version 330 core
#include "transform.glsl"

void main() { transformVertex(in_Position, in_Normal); }
