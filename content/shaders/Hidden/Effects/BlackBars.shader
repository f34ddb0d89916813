// Cinematic black bars at the top and bottom; _Size 1 covers an eighth of the picture each.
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

uniform float _Size;

void main() {
    vec4 base = texture(_MainTex, v_Uv);
    float bar = 0.125 * _Size;
    float inside = step(bar, v_Uv.y) * step(v_Uv.y, 1.0 - bar);
    hv_Target = vec4(base.rgb * inside, base.a);
}
