// Twists the whole picture: the turn grows toward the edges, as if seen through a stirred glass.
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

uniform float _Angle; // degrees at the edge
uniform vec4 _Center;

void main() {
    vec2 offset = v_Uv - _Center.xy;
    float a = radians(_Angle) * min(length(offset) * 1.6, 1.0);
    float s = sin(a), c = cos(a);
    vec2 turned = vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
    hv_Target = texture(_MainTex, _Center.xy + turned);
}
