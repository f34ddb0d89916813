// Barrel (negative) or pincushion (positive) distortion, _Intensity from -100 to 100.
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

void main() {
    vec2 offset = v_Uv - 0.5;
    float k = _Intensity / 100.0 * 0.6;
    float r2 = dot(offset, offset) * 4.0;
    vec2 uv = 0.5 + offset * (1.0 + k * r2) / (1.0 + max(k, 0.0));
    vec4 base = texture(_MainTex, clamp(uv, vec2(0.0), vec2(1.0)));
    float outside = step(1.0, max(abs(uv.x - 0.5), abs(uv.y - 0.5)) * 2.0);
    hv_Target = vec4(base.rgb * (1.0 - outside), base.a);
}
