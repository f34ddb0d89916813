// Blurs by how far each pixel is from the focus distance.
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
uniform float _FocusDistance;
uniform float _FocusRange;
uniform float _MaxBlur;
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
    float blur = clamp((abs(LinearDepth(v_Uv) - _FocusDistance) - _FocusRange) / _FocusRange, 0.0, 1.0) * _MaxBlur;
    vec4 sum = texture(_MainTex, v_Uv);
    float count = 1.0;
    for (int i = 0; i < 8; ++i) {
        float angle = float(i) * 0.785398;
        vec2 offset = vec2(cos(angle), sin(angle)) * blur * _MainTex_TexelSize.xy;
        sum += texture(_MainTex, v_Uv + offset);
        sum += texture(_MainTex, v_Uv + offset * 0.5);
        count += 2.0;
    }
    hv_Target = sum / count;
}
