// Lit surfaces: vertex colour (with the mesher's corner shading) times "_Color", "_MainTex" and "_DetailAlbedoMap",
// lit by the sun, ambient light and nearby lights, shadowed and fogged. Each texture is tiled and offset by its
// "_ST" vector, so a material can scroll it. "_EdgeShade" (0 to 1) darkens the edges of each face's
// texture square, for blocks drawn with the built-in cube. With simple shading there is no detail texture, a
// material without a main texture samples none, and a packed voxel mesh's light is worked out at its corners rather
// than at each pixel.
#pass opaque
#instancing

#vertex
uniform vec4 _Color;
#ifdef HV_INSTANCING
in vec4 instance_Color;
#endif
out vec3 v_World;
out vec3 v_Normal;
out vec4 v_Color;
out vec2 v_Uv;
#if defined(HV_SIMPLE_SHADING) && defined(HV_PACKED_VOXELS)
#include "Lighting.glsl"
// Simple shading lights a surface by its normal alone, and each face of a packed voxel mesh is flat, its normal the
// same at every corner: the light falling on either side of it is worked out once a corner, not again at every
// pixel. Other meshes may bend their normals across a face, and are lit at each pixel.
out vec3 v_Light;
out vec3 v_LightBehind;
#endif

void main() {
    mat4 toWorld = ObjectToWorld();
    vec4 world = toWorld * vec4(in_Position, 1.0);
    v_World = world.xyz;
    v_Normal = mat3(toWorld) * in_Normal;
    vec4 tint = _Color;
#ifdef HV_INSTANCING
    tint *= instance_Color;
#endif
    v_Color = vec4(ToLinear(in_Color.rgb * tint.rgb), in_Color.a * tint.a);
    v_Uv = in_Uv;
#if defined(HV_SIMPLE_SHADING) && defined(HV_PACKED_VOXELS)
    vec3 normal = normalize(v_Normal);
    v_Light = Lighting(vec3(1.0), normal, v_World);
    v_LightBehind = Lighting(vec3(1.0), -normal, v_World);
#endif
    gl_Position = hv_WorldToClip * world;
}

#fragment
#include "Lighting.glsl"
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform sampler2D _DetailAlbedoMap;
uniform vec4 _DetailAlbedoMap_ST;
uniform float _EdgeShade;
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Color;
in vec2 v_Uv;
#if defined(HV_SIMPLE_SHADING) && defined(HV_PACKED_VOXELS)
in vec3 v_Light;
in vec3 v_LightBehind;
#endif

void main() {
#ifdef HV_NO_MAIN_TEXTURE
    vec4 texel = vec4(1.0);
#else
    vec4 texel = texture(_MainTex, v_Uv * _MainTex_ST.xy + _MainTex_ST.zw);
#endif
#ifdef HV_SIMPLE_SHADING
    vec3 albedo = v_Color.rgb * ToLinear(texel.rgb);
#else
    vec3 detail = texture(_DetailAlbedoMap, v_Uv * _DetailAlbedoMap_ST.xy + _DetailAlbedoMap_ST.zw).rgb;
    vec3 albedo = v_Color.rgb * ToLinear(texel.rgb) * ToLinear(detail);
#endif
    if (_EdgeShade > 0.0) {
        vec2 edge = min(v_Uv, 1.0 - v_Uv);
        albedo *= mix(1.0 - _EdgeShade, 1.0, smoothstep(0.0, 0.2, min(edge.x, edge.y)));
    }
#if defined(HV_SIMPLE_SHADING) && defined(HV_PACKED_VOXELS)
    vec3 color = ApplyFog(albedo * (gl_FrontFacing ? v_Light : v_LightBehind), v_World);
#else
    vec3 normal = normalize(v_Normal);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 color = ApplyFog(Lighting(albedo, normal, v_World), v_World);
#endif
    hv_Target = vec4(ToGamma(color), v_Color.a * texel.a);
}
