// A lit surface that lets what lies behind it show: the voxel look of Standard (vertex colour times "_Color" and
// "_MainTex", sun, ambient and nearby lights, fog) whose alpha is scaled by "_Opacity" (0 unseen, 1 solid). A car
// put back at a spawn point wears it while it fades in.
#pass transparent

#vertex
uniform vec4 _Color;
out vec3 v_World;
out vec3 v_Normal;
out vec4 v_Color;
out vec2 v_Uv;

void main() {
    mat4 toWorld = ObjectToWorld();
    vec4 world = toWorld * vec4(in_Position, 1.0);
    v_World = world.xyz;
    v_Normal = mat3(toWorld) * in_Normal;
    v_Color = vec4(ToLinear(in_Color.rgb * _Color.rgb), in_Color.a * _Color.a);
    v_Uv = in_Uv;
    gl_Position = hv_WorldToClip * world;
}

#fragment
#include "Lighting.glsl"
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Opacity;
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Color;
in vec2 v_Uv;

void main() {
    vec4 texel = texture(_MainTex, v_Uv * _MainTex_ST.xy + _MainTex_ST.zw);
    vec3 albedo = v_Color.rgb * ToLinear(texel.rgb);
    vec3 normal = normalize(v_Normal);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 color = ApplyFog(Lighting(albedo, normal, v_World), v_World);
    hv_Target = vec4(ToGamma(color), clamp(v_Color.a * texel.a * _Opacity, 0.0, 1.0));
}
