// Rays of light from the sun across the picture: bright pixels are smeared along the line to the sun's place on
// screen and added back, fading with the distance from it.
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
in vec2 v_Uv;

uniform vec4 _SunPosition;  // xy: the sun in 0..1 of the picture
uniform vec4 _SunColor;
uniform float _Intensity;
uniform float _Threshold;   // brightness under which a pixel gives no light

const int samples = 24;

void main() {
    vec4 base = texture(_MainTex, v_Uv);
    vec2 step = (_SunPosition.xy - v_Uv) / float(samples);
    vec2 at = v_Uv;
    float weight = 1.0;
    vec3 rays = vec3(0.0);
    for (int i = 0; i < samples; ++i) {
        at += step;
        vec3 texel = texture(_MainTex, at).rgb;
        float bright = max(dot(texel, vec3(0.299, 0.587, 0.114)) - _Threshold, 0.0);
        rays += texel * bright * weight;
        weight *= 0.93;
    }
    float fall = clamp(1.0 - length(_SunPosition.xy - v_Uv) * 1.2, 0.0, 1.0);
    hv_Target = vec4(base.rgb + rays * _SunColor.rgb * (_Intensity * fall / float(samples)), base.a);
}
