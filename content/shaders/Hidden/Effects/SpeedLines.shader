// Streaks rushing out from the centre, as at great speed; _Strength 0 to 1.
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

float Hash(float n) { return fract(sin(n) * 43758.5453); }

void main() {
    vec4 base = texture(_MainTex, v_Uv);
    vec2 offset = v_Uv - 0.5;
    float angle = atan(offset.y, offset.x);
    float ray = floor((angle + 3.14159) / 6.28318 * 120.0);
    float flicker = step(0.55, Hash(ray + floor(_Time * 14.0)));
    float r = length(offset);
    float line = flicker * smoothstep(0.22, 0.6, r);
    // The picture also blurs outward a little.
    vec4 smeared = texture(_MainTex, 0.5 + offset * (1.0 - 0.04 * _Strength));
    vec3 c = mix(base.rgb, (base.rgb + smeared.rgb) * 0.5, _Strength);
    hv_Target = vec4(mix(c, vec3(1.0), line * 0.55 * _Strength), base.a);
}
