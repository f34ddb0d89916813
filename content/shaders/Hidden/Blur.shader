// Nine taps along "_Direction", in pixels per tap.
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
uniform vec4 _Direction;
in vec2 v_Uv;

void main() {
    const float weights[5] = float[5](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec2 step = _Direction.xy * _MainTex_TexelSize.xy;
    vec3 sum = texture(_MainTex, v_Uv).rgb * weights[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(_MainTex, v_Uv + step * float(i)).rgb * weights[i];
        sum += texture(_MainTex, v_Uv - step * float(i)).rgb * weights[i];
    }
    hv_Target = vec4(sum, 1.0);
}
