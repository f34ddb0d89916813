// A copy of "_MainTex" whose colours pass through "_ColorMatrix": (r, g, b, 1) times the matrix. As for the plain
// copy, simple shading reads the nearest texel, unfiltered.
#pass opaque
#cull off
#ztest always

#vertex
out vec2 v_Uv;

void main() {
    v_Uv = in_Position.xy * 0.5 + 0.5;
    gl_Position = vec4(in_Position.xy, 0.0, 1.0);
}

#fragment
uniform sampler2D _MainTex;
uniform mat4 _ColorMatrix;
in vec2 v_Uv;

void main() {
#ifdef HV_SIMPLE_SHADING
    ivec2 size = textureSize(_MainTex, 0);
    vec4 colour = texelFetch(_MainTex, min(ivec2(v_Uv * vec2(size)), size - 1), 0);
#else
    vec4 colour = texture(_MainTex, v_Uv);
#endif
    hv_Target = vec4(clamp((_ColorMatrix * vec4(colour.rgb, 1.0)).rgb, 0.0, 1.0), colour.a);
}
