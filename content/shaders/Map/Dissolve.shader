// The world map's pieces: lit vertex colours like "Standard", shown dark and colourless while "_Dissolve" is 0 and
// coloured in as it rises to 1. A cloud of blotches decides which voxels turn first, and a warm seam glows along the
// front. "_LockedColor" tints the dark look, "_EdgeColor" the seam; "_BaseHeight" is the world height where the piece stands.
#pass opaque

#vertex
uniform vec4 _Color;
out vec3 v_World;
out vec3 v_Normal;
out vec4 v_Color;

void main() {
    mat4 toWorld = ObjectToWorld();
    vec4 world = toWorld * vec4(in_Position, 1.0);
    v_World = world.xyz;
    v_Normal = mat3(toWorld) * in_Normal;
    v_Color = vec4(ToLinear(in_Color.rgb * _Color.rgb), in_Color.a * _Color.a);
    gl_Position = hv_WorldToClip * world;
}

#fragment
#include "Lighting.glsl"
uniform float _Dissolve;
uniform vec4 _LockedColor;
uniform vec4 _EdgeColor;
uniform float _BaseHeight;
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Color;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float Noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x), mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x), mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y),
               f.z);
}

void main() {
    vec3 albedo = v_Color.rgb;
    // Half the blotch pattern, half the height: the colour rises from the ground up, unevenly.
    float pattern = clamp(0.55 * Noise(v_World * 0.18) + 0.45 * clamp((v_World.y - _BaseHeight) / 24.0, 0.0, 1.0), 0.0, 1.0);
    float threshold = _Dissolve * 1.06 - 0.03;
    float reveal = step(pattern, threshold);
    float grey = dot(albedo, vec3(0.299, 0.587, 0.114));
    vec3 locked = mix(vec3(grey), albedo, 0.15) * _LockedColor.rgb;
    vec3 normal = normalize(v_Normal);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 lit = Lighting(mix(locked, albedo, reveal), normal, v_World);
    float running = step(0.001, _Dissolve) * step(_Dissolve, 0.999);
    float seam = (1.0 - reveal) * (1.0 - smoothstep(0.0, 0.05, pattern - threshold)) * running;
    vec3 color = ApplyFog(lit + _EdgeColor.rgb * seam * 2.0, v_World);
    hv_Target = vec4(ToGamma(color), v_Color.a);
}
