// Four travelling sine fields summed and mapped through phase-shifted sines onto the three guns.
uniform float time;
varying vec2 position;

void main(void)
{
    vec2 p = position / 48.0;
    vec2 centre = 3.0 * vec2(sin(0.31 * time), cos(0.23 * time));
    float field = sin(p.x + time)
                + sin(0.5 * (p.y + 0.7 * time))
                + sin(0.4 * (p.x + p.y) + 0.5 * time)
                + sin(length(p - centre) - 1.3 * time);
    float phase = 0.785398 * field;
    gl_FragColor = vec4(0.5 + 0.5 * sin(phase), 0.5 + 0.5 * sin(phase + 2.094395), 0.5 + 0.5 * sin(phase + 4.188790),
                        1.0);
}
