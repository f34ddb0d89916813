// The screen overlay: vertex colour times "_MainTex" times "_Color", in window pixels.
#pass transparent
#cull off
#ztest always

#vertex
uniform vec4 _Color;
out vec4 v_Color;
out vec2 v_Uv;

void main() {
    v_Color = in_Color * _Color;
    v_Uv = in_Uv;
    gl_Position = vec4(in_Position.xy * hv_ScreenSize.zw * 2.0 - 1.0, 0.0, 1.0);
}

#fragment
uniform sampler2D _MainTex;
in vec4 v_Color;
in vec2 v_Uv;

void main() {
    hv_Target = v_Color * texture(_MainTex, v_Uv);
}
