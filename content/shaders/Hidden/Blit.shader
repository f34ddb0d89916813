// A plain copy of "_MainTex".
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
    hv_Target = texture(_MainTex, v_Uv);
}
