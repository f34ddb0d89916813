// Swirls the picture about a centre: the angle falls off from the centre to the radius.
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

uniform float _Angle;   // degrees at the centre
uniform vec4 _Center;   // xy in 0..1
uniform vec4 _Radius;   // xy in 0..1 of the picture

void main() {
    vec2 offset = v_Uv - _Center.xy;
    vec2 scaled = offset / max(_Radius.xy, vec2(0.001));
    float fall = max(0.0, 1.0 - length(scaled));
    float a = radians(_Angle) * fall * fall;
    float s = sin(a), c = cos(a);
    vec2 turned = vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
    hv_Target = texture(_MainTex, _Center.xy + turned);
}
