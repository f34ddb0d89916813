// Darkness closing in from the edges: at _Transition 1.3 nothing is dark, at -0.1 all of it.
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

uniform float _Transition;

void main() {
    vec4 base = texture(_MainTex, v_Uv);
    vec2 aspect = vec2(_MainTex_TexelSize.w / max(_MainTex_TexelSize.z, 1.0), 1.0);
    float d = length((v_Uv - 0.5) * 2.0 / aspect.yx) * 0.75;
    float dark = smoothstep(_Transition - 0.25, _Transition, d);
    hv_Target = vec4(base.rgb * (1.0 - dark), base.a);
}
