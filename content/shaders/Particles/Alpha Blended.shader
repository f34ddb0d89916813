// Particles: soft round quads facing the camera, each with its own colour, times "_Color" and "_MainTex".
#pass transparent
#cull off
#instancing

#vertex
uniform vec4 _Color;
#ifdef HV_INSTANCING
in vec4 instance_Color;
#endif
out vec3 v_World;
out vec4 v_Color;
out vec2 v_Uv;

void main() {
    vec4 world = ObjectToWorld() * vec4(in_Position, 1.0);
    v_World = world.xyz;
    v_Color = _Color;
#ifdef HV_INSTANCING
    v_Color *= instance_Color;
#endif
    v_Uv = in_Uv;
    gl_Position = hv_WorldToClip * world;
}

#fragment
#include "Lighting.glsl"
uniform sampler2D _MainTex;
in vec3 v_World;
in vec4 v_Color;
in vec2 v_Uv;

void main() {
    vec4 color = v_Color * texture(_MainTex, v_Uv);
    color.a *= smoothstep(0.5, 0.25, length(v_Uv - 0.5));
    hv_Target = vec4(ToGamma(ApplyFog(ToLinear(color.rgb), v_World)), color.a);
}
