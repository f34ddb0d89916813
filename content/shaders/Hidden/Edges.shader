// Dark outlines where depth or colour jumps between neighbouring pixels.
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
uniform float _Intensity;
uniform float _DepthSensitivity;
uniform float _ColorSensitivity;
uniform vec4 _EdgeColor;
uniform float _Thickness;
in vec2 v_Uv;
uniform sampler2D _CameraDepthTexture;
uniform vec4 hv_ProjectionParams; // near, far, 1 when orthographic

float LinearDepth(vec2 uv) {
    float d = texture(_CameraDepthTexture, uv).r;
    float n = hv_ProjectionParams.x, f = hv_ProjectionParams.y;
    if (hv_ProjectionParams.z > 0.5)
        return n + d * (f - n);
    float z = d * 2.0 - 1.0;
    return 2.0 * f * n / ((f + n) - z * (f - n));
}

void main() {
    vec4 base = texture(_MainTex, v_Uv);
    vec2 o = _MainTex_TexelSize.xy * _Thickness;
    float center = LinearDepth(v_Uv);
    // Inverse depth changes evenly across any flat surface, so its second difference finds only real corners and
    // silhouettes, not a floor seen at a grazing angle.
    float inverse = 1.0 / center;
    float alongX = abs(1.0 / LinearDepth(v_Uv + vec2(o.x, 0.0)) + 1.0 / LinearDepth(v_Uv - vec2(o.x, 0.0)) - 2.0 * inverse);
    float alongY = abs(1.0 / LinearDepth(v_Uv + vec2(0.0, o.y)) + 1.0 / LinearDepth(v_Uv - vec2(0.0, o.y)) - 2.0 * inverse);
    float depthJump = max(alongX, alongY) / inverse;
    float colorJump = 0.0;
    vec2 offsets[4] = vec2[4](vec2(o.x, 0.0), vec2(-o.x, 0.0), vec2(0.0, o.y), vec2(0.0, -o.y));
    for (int i = 0; i < 4; ++i)
        colorJump = max(colorJump, length(texture(_MainTex, v_Uv + offsets[i]).rgb - base.rgb));
    float edge = max(smoothstep(0.04, 0.15, depthJump * _DepthSensitivity),
                     smoothstep(0.25, 0.6, colorJump * _ColorSensitivity));
    // Far away the outlines would only draw noise, and the fog hides the shapes anyway.
    edge *= 1.0 - smoothstep(15.0, 45.0, center);
    hv_Target = vec4(mix(base.rgb, _EdgeColor.rgb, edge * _Intensity * _EdgeColor.a), base.a);
}
