// A plain copy of "_MainTex"; with simple shading, of its nearest texel, unfiltered.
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
in vec2 v_Uv;

void main() {
#ifdef HV_SIMPLE_SHADING
    ivec2 size = textureSize(_MainTex, 0);
    hv_Target = texelFetch(_MainTex, min(ivec2(v_Uv * vec2(size)), size - 1), 0);
#else
    hv_Target = texture(_MainTex, v_Uv);
#endif
}
