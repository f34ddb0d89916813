// Bright outlines on black where the colour changes sharply; _EdgesOnly blends from the picture to the outlines.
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

uniform float _EdgesOnly;
uniform float _SampleDistance;

void main() {
    vec4 base = texture(_MainTex, v_Uv);
    vec2 o = _MainTex_TexelSize.xy * (1.0 + _SampleDistance * 2.0);
    vec3 gx = texture(_MainTex, v_Uv + vec2(o.x, 0.0)).rgb - texture(_MainTex, v_Uv - vec2(o.x, 0.0)).rgb;
    vec3 gy = texture(_MainTex, v_Uv + vec2(0.0, o.y)).rgb - texture(_MainTex, v_Uv - vec2(0.0, o.y)).rgb;
    float edge = clamp(length(gx) + length(gy), 0.0, 1.0);
    vec3 lines = vec3(0.35, 1.0, 0.85) * edge;
    vec3 picture = mix(base.rgb, base.rgb * (1.0 - edge), 0.6);
    hv_Target = vec4(mix(picture, lines, _EdgesOnly), base.a);
}
