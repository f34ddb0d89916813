// The picture with its blurred bright parts added.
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
uniform sampler2D _BloomTex;
uniform float _Intensity;
uniform vec4 _Tint;
in vec2 v_Uv;

void main() {
    vec4 base = texture(_MainTex, v_Uv);
    vec3 glow = texture(_BloomTex, v_Uv).rgb * _Tint.rgb * _Intensity;
    hv_Target = vec4(base.rgb + glow, base.a);
}
