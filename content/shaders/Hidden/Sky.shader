// The sky gradient behind everything, fading into the fog colour at the horizon when there is fog.
#pass opaque
#cull off
#zwrite off

#vertex
uniform mat4 hv_ClipToWorld;
out vec3 v_Direction;

void main() {
    vec4 far = hv_ClipToWorld * vec4(in_Position.xy, 1.0, 1.0);
    vec4 near = hv_ClipToWorld * vec4(in_Position.xy, -1.0, 1.0);
    v_Direction = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(in_Position.xy, 1.0, 1.0);
}

#fragment
uniform vec4 hv_SkyTop;
uniform vec4 hv_SkyHorizon;
uniform vec4 hv_SkyBottom;
uniform vec4 hv_SkyParams; // x: exponent
uniform vec4 hv_FogColor;
uniform vec4 hv_FogParams;
in vec3 v_Direction;

void main() {
    float height = normalize(v_Direction).y;
    // One power for both halves: a software renderer works out both sides of a choice.
    float away = 1.0 - pow(1.0 - abs(height), hv_SkyParams.x);
    vec3 color = mix(hv_SkyHorizon.rgb, height >= 0.0 ? hv_SkyTop.rgb : hv_SkyBottom.rgb, away);
    if (hv_FogParams.x > 0.5)
        color = mix(color, hv_FogColor.rgb, 1.0 - smoothstep(0.0, 0.12, abs(height)));
    hv_Target = vec4(ToGamma(color), 1.0);
}
