// Sun, ambient, point and spot lights, shadows and fog, as the engine sets them each frame. Colours are linear here.
// With HV_SIMPLE_SHADING (the slowest devices' quality, which draws neither shadows nor point lights) the shadow and
// light code is left out altogether: a software renderer runs both sides of a branch, so code that a uniform skips
// still costs its full price on every pixel.
uniform vec4 hv_SunDirection; // xyz: the way the light travels; w: 1 when there is a sun
uniform vec4 hv_SunColor;
uniform vec4 hv_AmbientSky;
uniform vec4 hv_AmbientEquator;
uniform vec4 hv_AmbientGround;
uniform float hv_LightCount;
uniform vec4 hv_LightPosition[4]; // xyz: position; w: range in metres
uniform vec4 hv_LightColor[4];
uniform vec4 hv_LightSpot[4];     // xyz: direction; w: cosine of the half angle, -2 for a point light
uniform vec4 hv_FogColor;
uniform vec4 hv_FogParams;        // x: 0 off, 1 linear, 2 exponential, 3 squared; y: density; z, w: start, end
uniform mat4 hv_ShadowMatrix;
uniform sampler2DShadow hv_ShadowMap;
uniform vec4 hv_ShadowParams;     // x: strength; y: one texel; z: 1 for soft; w: distance
uniform vec4 hv_ObjectParams;     // x: 1 when the object receives shadows

float Shadow(vec3 world, vec3 normal) {
#ifdef HV_SIMPLE_SHADING
    return 1.0;
#endif
    if (hv_ShadowParams.x <= 0.0 || hv_ObjectParams.x <= 0.0)
        return 1.0;
    float distance = length(world - hv_CameraPosition.xyz);
    if (distance > hv_ShadowParams.w)
        return 1.0;
    // Pushed out along the normal, so that surfaces do not shadow themselves.
    vec4 p = hv_ShadowMatrix * vec4(world + normal * 0.03, 1.0);
    vec3 uvz = p.xyz / p.w;
    if (uvz.x < 0.0 || uvz.y < 0.0 || uvz.x > 1.0 || uvz.y > 1.0 || uvz.z > 1.0)
        return 1.0;
    float lit;
#ifndef HV_HARD_SHADOWS
    // (With HV_HARD_SHADOWS the frame draws hard shadows only, and the four reads of soft ones are left out.)
    if (hv_ShadowParams.z > 0.5) {
        float t = hv_ShadowParams.y * 1.25;
        lit = texture(hv_ShadowMap, vec3(uvz.xy + vec2(-t, -t), uvz.z));
        lit += texture(hv_ShadowMap, vec3(uvz.xy + vec2(t, -t), uvz.z));
        lit += texture(hv_ShadowMap, vec3(uvz.xy + vec2(-t, t), uvz.z));
        lit += texture(hv_ShadowMap, vec3(uvz.xy + vec2(t, t), uvz.z));
        lit *= 0.25;
    } else
#endif
    {
        lit = texture(hv_ShadowMap, uvz);
    }
    float fade = smoothstep(hv_ShadowParams.w * 0.85, hv_ShadowParams.w, distance);
    return mix(1.0 - hv_ShadowParams.x * (1.0 - lit), 1.0, fade);
}

vec3 Ambient(vec3 n) {
    return n.y >= 0.0 ? mix(hv_AmbientEquator.rgb, hv_AmbientSky.rgb, n.y)
                      : mix(hv_AmbientEquator.rgb, hv_AmbientGround.rgb, -n.y);
}

vec3 Lighting(vec3 albedo, vec3 n, vec3 world) {
    vec3 light = Ambient(n);
    if (hv_SunDirection.w > 0.0) {
        float facing = max(dot(n, -hv_SunDirection.xyz), 0.0);
        light += hv_SunColor.rgb * facing * Shadow(world, n);
    }
#ifndef HV_SIMPLE_SHADING
    for (int i = 0; i < 4; ++i) {
        if (float(i) >= hv_LightCount)
            break;
        vec3 toLight = hv_LightPosition[i].xyz - world;
        float distance = max(length(toLight), 1e-4);
        vec3 direction = toLight / distance;
        float falloff = clamp(1.0 - (distance * distance) / (hv_LightPosition[i].w * hv_LightPosition[i].w), 0.0, 1.0);
        falloff *= falloff;
        if (hv_LightSpot[i].w > -1.5)
            falloff *= smoothstep(hv_LightSpot[i].w, hv_LightSpot[i].w + 0.05, dot(-direction, hv_LightSpot[i].xyz));
        light += hv_LightColor[i].rgb * max(dot(n, direction), 0.0) * falloff;
    }
#endif
    return albedo * light;
}

vec3 ApplyFog(vec3 color, vec3 world) {
    if (hv_FogParams.x < 0.5)
        return color;
    float distance = length(world - hv_CameraPosition.xyz);
    float clear;
#ifdef HV_SIMPLE_SHADING
    // One exponential for both kinds that need one, as each side of a branch is paid for.
    float thickness = hv_FogParams.y * distance;
    clear = hv_FogParams.x < 1.5
        ? clamp((hv_FogParams.w - distance) / max(hv_FogParams.w - hv_FogParams.z, 1e-3), 0.0, 1.0)
        : exp(-(hv_FogParams.x < 2.5 ? thickness : thickness * thickness));
#else
    if (hv_FogParams.x < 1.5)
        clear = clamp((hv_FogParams.w - distance) / max(hv_FogParams.w - hv_FogParams.z, 1e-3), 0.0, 1.0);
    else if (hv_FogParams.x < 2.5)
        clear = exp(-hv_FogParams.y * distance);
    else
        clear = exp(-(hv_FogParams.y * distance) * (hv_FogParams.y * distance));
#endif
    return mix(hv_FogColor.rgb, color, clear);
}
