// Colour grading: a hue shift in degrees and a saturation from -100 (grey) to 100 (twice as vivid).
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

uniform float _HueShift;
uniform float _Saturation;

vec3 RotateHue(vec3 c, float degrees) {
    float a = radians(degrees);
    vec3 k = vec3(0.57735);
    float ca = cos(a);
    return c * ca + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - ca);
}

void main() {
    vec4 base = texture(_MainTex, v_Uv);
    vec3 c = RotateHue(base.rgb, _HueShift);
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, clamp(1.0 + _Saturation / 100.0, 0.0, 2.0));
    hv_Target = vec4(clamp(c, 0.0, 1.0), base.a);
}
