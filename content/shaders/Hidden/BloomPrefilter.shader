// Keeps what is brighter than "_Threshold", fading in softly above it.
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
uniform float _Threshold;
in vec2 v_Uv;

void main() {
    vec3 color = texture(_MainTex, v_Uv).rgb;
    float brightness = max(color.r, max(color.g, color.b));
    float keep = smoothstep(_Threshold, _Threshold + 0.15, brightness);
    hv_Target = vec4(color * keep, 1.0);
}
