// Growth rings about a pith off to the left, bent by a slow wobble and streaked along the grain,
// between a light and a dark wood; "time" lets the rings drift outwards.
uniform float time;
varying vec2 grain;

void main(void)
{
    const vec3 lightWood = vec3(0.80, 0.58, 0.35);
    const vec3 darkWood = vec3(0.45, 0.27, 0.12);
    vec2 pith = grain - vec2(-6.0, 0.7);
    float wobble = 0.15 * sin(3.0 * pith.y + 0.5 * pith.x) + 0.05 * sin(17.0 * pith.y);
    float rings = fract(2.2 * length(vec2(pith.x, 2.5 * pith.y)) + wobble - 0.05 * time);
    float ring = smoothstep(0.0, 0.35, rings) * (1.0 - smoothstep(0.65, 1.0, rings));
    float streak = 0.06 * sin(60.0 * grain.y + 4.0 * sin(grain.x));
    gl_FragColor = vec4(mix(darkWood, lightWood, clamp(ring + streak, 0.0, 1.0)), 1.0);
}
