// What the standard vertex stage hands to a fragment, and the fragment's colour.
in vec3 worldPosition;
in vec3 worldNormal;
in vec3 objectPosition;
in vec2 uv;
in float cameraDistance;
flat in int material;

out vec4 fragColour;
