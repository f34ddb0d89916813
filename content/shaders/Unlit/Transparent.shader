// See-through vertex colour times "_Color" and "_MainTex" (tiled and offset by "_MainTex_ST"), from both sides:
// trails, lines and glowing columns.
#pass transparent
#cull off

#vertex
uniform vec4 _Color;
out vec3 v_World;
out vec4 v_Color;
out vec2 v_Uv;

void main() {
    vec4 world = ObjectToWorld() * vec4(in_Position, 1.0);
    v_World = world.xyz;
    v_Color = in_Color * _Color;
    v_Uv = in_Uv;
    gl_Position = hv_WorldToClip * world;
}

#fragment
#include "Lighting.glsl"
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
in vec3 v_World;
in vec4 v_Color;
in vec2 v_Uv;

void main() {
    vec4 color = v_Color * texture(_MainTex, v_Uv * _MainTex_ST.xy + _MainTex_ST.zw);
    hv_Target = vec4(ToGamma(ApplyFog(ToLinear(color.rgb), v_World)), color.a);
}
