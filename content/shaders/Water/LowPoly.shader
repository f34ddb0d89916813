// Low-poly water: each facet lit flat in the vertex colour times "_Color", with the mirror picture of what stands
// above the water and the picture of what lies under it, when the water's renderer hands them over. Both are looked
// up where the facet's point falls in them, pushed aside by the facet's tilt ("_Distortion"); the mirror shows more
// the flatter the view ("_FresnelPower"), and what lies under is tinted by the water's colour ("_Clarity": 0 shows
// only the water's own colour, 1 the ground as it is).
#pass opaque

#vertex
uniform vec4 _Color;
out vec3 v_World;
out vec4 v_Color;

void main() {
    vec4 world = ObjectToWorld() * vec4(in_Position, 1.0);
    v_World = world.xyz;
    v_Color = vec4(ToLinear(in_Color.rgb * _Color.rgb), in_Color.a * _Color.a);
    gl_Position = hv_WorldToClip * world;
}

#fragment
#include "Lighting.glsl"
uniform sampler2D _ReflectionTex;
uniform sampler2D _RefractionTex;
uniform mat4 _ReflectionMatrix;
uniform mat4 _RefractionMatrix;
uniform float _ReflectionOn;
uniform float _RefractionOn;
uniform float _Distortion;
uniform float _FresnelPower;
uniform float _Clarity;
in vec3 v_World;
in vec4 v_Color;

vec4 Picture(sampler2D picture, mat4 toPicture, vec3 world, vec2 push) {
    vec4 clip = toPicture * vec4(world, 1.0);
    vec2 uv = clip.xy / max(clip.w, 1e-4) * 0.5 + 0.5 + push;
    vec4 texel = texture(picture, clamp(uv, 0.001, 0.999));
    return vec4(ToLinear(texel.rgb), texel.a);
}

void main() {
    // Flat facets: the normal of each triangle from the slope of the surface across the pixel.
    vec3 normal = normalize(cross(dFdx(v_World), dFdy(v_World)));
    if (normal.y < 0.0)
        normal = -normal;
    vec3 toEye = normalize(hv_CameraPosition.xyz - v_World);
    vec3 lit = Lighting(v_Color.rgb, normal, v_World);
    vec2 push = normal.xz * _Distortion;
    vec3 color = lit;
    if (_RefractionOn > 0.5) {
        // Where nothing lies under the water the picture stays clear, and the water keeps its own colour.
        vec4 under = Picture(_RefractionTex, _RefractionMatrix, v_World, push);
        color = mix(lit, under.rgb * mix(v_Color.rgb * 1.6, vec3(1.0), _Clarity), 0.6 * under.a);
    }
    if (_ReflectionOn > 0.5) {
        float facing = clamp(dot(toEye, normal), 0.0, 1.0);
        float fresnel = 0.1 + 0.55 * pow(1.0 - facing, max(_FresnelPower, 0.01));
        vec3 mirrored = Picture(_ReflectionTex, _ReflectionMatrix, v_World, push).rgb;
        color = mix(color, mirrored, fresnel);
    }
    hv_Target = vec4(ToGamma(ApplyFog(color, v_World)), 1.0);
}
