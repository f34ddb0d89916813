// Canvases in the scene: vertex colour times "_MainTex" times "_Color", hidden by what stands in front and seen from
// both sides. Positions are in the canvas's own plane; "_ClipRect" (min x, min y, max x, max y in that plane) cuts
// away what lies outside a mask.
#pass transparent
#cull off

#vertex
uniform vec4 _Color;
out vec3 v_World;
out vec2 v_Plane;
out vec4 v_Color;
out vec2 v_Uv;

void main() {
    vec4 world = ObjectToWorld() * vec4(in_Position, 1.0);
    v_World = world.xyz;
    v_Plane = in_Position.xy;
    v_Color = in_Color * _Color;
    v_Uv = in_Uv;
    gl_Position = hv_WorldToClip * world;
}

#fragment
#include "Lighting.glsl"
uniform sampler2D _MainTex;
uniform vec4 _ClipRect;
in vec3 v_World;
in vec2 v_Plane;
in vec4 v_Color;
in vec2 v_Uv;

void main() {
    if (v_Plane.x < _ClipRect.x || v_Plane.y < _ClipRect.y || v_Plane.x > _ClipRect.z || v_Plane.y > _ClipRect.w)
        discard;
    vec4 color = v_Color * texture(_MainTex, v_Uv);
    hv_Target = vec4(ToGamma(ApplyFog(ToLinear(color.rgb), v_World)), color.a);
}
