// Rings of ripples spreading from the centre, as on water; _Strength 0 to 10.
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

uniform float _Strength;
uniform float _Time;

void main() {
    vec2 offset = v_Uv - 0.5;
    float r = length(offset);
    float wave = sin(r * 60.0 - _Time * 8.0) * 0.0025 * _Strength * (1.0 - smoothstep(0.3, 0.75, r));
    vec2 uv = v_Uv + (r > 0.0001 ? offset / r : vec2(0.0)) * wave;
    vec4 base = texture(_MainTex, uv);
    hv_Target = vec4(base.rgb * (1.0 + wave * 20.0), base.a);
}
