// The floating pickup boxes, many in one draw: each copy takes its own "_Color" (the power-up's border colour) and
// "_UV" (its icon's rectangle in "_MainTex", the icon atlas) and shows the icon on every face over its colour. A
// copy whose rectangle is empty is a plain box of its colour. "_EdgeShade" darkens each face's edges.
#pass opaque
#instancing

#vertex
uniform vec4 _Color;
#ifdef HV_INSTANCING
in vec4 instance_Color;
in vec4 instance_UV;
#endif
out vec3 v_World;
out vec3 v_Normal;
out vec4 v_Color;
out vec2 v_Uv;
out vec4 v_Icon;

void main() {
    mat4 toWorld = ObjectToWorld();
    vec4 world = toWorld * vec4(in_Position, 1.0);
    v_World = world.xyz;
    v_Normal = mat3(toWorld) * in_Normal;
    vec4 tint = _Color;
    v_Icon = vec4(0.0);
#ifdef HV_INSTANCING
    tint *= instance_Color;
    v_Icon = instance_UV;
#endif
    v_Color = vec4(ToLinear(in_Color.rgb * tint.rgb), in_Color.a * tint.a);
    v_Uv = in_Uv;
    gl_Position = hv_WorldToClip * world;
}

#fragment
#include "Lighting.glsl"
uniform sampler2D _MainTex;
uniform float _EdgeShade;
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Color;
in vec2 v_Uv;
in vec4 v_Icon;

void main() {
    vec3 albedo = v_Color.rgb;
    if (v_Icon.z > 0.0 && v_Icon.w > 0.0) {
        // A margin around the icon leaves a rim of the box's own colour.
        vec2 inner = (v_Uv - 0.08) / 0.84;
        if (all(greaterThanEqual(inner, vec2(0.0))) && all(lessThanEqual(inner, vec2(1.0)))) {
            vec4 texel = texture(_MainTex, v_Icon.xy + inner * v_Icon.zw);
            albedo = mix(albedo, ToLinear(texel.rgb), texel.a);
        }
    }
    if (_EdgeShade > 0.0) {
        vec2 edge = min(v_Uv, 1.0 - v_Uv);
        albedo *= mix(1.0 - _EdgeShade, 1.0, smoothstep(0.0, 0.2, min(edge.x, edge.y)));
    }
    vec3 normal = normalize(v_Normal);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 color = ApplyFog(Lighting(albedo, normal, v_World), v_World);
    hv_Target = vec4(ToGamma(color), v_Color.a);
}
