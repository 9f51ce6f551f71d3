// The default program of the GLSL preview: a slowly drifting plasma, drawn until a stimulus
// program replaces it. The pattern is laid in drawing units, so it keeps its scale whatever the
// size of the view.
uniform float time;
varying vec2 position;

void main(void)
{
    position = gl_Vertex.xy;
    gl_Position = ftransform();
}
