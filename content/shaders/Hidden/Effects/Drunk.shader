// A reeling view: the picture sways and doubles, more with _Intensity.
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
uniform vec4 _MainTex_TexelSize;
in vec2 v_Uv;

uniform float _Intensity;
uniform float _Time;

void main() {
    vec2 sway = vec2(sin(_Time * 1.7 + v_Uv.y * 6.0), cos(_Time * 1.3 + v_Uv.x * 5.0)) * 0.02 * _Intensity;
    vec4 a = texture(_MainTex, v_Uv + sway);
    vec4 b = texture(_MainTex, v_Uv - sway * 1.8 + vec2(0.015, 0.0) * _Intensity);
    hv_Target = vec4(mix(a.rgb, (a.rgb + b.rgb) * 0.5, _Intensity) * vec3(1.0, 1.0 - 0.1 * _Intensity, 1.0), a.a);
}
