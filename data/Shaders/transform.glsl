// Standard vertex inputs (bound to attribute indices 0 to 3) and the camera transforms.
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_UV;
in int in_Material;

uniform mat4 projection;
uniform mat4 modelview;
uniform mat4 refObject;

out vec3 worldPosition;
out vec3 worldNormal;
out vec3 objectPosition;
out vec2 uv;
out float cameraDistance;
flat out int material;

// Places a vertex of the object in the world and on the screen.
void transformVertex(vec3 position, vec3 normal) {
    vec4 world = refObject * vec4(position, 1.0);
    vec4 eye = modelview * world;
    worldPosition = world.xyz;
    worldNormal = mat3(refObject) * normal;
    objectPosition = position;
    uv = in_UV;
    material = in_Material;
    cameraDistance = length(eye.xyz);
    gl_Position = projection * eye;
}
